/*
 * Supplies the program's standard dialogs, messages and application services.
 * TDefaultDBScreenApplication and TApplicationSupport_ are installed at start-up in GuiSupport and
 * ApplicationSupport, and most of their methods forward to a dialog function or to the one
 * progress window. Message boxes narrow from a kind to flags to a modal box, while error reports
 * also draw on the process name and component set earlier. The rest is a text viewer that can
 * print, a timer wrapper, the list of open windows and a dock host. FormUtilsInitialization
 * creates the shared objects and FormUtilsFinalization takes down the window list and GuiSupport.
 */
#include "framework/ui/JFormUtils.h"
#include "framework/ui/JDBReportModule.h"
#include "framework/ui/JDBFormUtils.h"

#include "framework/controls/E_EditValues.h"
#include "framework/controls/F_COMProgress.h"
#include "framework/controls/JGUITools.h"
#include "framework/core/JDateTexts.h"
#include "framework/core/JStartup.h"
#include "framework/core/JSysInfo.h"
#include "framework/core/JSysUtils.h"
#include "framework/ui/E_CheckList.h"
#include "framework/ui/E_Upodobania.h"
#include "framework/ui/JColor.h"
#include "framework/ui/FR_Filters.h"
#include "framework/ui/JProfile.h"
#include "framework/ui/E_ChoicePrintReport.h"
#include "framework/ui/E_RadioChoice.h"
#include "framework/ui/E_ShowMessageHTML.h"
#include "framework/ui/E_ShowSQLMonitor.h"
#include "framework/ui/F_TranslateEditor.h"
#include "framework/ui/F_ProgressWizard.h"
#include "framework/ui/JReportFiles.h"
#include "framework/ui/JSyntaxHighlighter.h"
#include "framework/ui/Jdblogdlg.h"
#include "platform/classes/DataModule.h"
#include "platform/data/MySQL.h"
#include "platform/gui/AppScreen.h"
#include "platform/gui/Button.h"
#include "platform/gui/Color.h"
#include "platform/gui/ModalRunner.h"
#include "platform/gui/ProgramRun.h"
#include "platform/rtl/DateTimeFormat.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/FloatText.h"
#include "platform/rtl/ProcessInfo.h"
#include "platform/rtl/ReplacingFileStream.h"
#include "platform/rtl/RtfText.h"
#include "platform/rtl/StringList.h"

#include <QApplication>
#include <QBuffer>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QTextBlock>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <cstring>

TShowStringsDlg::TShowStringsDlg(QWidget *AOwner) : TEOkCancelDlg(AOwner) {
  setObjectName(QStringLiteral("ShowStringsDlg"));
  btHelp()->hide();
  btCancel()->hide();
  btOK()->setFixedHeight(23);
  pnlButtons()->setFixedHeight(35);
  pnlClient = new QWidget(ClientArea());
  pnlClient->setObjectName(QStringLiteral("pnlClient"));
  auto *PanelLayout = new QVBoxLayout(pnlClient);
  PanelLayout->setContentsMargins(8, 8, 8, 8);
  Memo = new QPlainTextEdit(pnlClient);
  Memo->setObjectName(QStringLiteral("Memo"));
  Memo->setReadOnly(true);
  Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Memo->setLineWrapMode(QPlainTextEdit::NoWrap);
  // The text is shown in the tool tip colours of the current palette, so the memo follows the
  // colour scheme and still looks read-only.
  QPalette P = Memo->palette();
  P.setColor(QPalette::Base, P.color(QPalette::ToolTipBase));
  P.setColor(QPalette::Text, P.color(QPalette::ToolTipText));
  Memo->setPalette(P);
  QFont Mono(QStringLiteral("Courier New"));
  Mono.setStyleHint(QFont::Monospace);
  Mono.setPointSize(9);
  Memo->setFont(Mono);
  PanelLayout->addWidget(Memo);
  ClientLayout()->setContentsMargins(0, 0, 0, 0);
  ClientLayout()->addWidget(pnlClient);
  btPrint = new QPushButton(QStringLiteral("&Drukuj"), pnlButtons());
  btPrint->setObjectName(QStringLiteral("btPrint"));
  // Without this, Enter pressed while the focus is on the button could start printing, since push
  // buttons in a dialog become default buttons by themselves.
  btPrint->setAutoDefault(false);
  btPrint->setFixedHeight(23);
  // The cast holds only while the button panel uses a box layout; index 1 puts the button second
  // in the row.
  static_cast<QBoxLayout *>(pnlButtons()->layout())->insertWidget(1, btPrint);
  connect(btPrint, &QPushButton::clicked, this, [this] { Print(); });
}

void TShowStringsDlg::SetText(const QString &Text, const QString &Kind) {
  // The kinds that get a highlighted editor. Kind is put in upper case before the comparison, so
  // "sql" and "SQL" are the same; a name not in the table falls through to the plain memo.
  static const struct {
    const char *Kind;
    TSyntaxKind Syntax;
  } Kinds[] = {{"SQL", TSyntaxKind::Sql},   {"PAS", TSyntaxKind::Pascal}, {"HTML", TSyntaxKind::Html},
               {"INI", TSyntaxKind::Ini},   {"JAVA", TSyntaxKind::Java}};
  const QString K = Kind.toUpper();
  for (const auto &Known : Kinds)
    if (K == QLatin1String(Known.Kind)) {
      // The memo is hidden, not deleted: its font is used for the editor, and Lines() tells by its
      // hidden state which of the two holds the text.
      Memo->hide();
      Editor = new QPlainTextEdit(pnlClient);
      Editor->setObjectName(QStringLiteral("Editor"));
      Editor->setReadOnly(true);
      Editor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
      Editor->setLineWrapMode(QPlainTextEdit::NoWrap);
      Editor->setFont(Memo->font());
      Highlighter = new TJSyntaxHighlighter(Known.Syntax, Editor->document());
      Editor->setPlainText(Text);
      pnlClient->layout()->addWidget(Editor);
      return;
    }
  // RTF is converted only when the text also looks like RTF; otherwise it is shown as it came, as
  // is text of an unlisted kind.
  Memo->setPlainText(K == QLatin1String("RTF") && LooksLikeRtf(Text.toLatin1()) ? RtfToText(Text.toLatin1()) : Text);
}

QStringList TShowStringsDlg::Lines() const {
  // isHidden() is true only after an explicit hide(), so the choice is right even before the
  // dialog has been shown, when isVisible() would be false for both widgets.
  const QPlainTextEdit *Shown = Memo->isHidden() && Editor ? Editor : Memo;
  QStringList R;
  for (QTextBlock B = Shown->document()->begin(); B.isValid(); B = B.next())
    R << B.text();
  return R;
}

void TShowStringsDlg::Print() {
  QPrinter Printer(QPrinter::HighResolution);
  Printer.setDocName(windowTitle());
  if (ShowPrintDialog(Printer))
    PrintTextLines(Printer, windowTitle(), Lines());
}

// Prints Title in bold, a blank line and then Lines, wrapping to the page width. Y is the top of
// the next block in printer pixels and goes back to 0 with each new page. If the printer cannot be
// started, nothing is printed and the caller is not told.
void PrintTextLines(QPrinter &Printer, const QString &Title, const QStringList &Lines) {
  QPainter Painter;
  if (!Painter.begin(&Printer))
    return;
  QFont Normal(QStringLiteral("Courier New"));
  Normal.setStyleHint(QFont::Monospace);
  Normal.setPointSize(10);
  QFont Bold = Normal;
  Bold.setBold(true);
  const QRect Page = Painter.viewport();
  int Y = 0;
  const auto Put = [&](const QString &Text, const QFont &Font) {
    Painter.setFont(Font);
    // The measuring rectangle is practically endless in height, so only the width limits the text;
    // half of INT_MAX leaves room for sums. An empty line is measured as one blank, otherwise it
    // would have no height and vanish from the page.
    const QRect Need = Painter.boundingRect(QRect(0, 0, Page.width(), INT_MAX / 2), Qt::TextWordWrap | Qt::TextExpandTabs,
                                            Text.isEmpty() ? QStringLiteral(" ") : Text);
    // With a page 1000 high, Y at 990 and a block of 20, the sum 1010 starts a new page. The test
    // for Y > 0 keeps a block taller than a page from leaving an empty page before it.
    if (Y > 0 && Y + Need.height() > Page.height()) {
      Printer.newPage();
      Y = 0;
    }
    Painter.drawText(QRect(0, Y, Page.width(), Need.height()), Qt::TextWordWrap | Qt::TextExpandTabs, Text);
    Y += Need.height();
  };
  Put(Title, Bold);
  Put(QString(), Normal);
  for (const QString &Line : Lines)
    Put(Line, Normal);
  Painter.end();
}

void ShowStringsDialog(const QString &Caption, const QStringList &Lines) {
  // "TXT" is not among the highlighted kinds, so the lines land in the plain memo.
  ShowTextAsDialog(Caption, Lines.join(QLatin1Char('\n')), QStringLiteral("TXT"));
}

void ShowTextAsDialog(const QString &Caption, const QString &Text, const QString &Kind) {
  TShowStringsDlg Form;
  Form.setWindowTitle(Caption);
  Form.SetText(Text, Kind);
  Form.Execute();
}

// --- Texts and flags ---------------------------------------------------------------------

QString CompanyName;
QString ProgramDescription;
const QString ScreenshotFolder = QStringLiteral("Quistra_Prn");

namespace {

// Both results have the value 6012. They cannot be confused because no box offers the two buttons
// together; keep that in mind when adding a button.
constexpr int SendReportResult = 6012;
constexpr int OnlineHelpResult = 6012;

TWndList *TheWndList = nullptr;

TBoxIcon IconOfDlgType(int DlgType) {
  // Only the low byte chooses the icon, so 0x102 gives the same icon as 2.
  switch (DlgType & 0xFF) {
  case 0: return TBoxIcon::Warning;
  case 1: return TBoxIcon::Error;
  case 2: return TBoxIcon::Information;
  case 3: return TBoxIcon::Question;
  default: return TBoxIcon::None;
  }
}

// The message of what is being handled, empty when nothing is (or it has none).
QString CurrentExceptionMessage() {
  const std::exception_ptr Current = std::current_exception();
  if (!Current)
    return QString();
  try {
    std::rethrow_exception(Current);
  } catch (const Exception &E) {
    return E.Message();
  } catch (const std::exception &E) {
    return QString::fromUtf8(E.what());
  } catch (...) {
  }
  return QString();
}

// Appends "." when the last character sorts after it.
QString WithFullStop(const QString &Text) {
  // A letter or a digit gets the full stop: "abc" becomes "abc.". A closing "!" (33), a line feed
  // (10) and "." itself (46) are not greater than 46 and stay as they are.
  return !Text.isEmpty() && Text.back().unicode() > u'.' ? Text + QLatin1Char('.') : Text;
}

QString ExceptionText(const std::exception &E) {
  // The program's own exceptions carry their text as a QString; for others what() is decoded as
  // UTF-8.
  if (const auto *Own = dynamic_cast<const Exception *>(&E))
    return Own->Message();
  return QString::fromUtf8(E.what());
}

void ShowErrorBox(const QString &Text) {
  TModalBox Box;
  Box.Caption = StandardCaption();
  Box.Text = Text;
  Box.Icon = TBoxIcon::Error;
  Box.Buttons = {{QStringLiteral("OK"), mrOk}};
  // An index into Buttons: Escape counts as pressing OK.
  Box.EscapeButton = 0;
  ShowModalBox(Box);
}

} // namespace

int MessageKindToFlags(int Kind) {
  static constexpr int Flags[] = {64, 36, 35, 21, 16, 20, 21, 48};
  // The mask drops the higher bits and makes the index non-negative: 0x81 becomes 1 and gives 36,
  // while -1 becomes 127 and, like any index past the table, gives 0.
  const int K = Kind & 0x7F;
  return K < int(std::size(Flags)) ? Flags[K] : 0;
}

// The message stands between two rules of 57 underscores, with Text after them. The module line is
// left out only for a null name, so an empty but non-null one still prints empty quotes; the
// process line is left out for any empty name. With an empty Text the report ends in a line feed,
// and WithFullStop then adds nothing.
QString ErrorReportText(const QString &ModuleName, const QString &ProcessName, const QString &Message,
                        const QString &Text) {
  const QString Rule(57, QLatin1Char('_'));
  const QString ModuleLine =
      ModuleName.isNull() ? QString() : QStringLiteral("Zgłasza moduł: \"%1\"\r\n").arg(ModuleName);
  const QString ProcessLine =
      ProcessName.isEmpty() ? QString() : QStringLiteral("Podczas procesu: \"") + ProcessName + QStringLiteral("\"\r\n");
  return WithFullStop(ModuleLine + ProcessLine + QStringLiteral("wystąpił błąd...\r\n") + Rule +
                      QStringLiteral("\r\n\r\n") + Message + QStringLiteral("\r\n") + Rule + QStringLiteral("\r\n") +
                      Text);
}

QString WelcomeLine1(const QString &UserName) {
  return QStringLiteral("Dzień dobry, witam użytkownika...\r\n") + UserName + QStringLiteral(".\r\n");
}

QString WelcomeLine2(TDateTime At) {
  // The parts in double quotes are literal text for the formatter, and "nn" stands for minutes
  // because "mm" means the month.
  return QStringLiteral("Jest ") + FormatDateTimeEx(QStringLiteral("dddd, d mmmm yyyy\" roku, godz. \"hh:nn"), At) +
         QStringLiteral(".\r\n\r\nŻyczę miłej pracy!\r\n");
}

// Returns an empty string when no address is configured, which the caller takes as no page to
// open. The topic is percent-encoded before it replaces "%s", so "a b" goes in as "a%20b" and
// cannot break the address.
QString HelpAddress(const QString &Topic) {
  const QString Template = ReadProgramSetting(QStringLiteral("Help"), QStringLiteral("Address"), QString());
  if (Template.isEmpty())
    return QString();
  QString Address = Template;
  Address.replace(QStringLiteral("%s"), QString::fromLatin1(QUrl::toPercentEncoding(Topic)));
  return Address;
}

// --- TDefaultDBScreenApplication ----------------------------------------------------------

TDefaultDBScreenApplication::~TDefaultDBScreenApplication() { delete FSQLMonitor.data(); }

TEShowSQLMonitor *TDefaultDBScreenApplication::SQLMonitor() const { return FSQLMonitor.data(); }

QWidget *TDefaultDBScreenApplication::GetActiveControl() { return QApplication::focusWidget(); }

void TDefaultDBScreenApplication::ActiveControlToScreen(const QPoint &Point, QPoint &ScreenPoint) {
  const QWidget *Control = GetActiveControl();
  // With no focused widget the point is passed on unchanged, as if it were already in screen
  // coordinates.
  ScreenPoint = Control ? Control->mapToGlobal(Point) : Point;
}

// An empty name keeps the one set before, but the component is replaced each time, also by null.
// Both stay until ClearProcessInfo and are named in every ReportError in between.
void TDefaultDBScreenApplication::SetProcessInfo(const QString &ProcessName, TComponent *Component) {
  if (!ProcessName.isEmpty())
    FProcessName = ProcessName;
  FProcessComponent = Component;
}

void TDefaultDBScreenApplication::ClearProcessInfo() {
  FProcessName.clear();
  FProcessComponent = nullptr;
}

void TDefaultDBScreenApplication::ShowException(const std::exception *E) {
  if (!E)
    return;
  TModalBox Box;
  Box.Caption = ApplicationTitle();
  Box.Text = WithFullStop(ExceptionText(*E));
  Box.Icon = TBoxIcon::Error;
  Box.Buttons = {{QStringLiteral("OK"), mrOk}};
  Box.EscapeButton = 0;
  ShowModalBox(Box);
}

void TDefaultDBScreenApplication::ShowCurrentException() {
  const std::exception_ptr Current = std::current_exception();
  if (!Current)
    return;
  // Throwing again is the way to reach the exception object. One that does not derive from
  // std::exception is swallowed without a box.
  try {
    std::rethrow_exception(Current);
  } catch (const std::exception &E) {
    ShowException(&E);
  } catch (...) {
  }
}

void TDefaultDBScreenApplication::ReportComponentError(const QString &Text, TComponent *Component) {
  if (!Component)
    ReportError(Text, nullptr);
  else
    ReportError(Text + QStringLiteral("\r\nKomponent: \"") + Component->Name() + QStringLiteral("\"\r\n"), nullptr);
}

void TDefaultDBScreenApplication::ReportError(const QString &Text, const Exception *ExceptionObject) {
  // An explicit exception object wins; without one the message of the exception now being handled
  // is used, so a call from a catch block needs no argument.
  QString Message = ExceptionObject ? ExceptionObject->Message() : CurrentExceptionMessage();
  QString Rest = Text;
  // With no exception message Text moves up between the rules, and Rest is emptied so that it does
  // not appear twice.
  if (Message.isEmpty()) {
    Message = Text;
    Rest.clear();
  }
  const TComponent *Component = FProcessComponent.data();
  // Without a component the name is a null string, and this is what makes ErrorReportText leave
  // out the module line.
  ShowErrorBox(ErrorReportText(Component ? Component->Name() : QString(), FProcessName, Message, Rest));
}

QObject *TDefaultDBScreenApplication::GetApplication() { return QCoreApplication::instance(); }

void TDefaultDBScreenApplication::ProcessMessages() { QCoreApplication::processEvents(); }

// Open forms are searched before data modules, so a form wins over a module of the same name. Case
// is ignored, only direct children of the application count as modules, and the result is null
// when nothing matches.
QObject *TDefaultDBScreenApplication::FindFormOrDataModule(const QString &Name) {
  for (QWidget *Form : OpenForms())
    if (Form->objectName().compare(Name, Qt::CaseInsensitive) == 0)
      return Form;
  // Data modules live by the application object.
  if (QCoreApplication *App = QCoreApplication::instance())
    for (QObject *Child : App->children())
      if (qobject_cast<TDataModule *>(Child) && Child->objectName().compare(Name, Qt::CaseInsensitive) == 0)
        return Child;
  return nullptr;
}

void TDefaultDBScreenApplication::ShowWelcome(const QString &UserName) {
  MessageBoxKind(WelcomeLine1(UserName), WelcomeLine2(Now()), 0);
}

bool TDefaultDBScreenApplication::Confirm(const QString &Text, bool DefaultYes) {
  // 292 is 36 + 256: the two values differ only in the bit that moves the default away from Yes.
  return MessageBoxFlags(Text, QString(), DefaultYes ? 36 : 292) == mrYes;
}

void TDefaultDBScreenApplication::ShowMessage(const QString &Text) {
  TModalBox Box;
  Box.Caption = ApplicationTitle();
  Box.Text = Text;
  Box.Buttons = {{QStringLiteral("OK"), mrOk}};
  Box.EscapeButton = 0;
  ShowModalBox(Box);
}

// Shows a box whose first button is the default and returns the result of the button pressed.
// EscapeButton is an index into Buttons, with -1 for none.
int TDefaultDBScreenApplication::HelpBox(const QString &Text, const QString &HelpTopic, int DlgType,
                                         std::vector<TBoxButton> Buttons, int EscapeButton) {
  TModalBox Box;
  // The topic as a number, 0 when it is none.
  Box.HelpContext = StrToIntDef(HelpTopic, 0);
  Box.Caption = StandardCaption();
  Box.Text = Text;
  Box.Icon = IconOfDlgType(DlgType);
  Box.Buttons = std::move(Buttons);
  Box.DefaultButton = 0;
  Box.EscapeButton = EscapeButton;
  return ShowModalBox(Box);
}

void TDefaultDBScreenApplication::ShowMessageHelp(const QString &Text, const QString &HelpTopic, int DlgType) {
  // Escape only closes: it must not open a web page as the second button does.
  if (HelpBox(Text, HelpTopic, DlgType, {{QStringLiteral("OK"), mrOk}, {QStringLiteral("Pomoc online"), OnlineHelpResult}},
              -1) != OnlineHelpResult)
    return;
  // With no address configured the button simply closes the box.
  const QString Address = HelpAddress(HelpTopic);
  if (!Address.isEmpty())
    ShellOpen(Address, QString(), QString(), TShowKind::Normal);
}

void TDefaultDBScreenApplication::ShowErrorHelp(const QString &Text, const QString &HelpTopic) {
  // Without a topic a help button would have nothing to open, so the plain box of kind 4 is shown
  // instead.
  if (HelpTopic.isEmpty()) {
    MessageBoxKind(Text, QString(), 4);
    return;
  }
  // Escape is tied to button 1, the help button, whose result 0 ends the method. A report is sent
  // only for the "Wyślij" button and only while ApplicationSupport is set.
  if (HelpBox(Text, HelpTopic, 1,
              {{QStringLiteral("OK"), mrOk}, {QStringLiteral("&Help"), 0}, {QStringLiteral("Wyślij"), SendReportResult}},
              1) == SendReportResult &&
      ApplicationSupport)
    ApplicationSupport->SendReport(Text, ApplicationTitle());
}

void TDefaultDBScreenApplication::ShowInfoHelp(const QString &Text, const QString &HelpTopic) {
  if (HelpTopic.isEmpty())
    MessageBoxKind(Text, QString(), 0);
  else
    HelpBox(Text, HelpTopic, 2, {{QStringLiteral("OK"), mrOk}, {QStringLiteral("&Pomoc"), 0}}, -1);
}

void TDefaultDBScreenApplication::ShowWarningHelp(const QString &Text, const QString &HelpTopic) {
  if (HelpTopic.isEmpty())
    MessageBoxKind(Text, QString(), 7);
  else
    HelpBox(Text, HelpTopic, 0, {{QStringLiteral("OK"), mrOk}, {QStringLiteral("&Pomoc"), 0}}, -1);
}

void TDefaultDBScreenApplication::ShowStrings(const QString &Caption, const QStringList &Strings) {
  ShowStringsDialog(Caption, Strings);
}

void TDefaultDBScreenApplication::ShowHtml(const QString &Caption, const QString &Html) { ShowHtmlDialog(Html, Caption); }

void TDefaultDBScreenApplication::ShowText(const QString &Caption, const QString &Text) {
  // TStringList breaks the text into lines, and ShowStringsDialog joins them again with "\n", so
  // the viewer gets one kind of line break whatever the source used.
  TStringList Lines;
  Lines.SetText(Text);
  QStringList List;
  for (int I = 0; I < Lines.Count(); ++I)
    List << Lines.Strings(I);
  ShowStrings(Caption, List);
}

void TDefaultDBScreenApplication::ShowTextAs(const QString &Caption, const QString &Text, const QString &Kind) {
  ShowTextAsDialog(Caption, Text, Kind);
}

int TDefaultDBScreenApplication::SysErrorBox(const QString &Text, int ErrorCode, int Kind) {
  // A code the system has no text for adds nothing ("Unknown error N" would say nothing).
  const char *System = strerrordesc_np(ErrorCode);
  return MessageBoxKind(Text, System ? QString::fromLocal8Bit(System) : QString(), Kind);
}

int TDefaultDBScreenApplication::MessageBoxKind(const QString &Text, const QString &Details, int Kind) {
  return MessageBoxFlags(Text, Details, MessageKindToFlags(Kind));
}

int TDefaultDBScreenApplication::MessageBoxFlags(const QString &Text, const QString &Details, int Flags) {
  // Details follow Text on a line of their own, so callers pass the two parts separately and need
  // not add the break themselves.
  return ShowModalBox(MessageBoxOf(StandardCaption(), JoinNonEmpty(Text, Details, QStringLiteral("\r\n")),
                                   unsigned(Flags)));
}

bool TDefaultDBScreenApplication::EditDate(const QString &Caption, TDateTime &Date, bool WithCalendar) {
  return EditDateDialog(Caption, Date, WithCalendar);
}

bool TDefaultDBScreenApplication::EditMonth(int &Month, const QString &Caption) {
  return EditMonthDialog(Month, Caption);
}

bool TDefaultDBScreenApplication::ChooseYearMonth(TDateTime &Date, const QString &Caption, TDateTime Initial) {
  // The same dialog serves ChooseYear; the third argument is false here and true there, and is the
  // one thing that sets the two calls apart.
  return ChooseYearMonthDialog(Date, Caption, false, Initial);
}

bool TDefaultDBScreenApplication::ChooseYear(TDateTime &Date, const QString &Caption, TDateTime Initial) {
  return ChooseYearMonthDialog(Date, Caption, true, Initial);
}

bool TDefaultDBScreenApplication::EditInteger(int &Value, const QString &Caption, const QString &Hint) {
  return EditIntegerDialog(Value, Caption, Hint);
}

bool TDefaultDBScreenApplication::EditString(QString &Text, const QString &Caption, bool Password) {
  return EditStringDialog(Text, Caption, Password);
}

int TDefaultDBScreenApplication::ChooseOption(const QString &Caption, const QStringList &Items, int &Index) {
  return ChooseOptionDialog(Caption, Items, Index);
}

int TDefaultDBScreenApplication::ChooseOptionText(const QString &Caption, const QString &ItemsText, int &Index) {
  return ChooseOptionTextDialog(Caption, ItemsText, Index);
}

int TDefaultDBScreenApplication::ChooseOptionName(const QString &Caption, const QString &NameValueText, QString &Name) {
  return ChooseOptionNameDialog(Caption, NameValueText, Name);
}

bool TDefaultDBScreenApplication::ChoosePrintFromMenu(int &Index, QObject *Menu, const QString &Caption,
                                                      const QPixmap &Picture) {
  return ChoosePrintFromMenuDialog(Index, Menu, Caption, Picture);
}

bool TDefaultDBScreenApplication::ChoosePrintReport(int &Index, const QString &ItemsText, const QString &Caption,
                                                    const QPixmap &Picture) {
  return ChoosePrintReportDialog(Index, ItemsText, Caption, Picture);
}

int TDefaultDBScreenApplication::RunAndWait(const QString &FileName, const QString &Params, const QString &Directory,
                                            TShowKind) {
  // Params is split into separate arguments first. Text that cannot be split gives -1, and the
  // program is not started.
  const std::optional<QStringList> Arguments = SplitCommandLine(Params);
  if (!Arguments)
    return -1;
  return RunProgramAndWait(FileName, *Arguments, Directory);
}

// The results follow the ShellExecute habit that a value above 32 means success: 33 when the
// desktop accepts the address, 31 when it refuses, and 2 for an invalid address or a missing local
// file.
int TDefaultDBScreenApplication::ShellOpen(const QString &FileName, const QString &, const QString &Directory,
                                           TShowKind) {
  // A relative name is resolved against Directory, or the current folder when that is empty.
  // AssumeLocalFile keeps a name without a scheme from being taken for a web address, so that the
  // existence test below can catch a missing file.
  const QUrl Url = QUrl::fromUserInput(FileName, Directory.isEmpty() ? QDir::currentPath() : Directory,
                                       QUrl::AssumeLocalFile);
  if (!Url.isValid())
    return 2;
  if (Url.isLocalFile() && !QFileInfo::exists(Url.toLocalFile()))
    return 2;
  return QDesktopServices::openUrl(Url) ? 33 : 31;
}

// Grabs the primary screen or a part of it, writes a JPEG and may offer to open its folder.
// SavedName is cleared first and filled only after the file is written, so it stays empty when an
// exception leaves the method. The method returns true or throws.
bool TDefaultDBScreenApplication::SaveScreenshot(int, const QString &FileName, bool AskOpen, int Left, int Top,
                                                 int Width, int Height, QString &SavedName) {
  SavedName.clear();
  QString Name = FileName;
  if (Name.isEmpty()) {
    // Only for an automatic name: the subfolder is cleared before the new file goes in, so the
    // temporary screenshots do not pile up.
    ClearTempSubfolder(ScreenshotFolder);
    QString Folder;
    TempSubfolder(ScreenshotFolder, Folder);
    // "nn" is the minutes, so the name runs from the year down to the seconds and sorts by time.
    Name = Folder + FormatDateTime(QStringLiteral("yyyymmddhhnnss"), Now()) + QStringLiteral(".jpg");
  }
  QScreen *Screen = QGuiApplication::primaryScreen();
  const QSize Size = Screen ? Screen->geometry().size() : QSize();
  // The image has the size of the whole screen. Without a screen the size is invalid and the image
  // null, which the check before saving turns into EFCreateError.
  QImage Shot(Size, QImage::Format_RGB32);
  Shot.fill(Qt::black);
  if (Screen) {
    // A part is taken only when all four numbers are above zero; otherwise the whole screen is
    // grabbed. Left 10, Top 10, Width 200 and Height 100 give a 200 by 100 picture in the top left
    // corner of the image, with black around it.
    const bool Part = Left > 0 && Top > 0 && Width > 0 && Height > 0;
    const QRect Source = Part ? QRect(Left, Top, Width, Height) : QRect(QPoint(0, 0), Size);
    const QPixmap Grabbed = Screen->grabWindow(0, Source.x(), Source.y(), Source.width(), Source.height());
    QPainter Painter(&Shot);
    Painter.drawPixmap(0, 0, Grabbed);
  }
  // Encoded in memory, then the file replaced whole (a full disk keeps the old one).
  QByteArray Jpeg;
  QBuffer Buffer(&Jpeg);
  Buffer.open(QIODevice::WriteOnly);
  if (Shot.isNull() || !Shot.save(&Buffer, "JPG", 40))
    throw EFCreateError(QStringLiteral("Nie można zapisać zrzutu ekranu w pliku \"%1\"").arg(Name));
  try {
    // A write error is turned into the same EFCreateError as a failed encoding, so callers have
    // one exception type to handle, with the cause added to its text.
    TReplacingFileStream::SaveBytes(Name, Jpeg.constData(), Jpeg.size());
  } catch (const EStreamIOError &E) {
    throw EFCreateError(QStringLiteral("Nie można zapisać zrzutu ekranu w pliku \"%1\": %2").arg(Name, E.Message()));
  }
  SavedName = Name;
  if (AskOpen && Confirm(QStringLiteral("Zrzut ekranu zapisano w %1").arg(Name) + QLatin1Char('\r') +
                             QStringLiteral("Czy chcesz teraz otworzyć katalog z plikiem ?"),
                         true))
    ShellOpen(QFileInfo(Name).absolutePath(), QString(), QString(), TShowKind::Normal);
  return true;
}

void TDefaultDBScreenApplication::OpenProgress() { OpenProgressWindow(); }

void TDefaultDBScreenApplication::ShowProgressBar(int AnimationKind, const QString &Title) {
  // The kind is cut to eight bits, so just 0 to 255 arrive unchanged; 256 would become 0.
  ShowProgressKind(uint8_t(AnimationKind), Title);
  if (TFCOMProgress *W = ProgressWindow())
    W->SetProgressVisible(true);
}

void TDefaultDBScreenApplication::ShowProgressTitle(const QString &Title) {
  // Shows the text without a bar. 12 is also the kind that GetProgressAnimationKind reports when
  // no window is open.
  ShowProgress(12, Title);
  if (TFCOMProgress *W = ProgressWindow())
    W->SetProgressVisible(false);
}

void TDefaultDBScreenApplication::CloseProgress() { CloseProgressWindow(); }

// The progress setters from here on do nothing while no progress window is open, and the getters
// answer false, or 12 for the animation kind, so callers need not check whether OpenProgress was
// called.
void TDefaultDBScreenApplication::SetProgressRange(int Min, int Max, int Step) {
  if (TFCOMProgress *W = ProgressWindow())
    W->SetRange(Min, Max, Step);
}

void TDefaultDBScreenApplication::SetProgressText(const QString &Text) {
  // The "::" picks the free function; without it the method would call itself without end.
  if (ProgressWindow())
    ::SetProgressText(Text);
}

void TDefaultDBScreenApplication::StepProgress(int Delta, const QString &Text) {
  if (TFCOMProgress *W = ProgressWindow())
    W->StepBy(Delta, Text);
}

void TDefaultDBScreenApplication::SetProgressPosition(int Position, const QString &Text) {
  if (TFCOMProgress *W = ProgressWindow())
    W->SetPosition(Position, Text);
}

void TDefaultDBScreenApplication::SetProgressCaption(const QString &Caption) {
  if (TFCOMProgress *W = ProgressWindow())
    W->SetWindowCaption(Caption);
}

void TDefaultDBScreenApplication::UpdateProgressText(const QString &Text) { SetProgressText(Text); }

bool TDefaultDBScreenApplication::GetProgressAnimated() {
  const TFCOMProgress *W = ProgressWindow();
  return W && W->IsAnimating();
}

void TDefaultDBScreenApplication::SetProgressAnimated(bool Active) {
  if (TFCOMProgress *W = ProgressWindow())
    W->SetAnimating(Active);
}

int TDefaultDBScreenApplication::GetProgressAnimationKind() {
  const TFCOMProgress *W = ProgressWindow();
  return W ? W->AnimationKind() : 12;
}

void TDefaultDBScreenApplication::SetProgressAnimationKind(int Kind) {
  if (TFCOMProgress *W = ProgressWindow())
    W->SetAnimationKind(uint8_t(Kind));
}

bool TDefaultDBScreenApplication::GetProgressBarVisible() {
  const TFCOMProgress *W = ProgressWindow();
  return W && W->GetProgressVisible();
}

void TDefaultDBScreenApplication::SetProgressBarVisible(bool Visible) {
  if (TFCOMProgress *W = ProgressWindow())
    W->SetProgressVisible(Visible);
}

void TDefaultDBScreenApplication::SetProgressCancelVisible(bool Visible) {
  if (TFCOMProgress *W = ProgressWindow())
    W->SetCancelVisible(Visible);
}

bool TDefaultDBScreenApplication::GetProgressCancelVisible() {
  const TFCOMProgress *W = ProgressWindow();
  return W && W->CancelOffered();
}

void TDefaultDBScreenApplication::SetProgressCancelled(bool Value) {
  if (TFCOMProgress *W = ProgressWindow())
    W->SetCancelRequested(Value);
}

bool TDefaultDBScreenApplication::GetProgressCancelled() {
  const TFCOMProgress *W = ProgressWindow();
  return W && W->CancelRequested();
}

bool TDefaultDBScreenApplication::LoginDialog(const QString &Resource, const QString &Database, QString &User,
                                              QString &Password, bool EnableUser) {
  // As with SetProgressText, the "::" is needed to reach the free function instead of calling this
  // method again.
  return ::LoginDialog(Resource, Database, User, Password, EnableUser);
}

bool TDefaultDBScreenApplication::SaveFileDialog(QString &FileName, const QString &DefaultExt, const QString &Filter) {
  TFileDialogRequest Request;
  Request.Save = true;
  Request.Filter = Filter;
  Request.DefaultExt = DefaultExt;
  // An empty name gets a suggestion: the extension "txt" gives "Nowy.txt", so DefaultExt is
  // expected without its dot. FileName changes only when the dialog is accepted.
  Request.FileName = FileName.isEmpty() ? QStringLiteral("Nowy.") + DefaultExt : FileName;
  if (!ShowFileDialog(Request))
    return false;
  FileName = Request.FileName;
  return true;
}

bool TDefaultDBScreenApplication::OpenFileDialog(QString &FileName, const QString &DefaultExt, const QString &Filter) {
  TFileDialogRequest Request;
  Request.Filter = Filter;
  Request.DefaultExt = DefaultExt;
  Request.FileName = FileName;
  if (!ShowFileDialog(Request))
    return false;
  FileName = Request.FileName;
  return true;
}

QString TDefaultDBScreenApplication::InputBox(const QString &Caption, const QString &Prompt, const QString &Default) {
  QString Value = Default;
  // The result can be ignored: InputQuery leaves Value alone on cancel, so the caller then gets
  // Default back.
  InputQuery(Caption, Prompt, Value);
  return Value;
}

bool TDefaultDBScreenApplication::InputQuery(const QString &Caption, const QString &Prompt, QString &Value) {
  TEInputQuery Form;
  Form.setWindowTitle(Caption);
  Form.lblPrompt->setText(Prompt);
  Form.edValue->setText(Value);
  if (!Form.Execute())
    return false;
  Value = Form.edValue->text();
  return true;
}

bool TDefaultDBScreenApplication::EditMemo(QString &Text, const QString &Caption) {
  return EditMemoDialog(Text, Caption);
}

bool TDefaultDBScreenApplication::EditFloat(double &Value, const QString &Caption) {
  return EditFloatDialog(Value, Caption);
}

bool TDefaultDBScreenApplication::EditComboBox(const QString &Caption, QString &Text, const QString &Items) {
  return EditComboBoxDialog(Caption, Text, Items);
}

bool TDefaultDBScreenApplication::EditStrings(TStrings *Strings, const QString &Caption) {
  return EditStringsDialog(Strings, Caption);
}

bool TDefaultDBScreenApplication::EditValueList(QString &Text, int FixedCols, const QString &Caption, int Buttons,
                                                const QString &TitleCaptions, int KeyOptions) {
  return EditValueListDialog(Text, FixedCols, Caption, Buttons, TitleCaptions, KeyOptions);
}

QString TDefaultDBScreenApplication::GetDefaultRegistryKey() {
  // completeBaseName() cuts only the last extension, so "app.v2.exe" gives the key name "app.v2".
  // GetDefaultIniName builds its name the same way and adds no folder.
  return QStringLiteral("Software\\") + QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

QString TDefaultDBScreenApplication::GetDefaultIniName() {
  return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName() + QStringLiteral(".ini");
}

std::shared_ptr<ITimerEx> TDefaultDBScreenApplication::CreateTimer() { return std::make_shared<TTimerEx>(); }

bool TDefaultDBScreenApplication::EditCheckList(QString &Checked, const QString &Items, const QString &Separator,
                                                const QString &ItemsSeparator, const QString &Caption,
                                                bool ShowCategoryEdit, bool ShowAllButton) {
  return EditCheckListDialog(Checked, Items, Separator, ItemsSeparator, Caption, ShowCategoryEdit, ShowAllButton);
}

bool TDefaultDBScreenApplication::EditTranslation(const QString &Mode, const QString &Text) {
  return EditTranslationDialog(Mode, Text);
}

// One monitor is kept and shown again on later calls; a new one is made when FSQLMonitor is null.
// The result is false in every case, so it says nothing about success.
bool TDefaultDBScreenApplication::ShowSQLMonitor(QObject *) {
  if (!FSQLMonitor) {
    // No owner: it lives on after the form that asked for it.
    FSQLMonitor = new TEShowSQLMonitor(nullptr);
    // Passing the flags along keeps the window a window, as setParent() without them resets the
    // window type. Changing the parent also hides a widget, so show() has to come after this.
    FSQLMonitor->setParent(nullptr, FSQLMonitor->windowFlags());
  }
  FSQLMonitor->show();
  return false;
}

// --- TApplicationSupport_ ----------------------------------------------------------------

QObject *TApplicationSupport_::GetApplication() { return QCoreApplication::instance(); }

// Returns 0 without a main form. Asking for winId() makes Qt create the native window if there is
// none yet.
quintptr TApplicationSupport_::GetApplicationHandle() {
  QWidget *Main = MainForm();
  return Main ? quintptr(Main->winId()) : 0;
}

void TApplicationSupport_::ProcessMessages() { QCoreApplication::processEvents(); }

QString TApplicationSupport_::GetTitle() { return ApplicationTitle(); }

void TApplicationSupport_::SetTitle(const QString &Text) { SetApplicationTitle(Text); }

QString TApplicationSupport_::GetExeName() { return QCoreApplication::applicationFilePath(); }

int TApplicationSupport_::GetScreenWidth() {
  // There may be no primary screen, and the size is then given as 0.
  const QScreen *S = QGuiApplication::primaryScreen();
  return S ? S->geometry().width() : 0;
}

int TApplicationSupport_::GetScreenHeight() {
  const QScreen *S = QGuiApplication::primaryScreen();
  return S ? S->geometry().height() : 0;
}

QString TApplicationSupport_::GetPrintSignature(bool WithDate, const QString &Suffix) {
  // The quoted dashes are literal, so the stamp reads as a dash, the file's date, a dash, its
  // hours and minutes, a dash and Suffix. An empty Suffix leaves the closing dash in place.
  const QString Stamp =
      FormatDateTime(QStringLiteral("\"-\"yymmdd\"-\"hhnn"), ProgramVersion.FileDate) + QLatin1Char('-') + Suffix;
  const QString When =
      WithDate ? QStringLiteral("   ") + FormatDateTime(QStringLiteral("yyyy-mm-dd hh:nn"), Now()) : QString();
  // The order of these values is the order in which the format's "%s" marks use them. The second
  // is empty on purpose to the format: "%s/%s/%s" with the product "App" and the company "Firm"
  // gives "App//Firm".
  const QString Values[] = {ProgramVersion.ProductName, QString(), CompanyName, ProgramVersion.FileVersion + Stamp,
                            When};
  // The signature format's "%s" in order; anything else in it is kept as it is.
  QString Result;
  const QString &Format = PrintSignatureFormat;
  size_t Next = 0;
  for (qsizetype I = 0; I < Format.size(); ++I) {
    // The length is tested before the next character is read, so a "%" at the very end is copied
    // as it is. A sixth "%s" finds no value left and also stays in the text.
    if (Format[I] == u'%' && I + 1 < Format.size() && Format[I + 1] == u's' && Next < std::size(Values)) {
      Result += Values[Next++];
      ++I;
    } else {
      Result += Format[I];
    }
  }
  return Result;
}

bool TApplicationSupport_::IsDebuggerPresent() { return IsDebuggerAttached(); }

bool TApplicationSupport_::FindReportFile(QString &FileName, bool ReportMissing) {
  return ::FindReportFile(FileName, ReportMissing);
}

int TApplicationSupport_::SendReport(const QString &Text, const QString &Title) {
  return DoSendReport(GetReportAddress(), Text, Title);
}

int TApplicationSupport_::DoSendReport(const QString &, const QString &, const QString &) { return 0; }

// Kinds other than 0, 1 and 2 give a null string rather than an error.
QString TApplicationSupport_::GetHostText(int Kind) {
  switch (Kind) {
  case 0: return GetLocalIPAddress();
  case 1: return GetLocalHostName();
  case 2: return GetLocalHostText();
  default: return QString();
  }
}

void TApplicationSupport_::BringToFront() {
  // The main form is preferred and the active form is used only without one; with neither, nothing
  // happens.
  QWidget *Front = MainForm() ? MainForm() : ActiveForm();
  if (!Front)
    return;
  Front->raise();
  Front->activateWindow();
}

// The flag goes up before quit(), so code that runs during the closing steps can already see that
// the program is ending.
void TApplicationSupport_::Terminate() {
  SetTerminationRequested(true);
  QCoreApplication::quit();
  // An open menu or drop-down runs its own event handling and could hold up the exit. Closing one
  // makes the next popup active, so the loop goes on until none is left.
  while (QWidget *Popup = QApplication::activePopupWidget())
    Popup->close();
  // Lets the events caused by closing the popups be handled before the caller goes on.
  QCoreApplication::processEvents();
}

// --- TTimerEx -----------------------------------------------------------------------------

TTimerEx::TTimerEx() : FTimer(new QTimer) {
  FTimer->setInterval(1000);
  // FTimer is also the context object, so the connection ends when the timer is deleted and the
  // captured this is not used after that.
  QObject::connect(FTimer, &QTimer::timeout, FTimer, [this] {
    if (FOnTimer)
      FOnTimer(FTimer);
  });
}

TTimerEx::~TTimerEx() { delete FTimer; }

bool TTimerEx::GetEnabled() { return FTimer->isActive(); }

int TTimerEx::GetInterval() { return FTimer->interval(); }

void TTimerEx::SetEnabled(bool Value) {
  if (Value)
    FTimer->start();
  else
    FTimer->stop();
}

void TTimerEx::SetInterval(int Milliseconds) { FTimer->setInterval(Milliseconds); }

// --- TWndList -----------------------------------------------------------------------------

int TWndList::AddForm(QWidget *Form) {
  // A form is listed once; a second call returns -1 and does not raise OnChange. Otherwise the
  // result is the index of the last item.
  if (FItems.contains(Form))
    return -1;
  FItems.append(Form);
  if (OnChange)
    OnChange(this);
  return int(FItems.size()) - 1;
}

void TWndList::DeleteForm(QWidget *Form) {
  // Removing a form that is not listed changes nothing and so raises no OnChange.
  if (!FItems.removeOne(Form))
    return;
  if (OnChange)
    OnChange(this);
}

// Throws EListError for an index outside the list. A valid index can still give null when the form
// has been destroyed and UpdateList has not yet removed its entry.
QWidget *TWndList::GetAt(int Index) const {
  if (Index < 0 || Index >= FItems.size())
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
  return FItems[Index].data();
}

int TWndList::GetCurrIndex(QWidget *Form) const {
  // A null Form means the current form. -1 covers both no current form and one that is not listed.
  QWidget *Wanted = Form ? Form : CurrentForm();
  if (!Wanted)
    return -1;
  for (qsizetype I = 0; I < FItems.size(); ++I)
    if (FItems[I].data() == Wanted)
      return int(I);
  return -1;
}

QWidget *TWndList::GetNext(QWidget *Form) const {
  const int I = GetCurrIndex(Form);
  // Wraps round at the end: with three forms index 2 leads to 0. An unlisted form has index -1 and
  // so leads to 0 as well. For an empty list GetAt(0) throws, and the test also avoids a division
  // by zero.
  return GetAt(FItems.isEmpty() ? 0 : (I + 1) % int(FItems.size()));
}

QWidget *TWndList::GetPrior(QWidget *Form) const {
  const int I = GetCurrIndex(Form);
  // The first form and an unlisted one both lead to the last. In an empty list the index becomes
  // -1, and GetAt throws.
  return GetAt(I <= 0 ? int(FItems.size()) - 1 : I - 1);
}

// Adds the current form when its "Tag" property equals Tag, then drops entries whose form is gone
// or no longer open. Both steps are left out when there is no current form or when the main form
// is to be skipped. OnChange is not raised, so a listener does not hear of these changes.
void TWndList::UpdateList(int Tag) {
  QWidget *Current = CurrentForm();
  if (!Current || (SkipMainForm && Current == MainForm()))
    return;
  // A form without the property counts as 0, because an invalid QVariant converts to 0, and so it
  // matches Tag 0.
  if (!FItems.contains(Current) && Current->property("Tag").toInt() == Tag)
    FItems.append(Current);
  const QList<QWidget *> Open = OpenForms();
  // Goes backwards so that removing an entry does not shift those still to be checked.
  for (qsizetype I = FItems.size() - 1; I >= 0; --I)
    if (!FItems[I] || !Open.contains(FItems[I].data()))
      FItems.removeAt(I);
}

// Null before FormUtilsInitialization and after FormUtilsFinalization. The list belongs to this
// unit, so callers must not delete it.
TWndList *WndList() { return TheWndList; }

// --- Dock host ----------------------------------------------------------------------------

TFDockPersist::TFDockPersist(QWidget *AOwner) : QDockWidget(AOwner) {
  setObjectName(QStringLiteral("FDockPersist"));
  setWindowTitle(QStringLiteral("Pulpit ..."));
  UseDialogFont(this);
  setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable);
  // The dock may be closed and moved but not floated, and the left side is the one place it can
  // dock.
  setAllowedAreas(Qt::LeftDockWidgetArea);
  FClient = new QWidget(this);
  FClient->setObjectName(QStringLiteral("Client"));
  FClient->resize(196, 513);
  setWidget(FClient);
  resize(196, 513);
}

namespace {

// Places the client's aligned children whenever its size changes.
class TAlignOnResize : public QObject {
public:
  using QObject::QObject;

protected:
  bool eventFilter(QObject *Watched, QEvent *Event) override {
    // A layout request is handled like a resize, because a child that changes its size needs a new
    // placement although the client's own size stays the same.
    if (Event->type() == QEvent::Resize || Event->type() == QEvent::LayoutRequest) {
      auto *W = static_cast<QWidget *>(Watched);
      AlignControls(W, W->rect());
    }
    // False lets the client handle the event itself as well; true would swallow it.
    return false;
  }
};

} // namespace

// Returns a hidden dock window that the caller has to place and show. Without an Owner the main
// form becomes the parent. A null Control gives an empty host, and an empty Caption keeps the
// default title.
TFDockPersist *CreateDockHost(QWidget *Control, const QString &Caption, TAlign Align, QWidget *Owner) {
  QWidget *Parent = Owner ? Owner : MainForm();
  auto *Host = new TFDockPersist(Parent);
  Host->hide();
  if (!Caption.isEmpty())
    Host->setWindowTitle(Caption);
  if (Control) {
    Control->setParent(Host->Client());
    // The filter is a child of the client it watches, so it is deleted together with it.
    Host->Client()->installEventFilter(new TAlignOnResize(Host->Client()));
    SetAlign(Control, Align);
    // setParent() hid the control, so it must be shown again.
    Control->show();
    // The first placement is made by hand, as the client already has its size and need not get a
    // resize event soon.
    AlignControls(Host->Client(), Host->Client()->rect());
  }
  return Host;
}

// --- Input query --------------------------------------------------------------------------

TEInputQuery::TEInputQuery(QWidget *AOwner) : TEOkCancelDlg(AOwner) {
  setObjectName(QStringLiteral("InputQuery"));
  btHelp()->hide();
  lblPrompt = new QLabel(ClientArea());
  lblPrompt->setObjectName(QStringLiteral("lblPrompt"));
  edValue = new QLineEdit(ClientArea());
  edValue->setObjectName(QStringLiteral("edValue"));
  // With the field as its buddy, a prompt that contains "&" gives a shortcut that jumps to the
  // field.
  lblPrompt->setBuddy(edValue);
  ClientLayout()->addWidget(lblPrompt);
  ClientLayout()->addWidget(edValue);
  edValue->setFocus();
}

// --- Start-up -----------------------------------------------------------------------------

void FormUtilsInitialization() {
  GuiSupport = std::make_shared<TDefaultDBScreenApplication>();
  // Deleting first lets the initialization run a second time without leaking the old list; on the
  // first run the pointer is null and delete does nothing.
  delete TheWndList;
  TheWndList = new TWndList;
  if (!ProgramVersion.ProductName.isEmpty())
    SetApplicationTitle(ProgramVersion.ProductName);
  CompanyName = ProgramVersion.CompanyName;
  ApplicationSupport = std::make_shared<TApplicationSupport_>();
  ProgramDescription =
      ProgramVersion.InternalName + QStringLiteral(" wersja z dnia: ") + DateTimeToStr(ProgramVersion.FileDate);
  InstallLoginDialogHook();
}

void FormUtilsFinalization() {
  // The hook is removed first, so no login dialog can be asked for through it while the rest is
  // taken down.
  SetLoginHook(nullptr);
  delete TheWndList;
  // The reset makes WndList() return null instead of a deleted list, and keeps a later
  // initialization from deleting it twice.
  TheWndList = nullptr;
  GuiSupport = nullptr;
  // Undoes the flag set by Terminate, so that a new start in the same process does not begin as
  // already ending.
  SetTerminationRequested(false);
}

// Only registers the pair of functions under the "UIServices" slot; the start-up code calls them
// later.
void InstallFormUtilsStartupUnit() {
  InstallStartupUnit(QStringLiteral("UIServices"), QStringLiteral("JFormUtils"), FormUtilsInitialization,
                     FormUtilsFinalization);
}

void InstallUIServicesStartupUnits() {
  // JFormUtils is registered ahead of the other units; its initialization is the one that creates
  // GuiSupport, ApplicationSupport and the window list.
  InstallFormUtilsStartupUnit();
  InstallProgressWizardStartupUnit();
  InstallFolderHistoryStartupUnit();
  InstallProfileStartupUnit();
  InstallFiltersEditorStartupUnit();
  InstallColorStartupUnit();
  InstallPreferencesStartupUnit();
  InstallDBReportStartupUnits();
  InstallDBFormUtilsStartupUnit();
}
