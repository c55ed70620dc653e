// The user-interface services object: boxes (flags, caption rule, exact texts of the error
// report and the welcome), the help dialogs, every dialog slot driven by keys, the
// progress slots over the global window, file dialogs, timers, the window list, the dock
// host, the application support and the start-up entry.

#include "UiTestSupport.h"
#include "framework/core/CoreTestSupport.h"

#include "framework/controls/F_COMProgress.h"
#include "framework/controls/JGUITools.h"
#include "framework/core/JStartup.h"
#include "framework/core/JSysInfo.h"
#include "framework/data/JDBIntf.h"
#include "framework/ui/E_ShowSQLMonitor.h"
#include "framework/ui/JFormUtils.h"
#include "platform/classes/DataModule.h"
#include "platform/gui/AppScreen.h"
#include "platform/rtl/DateTimeFormat.h"
#include "platform/rtl/SettingsStore.h"
#include "platform/rtl/StringList.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScreen>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <cstring>

using namespace GuiTest;

namespace {

// The separator line of the error report, 57 underscores. The expected texts below are compared
// whole, so its length matters.
const QString Rule(57, QLatin1Char('_'));

// Sets a known application title, which is the caption boxes fall back on, and clears it
// afterwards so it does not leak into other tests. The title is global state.
class GuiSupportTest : public UiFixture {
protected:
  GuiSupportTest() { SetApplicationTitle(QStringLiteral("Kelmo próba")); }
  ~GuiSupportTest() override { SetApplicationTitle(QString()); }
  // The object under test is used directly, not through the global GuiSupport, so most tests need
  // no service installed.
  TDefaultDBScreenApplication Gui;
};

// Opens every address handed to the desktop into Opened instead.
class TOpenedUrls : public QObject {
  Q_OBJECT

public:
  TOpenedUrls() {
    // Qt finds the handler by its method name, "Open", at run time. The method must therefore stay
    // a slot under exactly that name; renaming it would still compile.
    for (const char *Scheme : {"file", "https", "http"})
      QDesktopServices::setUrlHandler(QString::fromLatin1(Scheme), this, "Open");
  }
  // The registration is global and holds a pointer to this object, so it has to go before the
  // object does.
  ~TOpenedUrls() override {
    for (const char *Scheme : {"file", "https", "http"})
      QDesktopServices::unsetUrlHandler(QString::fromLatin1(Scheme));
  }
  QList<QUrl> Opened;

public slots:
  void Open(const QUrl &Url) { Opened << Url; }
};

// The result codes in button order, so that a comparison checks both the set of buttons and their
// places.
std::vector<int> Results(const TModalBox &Box) {
  std::vector<int> R;
  for (const TBoxButton &B : Box.Buttons)
    R.push_back(B.Result);
  return R;
}

QStringList Captions(const TModalBox &Box) {
  QStringList R;
  for (const TBoxButton &B : Box.Buttons)
    R << B.Caption;
  return R;
}

} // namespace

TEST_F(GuiSupportTest, MessageKindFlagsAndTheirBoxes) {
  // Kind goes in; Flags, Buttons and Icon are expected. The flags add a button part and an icon
  // part: 36 is 32 for the question icon plus 4 for results 6 and 7, and 20 is 16 for the error
  // icon with the same buttons. Kinds 130 and 135 act as 2 and 7, so adding 128 makes no
  // difference, while 8 and 9 give a bare box with one button.
  struct TCase {
    int Kind, Flags;
    std::vector<int> Buttons;
    TBoxIcon Icon;
  } const Cases[] = {
      {0, 64, {1}, TBoxIcon::Information},      {1, 36, {6, 7}, TBoxIcon::Question},
      {2, 35, {6, 7, 2}, TBoxIcon::Question},   {3, 21, {4, 2}, TBoxIcon::Error},
      {4, 16, {1}, TBoxIcon::Error},            {5, 20, {6, 7}, TBoxIcon::Error},
      {6, 21, {4, 2}, TBoxIcon::Error},         {7, 48, {1}, TBoxIcon::Warning},
      {8, 0, {1}, TBoxIcon::None},              {9, 0, {1}, TBoxIcon::None},
      {130, 35, {6, 7, 2}, TBoxIcon::Question}, {128 + 7, 48, {1}, TBoxIcon::Warning},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Kind);
    EXPECT_EQ(Gui.MessageKindFlags(C.Kind), C.Flags);
    TDriverScope Driver;
    // Presses the last button, so the returned value must follow the press: kind 2 has buttons 6,
    // 7 and 2 and has to answer 2.
    Driver->Answer = [](const TModalBox &Box) { return Box.Buttons.back().Result; };
    EXPECT_EQ(Gui.MessageBoxKind(QStringLiteral("Treść"), QStringLiteral("Szczegóły"), C.Kind), C.Buttons.back());
    ASSERT_EQ(Driver->Boxes.size(), 1u);
    const TModalBox &Box = Driver->Boxes[0];
    EXPECT_EQ(Results(Box), C.Buttons);
    EXPECT_EQ(Box.Icon, C.Icon);
    // The main text and the details are joined by one CR LF.
    EXPECT_EQ(Box.Text, QStringLiteral("Treść\r\nSzczegóły"));
  }
}

TEST_F(GuiSupportTest, BoxTextsJoinOnlyNonEmptyParts) {
  // The line break belongs between two non-empty parts; with one part missing the other stands
  // alone, and two empty parts give an empty text.
  struct TCase {
    const char16_t *Text, *Details, *Shown;
  } const Cases[] = {{u"a", u"", u"a"}, {u"", u"b", u"b"}, {u"a", u"b", u"a\r\nb"}, {u"", u"", u""}};
  for (const TCase &C : Cases) {
    TDriverScope Driver;
    Gui.MessageBoxFlags(QString::fromUtf16(C.Text), QString::fromUtf16(C.Details), 0);
    EXPECT_EQ(Driver->Boxes.at(0).Text, QString::fromUtf16(C.Shown));
  }
}

TEST_F(GuiSupportTest, CaptionIsTheActiveFormsElseTheTitle) {
  {
    TDriverScope Driver;
    // No form has been activated here, so the caption is the application's title.
    Gui.MessageBoxKind(QStringLiteral("x"), QString(), 0);
    EXPECT_EQ(Driver->Boxes.at(0).Caption, QStringLiteral("Kelmo próba"));
  }
  // The second round uses a form without a title: an active form is not enough, its title must be
  // non-empty to become the caption.
  for (const QString &Title : {QStringLiteral("Faktury"), QString()}) {
    QWidget Form;
    Form.setWindowTitle(Title);
    Form.show();
    QApplication::setActiveWindow(&Form);
    QApplication::processEvents();
    // Activation takes effect through events. If the platform did not activate the form, the
    // caption checks would mean nothing, so the test stops here.
    ASSERT_EQ(ActiveForm(), &Form);
    TDriverScope Driver;
    // Confirm and the help dialogs take their caption by the same rule, so one of each is put into
    // Boxes.
    Gui.Confirm(QStringLiteral("?"), true);
    Gui.ShowErrorHelp(QStringLiteral("e"), QStringLiteral("7"));
    for (const TModalBox &Box : Driver->Boxes)
      EXPECT_EQ(Box.Caption, Title.isEmpty() ? QStringLiteral("Kelmo próba") : Title);
  }
}

TEST_F(GuiSupportTest, ConfirmOffersTheAskedDefaultAndIsTrueOnlyForYes) {
  struct TCase {
    // The default button is asked for by the caller, but Escape means No either way: {true, -2,
    // false} has Yes as its default and still answers false.
    bool DefaultYes;
    int Answer; // -1: the default button, -2: Escape
    bool Result;
  } const Cases[] = {{true, -1, true}, {false, -1, false}, {false, -2, false}, {true, -2, false},
                     {false, 6, true}, {true, 7, false}};
  for (const TCase &C : Cases) {
    SCOPED_TRACE(testing::Message() << C.DefaultYes << " " << C.Answer);
    TDriverScope Driver;
    Driver->Answer = [&](const TModalBox &B) {
      // DefaultButton and EscapeButton are positions in Buttons, not result codes, so they are
      // turned into the button's Result before being returned.
      return C.Answer == -1   ? B.Buttons[size_t(B.DefaultButton)].Result
             : C.Answer == -2 ? B.Buttons[size_t(B.EscapeButton)].Result
                              : C.Answer;
    };
    EXPECT_EQ(Gui.Confirm(QStringLiteral("Usunąć?"), C.DefaultYes), C.Result);
    const TModalBox &Box = Driver->Boxes.at(0);
    EXPECT_EQ(Results(Box), (std::vector<int>{6, 7}));
    EXPECT_EQ(Box.Icon, TBoxIcon::Question);
    EXPECT_EQ(Box.Buttons[size_t(Box.DefaultButton)].Result, C.DefaultYes ? 6 : 7);
  }
}

TEST_F(GuiSupportTest, ErrorReportTexts) {
  TDataModule Module;
  Module.setObjectName(QStringLiteral("dmFaktury"));
  // The part common to the reports in the table; a module and a process line, when known, come in
  // front of it.
  const QString Head = QStringLiteral("wystąpił błąd...\r\n") + Rule + QStringLiteral("\r\n\r\n");
  // The error's message stands above the second rule and Text below it. Without an exception, or
  // with an empty message, Text moves up and nothing follows the rule. Below the rule Text gets a
  // full stop unless it already ends with a mark or a blank: "kod 7" becomes "kod 7." and "/tmp/"
  // becomes "/tmp/.", while "a-" and "dysk " stay as they are.
  struct TCase {
    const char *Name;
    QString Process;
    TComponent *Component;
    QString Text;
    const char16_t *Error; // nullptr: no exception object
    QString Report;
  } const Cases[] = {
      {"everything", QStringLiteral("Import"), &Module, QStringLiteral("Plik uszkodzony"), u"Brak pola X",
       QStringLiteral("Zgłasza moduł: \"dmFaktury\"\r\nPodczas procesu: \"Import\"\r\n") + Head +
           QStringLiteral("Brak pola X\r\n") + Rule + QStringLiteral("\r\nPlik uszkodzony.")},
      {"empty and nil", QString(), nullptr, QString(), nullptr, Head + QStringLiteral("\r\n") + Rule + QStringLiteral("\r\n")},
      {"text alone is the message", QString(), nullptr, QStringLiteral("Uwaga"), nullptr,
       Head + QStringLiteral("Uwaga\r\n") + Rule + QStringLiteral("\r\n")},
      {"ends with !", QString(), nullptr, QStringLiteral("Sprawdź dysk!"), u"Zapis",
       Head + QStringLiteral("Zapis\r\n") + Rule + QStringLiteral("\r\nSprawdź dysk!")},
      {"ends with a blank", QString(), nullptr, QStringLiteral("dysk "), u"Zapis",
       Head + QStringLiteral("Zapis\r\n") + Rule + QStringLiteral("\r\ndysk ")},
      {"ends with -", QString(), nullptr, QStringLiteral("a-"), u"Zapis",
       Head + QStringLiteral("Zapis\r\n") + Rule + QStringLiteral("\r\na-")},
      {"ends with a digit", QString(), nullptr, QStringLiteral("kod 7"), u"Zapis",
       Head + QStringLiteral("Zapis\r\n") + Rule + QStringLiteral("\r\nkod 7.")},
      {"ends with /", QString(), nullptr, QStringLiteral("/tmp/"), u"Zapis",
       Head + QStringLiteral("Zapis\r\n") + Rule + QStringLiteral("\r\n/tmp/.")},
      {"empty exception message", QString(), nullptr, QStringLiteral("Tekst"), u"",
       Head + QStringLiteral("Tekst\r\n") + Rule + QStringLiteral("\r\n")},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Name);
    // Needed between cases because SetProcessInfo keeps the old name when given an empty one:
    // without it "Import" from the first case would show up in the later reports.
    Gui.ClearProcessInfo();
    Gui.SetProcessInfo(C.Process, C.Component);
    TDriverScope Driver;
    // E is built in every round but passed on only when the case has an Error, so an empty message
    // and no exception at all remain two different cases.
    const Exception E(C.Error ? QString::fromUtf16(C.Error) : QString());
    Gui.ReportError(C.Text, C.Error ? &E : nullptr);
    ASSERT_EQ(Driver->Boxes.size(), 1u);
    const TModalBox &Box = Driver->Boxes[0];
    EXPECT_EQ(Box.Text, C.Report);
    EXPECT_EQ(Box.Icon, TBoxIcon::Error);
    EXPECT_EQ(Captions(Box), QStringList{QStringLiteral("OK")});
    EXPECT_EQ(Results(Box), std::vector<int>{1});
  }
}

TEST_F(GuiSupportTest, ErrorReportTakesTheHandledExceptionAndTheProcessInfoRules) {
  TDataModule Module;
  Module.setObjectName(QStringLiteral("dmKlienci"));
  // The name and the component follow different rules on the next call: an empty name leaves
  // "Eksport" in place, while a null component replaces the module.
  Gui.SetProcessInfo(QStringLiteral("Eksport"), &Module);
  Gui.SetProcessInfo(QString(), nullptr); // an empty name keeps the old one; the component goes
  EXPECT_EQ(Gui.ProcessName(), QStringLiteral("Eksport"));
  EXPECT_EQ(Gui.ProcessComponent(), nullptr);
  TDriverScope Driver;
  try {
    // Thrown so that an exception is being handled while ReportError gets nullptr. The service
    // must then find the message by itself and move "Pole Kwota" below the rule.
    throw EConvertError(QStringLiteral("'x' nie jest liczbą"));
  } catch (const Exception &) {
    Gui.ReportError(QStringLiteral("Pole Kwota"), nullptr);
  }
  EXPECT_EQ(Driver->Boxes.at(0).Text, QStringLiteral("Podczas procesu: \"Eksport\"\r\nwystąpił błąd...\r\n") + Rule +
                                          QStringLiteral("\r\n\r\n'x' nie jest liczbą\r\n") + Rule +
                                          QStringLiteral("\r\nPole Kwota."));
  // The component passed here is named beneath the message as "Komponent:". It does not become the
  // process component, so no module line appears at the top.
  Gui.ReportComponentError(QStringLiteral("Zły klucz"), &Module);
  EXPECT_EQ(Driver->Boxes.at(1).Text, QStringLiteral("Podczas procesu: \"Eksport\"\r\nwystąpił błąd...\r\n") + Rule +
                                          QStringLiteral("\r\n\r\nZły klucz\r\nKomponent: \"dmKlienci\"\r\n\r\n") +
                                          Rule + QStringLiteral("\r\n"));
  // With the process name cleared the report starts straight at the heading, and a null component
  // leaves out the "Komponent:" line.
  Gui.ClearProcessInfo();
  Gui.ReportComponentError(QStringLiteral("Sam tekst"), nullptr);
  EXPECT_EQ(Driver->Boxes.at(2).Text,
            QStringLiteral("wystąpił błąd...\r\n") + Rule + QStringLiteral("\r\n\r\nSam tekst\r\n") + Rule + QStringLiteral("\r\n"));
  // A component freed after SetProcessInfo is no longer named.
  auto *Gone = new TDataModule;
  Gone->setObjectName(QStringLiteral("dmTymczasowy"));
  // The service is given a component that dies before the report. It must notice the deletion, or
  // building the module line would read freed memory.
  Gui.SetProcessInfo(QString(), Gone);
  delete Gone;
  Gui.ReportError(QStringLiteral("t"), nullptr);
  EXPECT_FALSE(Driver->Boxes.at(3).Text.contains(QStringLiteral("dmTymczasowy")));
}

TEST_F(GuiSupportTest, ExceptionDisplay) {
  TDriverScope Driver;
  const EConvertError E(QStringLiteral("Zła liczba"));
  // The message of an exception gets its closing full stop as in the reports: "Zła liczba" is
  // shown as "Zła liczba.", while "disk full!" keeps its own mark.
  Gui.ShowException(&E);
  // A null exception shows nothing. Together with the last call below, which has nothing to show
  // either, that makes two boxes from four calls.
  Gui.ShowException(nullptr);
  try {
    throw std::runtime_error("disk full!");
  } catch (...) {
    // Outside the program's own Exception class the text comes from a standard exception's what().
    Gui.ShowCurrentException();
  }
  Gui.ShowCurrentException(); // nothing handled: nothing shown
  ASSERT_EQ(Driver->Boxes.size(), 2u);
  EXPECT_EQ(Driver->Boxes[0].Text, QStringLiteral("Zła liczba."));
  EXPECT_EQ(Driver->Boxes[0].Icon, TBoxIcon::Error);
  EXPECT_EQ(Driver->Boxes[0].Caption, QStringLiteral("Kelmo próba"));
  EXPECT_EQ(Driver->Boxes[1].Text, QStringLiteral("disk full!"));
}

TEST_F(GuiSupportTest, WelcomeWithAFixedClock) {
  // The welcome names the weekday, the date and the time, so the clock is held at 2 March 2026,
  // 14:05, for as long as this object lives.
  const TFixedClock Clock(EncodeDateTime(2026, 3, 2, 14, 5, 0, 0));
  TDriverScope Driver;
  Gui.ShowWelcome(QStringLiteral("Jan Kowalski"));
  ASSERT_EQ(Driver->Boxes.size(), 1u);
  // The date is spelled out in Polish, with the month in its inflected form "marca", and the
  // user's name is closed with a full stop.
  EXPECT_EQ(Driver->Boxes[0].Text, QStringLiteral("Dzień dobry, witam użytkownika...\r\nJan Kowalski.\r\n\r\n"
                                                  "Jest poniedziałek, 2 marca 2026 roku, godz. 14:05.\r\n\r\n"
                                                  "Życzę miłej pracy!\r\n"));
  EXPECT_EQ(Driver->Boxes[0].Icon, TBoxIcon::Information);
  EXPECT_EQ(Results(Driver->Boxes[0]), std::vector<int>{1});
}

namespace {

// Counts the reports handed over for sending.
class TReportingSupport : public TApplicationSupport_ {
public:
  // One entry for each report, the address, text and title joined by "|", so a single comparison
  // covers all three.
  QStringList Sent;

protected:
  // Records the call and then lets the base class handle it, so the result the caller sees is
  // still the base's own.
  int DoSendReport(const QString &Address, const QString &Text, const QString &Title) override {
    Sent << Address + QLatin1Char('|') + Text + QLatin1Char('|') + Title;
    return TApplicationSupport_::DoSendReport(Address, Text, Title);
  }
};

// Sends settings to a file in a temporary folder, so a test neither reads nor changes the user's
// own. Dir exists before the constructor's body runs and is removed after the destructor's, so the
// store has let go of the file name by the time the folder disappears.
class TSettingsFile {
public:
  TSettingsFile() { SetSettingsStoreFileName(Dir.path() + QStringLiteral("/settings.ini")); }
  ~TSettingsFile() { SetSettingsStoreFileName(QString()); }
  QTemporaryDir Dir;
};

} // namespace

TEST_F(GuiSupportTest, HelpDialogsButtonsAndResults) {
  // Must come before the write below, which otherwise would go to the default settings store.
  const TSettingsFile Settings;
  // The help address is a pattern whose %s is replaced by the topic.
  WriteSettingsText(RegistryRoot + QStringLiteral("\\Help"), QStringLiteral("Address"),
                    QStringLiteral("https://pomoc.example/index.php?title=%s"));
  auto Support = std::make_shared<TReportingSupport>();
  // Puts the recording support in place of the global service for this test, as the help dialogs
  // send their reports through it.
  const TServiceScope<IApplicationSupport> Scope(ApplicationSupport, Support);
  TOpenedUrls Urls;
  // Escape is a position in the box's buttons, -1 for none; Answer is the result code the driver
  // returns. Sent and Opened count what that answer sets off. Code 6012 sends a report in the
  // error box but opens the online help in the message box.
  struct TCase {
    const char *Name;
    std::function<void()> Call;
    QStringList Captions;
    std::vector<int> Results;
    TBoxIcon Icon;
    int Escape;
    int Answer;
    int Sent, Opened;
    int HelpContext; // the topic as a number the box carries, 0 when it is none
  } const Cases[] = {
      {"error, no topic", [&] { Gui.ShowErrorHelp(QStringLiteral("Błąd"), QString()); }, {QStringLiteral("OK")}, {1},
       TBoxIcon::Error, 0, 1, 0, 0, 0},
      {"error, topic abc",
       [&] { Gui.ShowErrorHelp(QStringLiteral("Błąd"), QStringLiteral("abc")); },
       {QStringLiteral("OK"), QStringLiteral("&Help"), QStringLiteral("Wyślij")}, {1, 0, 6012}, TBoxIcon::Error, 1, 1,
       0, 0, 0},
      {"error, send",
       [&] { Gui.ShowErrorHelp(QStringLiteral("Błąd"), QStringLiteral("12")); },
       {QStringLiteral("OK"), QStringLiteral("&Help"), QStringLiteral("Wyślij")}, {1, 0, 6012}, TBoxIcon::Error, 1,
       6012, 1, 0, 12},
      {"info, no topic", [&] { Gui.ShowInfoHelp(QStringLiteral("Info"), QString()); }, {QStringLiteral("OK")}, {1},
       TBoxIcon::Information, 0, 1, 0, 0, 0},
      {"info", [&] { Gui.ShowInfoHelp(QStringLiteral("Info"), QStringLiteral("3")); },
       {QStringLiteral("OK"), QStringLiteral("&Pomoc")}, {1, 0}, TBoxIcon::Information, -1, 0, 0, 0, 3},
      {"warning, no topic", [&] { Gui.ShowWarningHelp(QStringLiteral("Uwaga"), QString()); }, {QStringLiteral("OK")},
       {1}, TBoxIcon::Warning, 0, 1, 0, 0, 0},
      {"warning", [&] { Gui.ShowWarningHelp(QStringLiteral("Uwaga"), QStringLiteral("31")); },
       {QStringLiteral("OK"), QStringLiteral("&Pomoc")}, {1, 0}, TBoxIcon::Warning, -1, 1, 0, 0, 31},
      {"message, OK", [&] { Gui.ShowMessageHelp(QStringLiteral("Tekst"), QStringLiteral("Filtry"), 2); },
       {QStringLiteral("OK"), QStringLiteral("Pomoc online")}, {1, 6012}, TBoxIcon::Information, -1, 1, 0, 0, 0},
      {"message, escape", [&] { Gui.ShowMessageHelp(QStringLiteral("Tekst"), QStringLiteral("405"), 1); },
       {QStringLiteral("OK"), QStringLiteral("Pomoc online")}, {1, 6012}, TBoxIcon::Error, -1, 2, 0, 0, 405},
      {"message, online help",
       [&] { Gui.ShowMessageHelp(QStringLiteral("Tekst"), QStringLiteral("Zestawienia i filtry & co"), 0x103); },
       {QStringLiteral("OK"), QStringLiteral("Pomoc online")}, {1, 6012}, TBoxIcon::Question, -1, 6012, 0, 1, 0},
  };
  for (const TCase &C : Cases) {
    // Support and Urls are shared by the cases, so what an earlier case left is cleared first; the
    // counts below are for one call.
    SCOPED_TRACE(C.Name);
    Support->Sent.clear();
    Urls.Opened.clear();
    TDriverScope Driver;
    Driver->Answer = [&](const TModalBox &) { return C.Answer; };
    C.Call();
    ASSERT_EQ(Driver->Boxes.size(), 1u);
    const TModalBox &Box = Driver->Boxes[0];
    EXPECT_EQ(Captions(Box), C.Captions);
    EXPECT_EQ(Results(Box), C.Results);
    EXPECT_EQ(Box.Icon, C.Icon);
    EXPECT_EQ(Box.DefaultButton, 0);
    EXPECT_EQ(Box.EscapeButton, C.Escape);
    EXPECT_EQ(Box.HelpContext, C.HelpContext);
    EXPECT_EQ(Support->Sent.size(), C.Sent);
    if (C.Sent) {
      // The address part is empty because none is configured; the title part is the application's
      // title.
      EXPECT_EQ(Support->Sent[0], QStringLiteral("|Błąd|Kelmo próba"));
    }
    EXPECT_EQ(Urls.Opened.size(), C.Opened);
    if (C.Opened) {
      // The topic is percent-encoded before it enters the pattern. Left as it is, its "&" would
      // end the title parameter early; encoded, it becomes %26 and a blank becomes %20.
      EXPECT_EQ(Urls.Opened[0].toString(QUrl::FullyEncoded),
                QStringLiteral("https://pomoc.example/index.php?title=Zestawienia%20i%20filtry%20%26%20co"));
    }
  }
  // Without an address in the settings "Pomoc online" opens nothing.
  Urls.Opened.clear();
  // The value is deleted rather than emptied, so the dialog meets a missing setting when the
  // online help button is pressed.
  DeleteSettingsValue(RegistryRoot + QStringLiteral("\\Help"), QStringLiteral("Address"));
  TDriverScope Driver;
  Driver->Answer = [](const TModalBox &) { return 6012; };
  Gui.ShowMessageHelp(QStringLiteral("Tekst"), QStringLiteral("Filtry"), 2);
  EXPECT_TRUE(Urls.Opened.isEmpty());
}

TEST_F(GuiSupportTest, SysErrorBoxShowsTheSystemsText) {
  TDriverScope Driver;
  // The system's description is added as the details part. It is compared with strerror's answer,
  // not with a literal, because its wording depends on the system.
  Gui.SysErrorBox(QStringLiteral("Nie można otworzyć"), ENOENT, 4);
  EXPECT_EQ(Driver->Boxes.at(0).Text, QStringLiteral("Nie można otworzyć\r\n") + QString::fromLocal8Bit(std::strerror(ENOENT)));
  EXPECT_EQ(Driver->Boxes.at(0).Icon, TBoxIcon::Error);
  // A code the system does not know adds no text.
  Gui.SysErrorBox(QStringLiteral("Nie można zapisać"), 9729, 4);
  EXPECT_EQ(Driver->Boxes.at(1).Text, QStringLiteral("Nie można zapisać"));
}

namespace {

// One variable for each value a dialog can edit, with known starting values. The tests compare the
// whole struct, so a dialog that writes to a variable other than its own is noticed as well.
struct TVars {
  TDateTime Date = EncodeDate(2024, 3, 10);
  int Month = 4;
  int Integer = 12;
  QString Text = QStringLiteral("stary");
  double Number = 12.5;
  int Index = 1;
  QString Name = QStringLiteral("b");
  QString Checked = QStringLiteral("beta;");
  QString User = QStringLiteral("jan"), Password;
  QString File = QStringLiteral("/dane/raport.txt");
  // Defaulted, so a member added later takes part in the comparison without further work.
  bool operator==(const TVars &) const = default;
};

// Lets the test library print the values when a comparison fails. Password is compared but not
// printed, so a difference in it alone shows two equal texts.
std::ostream &operator<<(std::ostream &Os, const TVars &V) {
  return Os << "Date=" << DateToStr(V.Date).toStdString() << " Month=" << V.Month << " Integer=" << V.Integer
            << " Text=" << V.Text.toStdString() << " Number=" << V.Number << " Index=" << V.Index
            << " Name=" << V.Name.toStdString() << " Checked=" << V.Checked.toStdString()
            << " User=" << V.User.toStdString() << " File=" << V.File.toStdString();
}

// Describes one dialog of the service in a form both table tests can use: Call adapts its own
// parameters and result to one signature, true meaning accepted.
struct TSlot {
  const char *Name;
  const char *Form; // the object name of the dialog
  std::function<bool(IGuiSupport &, TVars &)> Call;
  // What a cancel writes: the choices say so in their var (-1, "-1"); the others nothing.
  std::function<void(TVars &)> Cancelled = [](TVars &) {};
};

// Shared by the test that accepts the dialogs and the one that cancels them. An entry added here
// is covered by the cancel test at once; accepting it needs a case of its own in
// DialogSlotsByKeys.
const TSlot Slots[] = {
    {"EditDate", "EEditDate", [](IGuiSupport &G, TVars &V) { return G.EditDate(QStringLiteral("Data"), V.Date, true); }},
    {"EditMonth", "EEditMonth", [](IGuiSupport &G, TVars &V) { return G.EditMonth(V.Month, QStringLiteral("Miesiąc")); }},
    {"ChooseYearMonth", "EYearMonthChoice",
     [](IGuiSupport &G, TVars &V) { return G.ChooseYearMonth(V.Date, QStringLiteral("Okres"), EncodeDate(2023, 7, 9)); }},
    {"ChooseYear", "EYearMonthChoice",
     [](IGuiSupport &G, TVars &V) { return G.ChooseYear(V.Date, QStringLiteral("Rok"), EncodeDate(2023, 7, 9)); }},
    {"EditInteger", "EEditInteger",
     [](IGuiSupport &G, TVars &V) { return G.EditInteger(V.Integer, QStringLiteral("Liczba"), QString()); }},
    {"EditString", "EEditString",
     [](IGuiSupport &G, TVars &V) { return G.EditString(V.Text, QStringLiteral("Tekst"), false); }},
    {"EditFloat", "EEditFloat", [](IGuiSupport &G, TVars &V) { return G.EditFloat(V.Number, QStringLiteral("Kwota")); }},
    {"EditComboBox", "EEditComboBox",
     [](IGuiSupport &G, TVars &V) {
       // The choices are comma-separated with quotes around an item that contains a blank, so this
       // list has three items and not four.
       return G.EditComboBox(QStringLiteral("Wybór"), V.Text, QStringLiteral("jeden,\"dwa trzy\",cztery"));
     }},
    {"ChooseOption", "ERadioChoice",
     [](IGuiSupport &G, TVars &V) {
       // The slot answers the chosen index or a negative number on cancel, so ">= 0" turns it into
       // accepted or not.
       return G.ChooseOption(QStringLiteral("Opcja"), {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")},
                             V.Index) >= 0;
     },
     [](TVars &V) { V.Index = -1; }},
    {"ChooseOptionText", "ERadioChoice",
     [](IGuiSupport &G, TVars &V) { return G.ChooseOptionText(QStringLiteral("Opcja"), QStringLiteral("A\nB\nC"), V.Index) >= 0; },
     [](TVars &V) { V.Index = -1; }},
    {"ChooseOptionName", "ERadioChoice",
     [](IGuiSupport &G, TVars &V) {
       // Each line is a name and the caption shown for it. The variable holds the name: "b" stands
       // for "Beta", and a cancel leaves "-1" in it.
       return G.ChooseOptionName(QStringLiteral("Opcja"), QStringLiteral("a=Alfa\nb=Beta\nc=Gamma"), V.Name) >= 0;
     },
     [](TVars &V) { V.Name = QStringLiteral("-1"); }},
    {"EditCheckList", "ECheckList",
     [](IGuiSupport &G, TVars &V) {
       // Both the checked items and the offered ones are lists parted by ";".
       return G.EditCheckList(V.Checked, QStringLiteral("alfa;beta;gamma"), QStringLiteral(";"), QStringLiteral(";"),
                              QStringLiteral("Kategorie"), false, false);
     }},
    {"InputQuery", "InputQuery",
     [](IGuiSupport &G, TVars &V) { return G.InputQuery(QStringLiteral("Zapisz"), QStringLiteral("Nazwa:"), V.Text); }},
    {"InputBox", "InputQuery",
     [](IGuiSupport &G, TVars &V) {
       // InputBox answers a text and has no way to report a cancel. The adapter stores that text
       // and returns true, which is why the cancel test leaves its result out.
       V.Text = G.InputBox(QStringLiteral("Zapisz"), QStringLiteral("Nazwa:"), V.Text);
       return true;
     }},
    {"LoginDialog", "ELoginDialog",
     [](IGuiSupport &G, TVars &V) {
       return G.LoginDialog(QStringLiteral("Kelmo"), QStringLiteral("sprzedaz"), V.User, V.Password, true);
     }},
};

// Throws on an unknown name, so a misspelt case fails loudly instead of being passed over.
const TSlot &SlotNamed(const char *Name) {
  for (const TSlot &S : Slots)
    if (std::strcmp(S.Name, Name) == 0)
      return S;
  throw std::runtime_error(Name);
}

} // namespace

TEST_F(GuiSupportTest, DialogSlotsByKeys) {
  // Script plays the user, Expect changes a fresh TVars into the outcome. For ChooseYearMonth,
  // Return alone gives 1 July 2023: the default passed as 9 July 2023 counts, not the variable's
  // March 2024, and the day is set to the first. ChooseYear also sets the month back, giving 1
  // January 2023.
  struct TCase {
    const char *Slot;
    std::function<void(TForm &)> Script;
    std::function<void(TVars &)> Expect;
    bool Result;
  } const Cases[] = {
      {"EditDate",
       [](TForm &F) {
         // The calendar must have the focus for the arrow key to move the date, here from 10 to 11
         // March 2024. The dialog is then accepted through its button.
         Child<QCalendarWidget>(F, "MonthCalendar")->setFocus();
         Key(F, Qt::Key_Right);
         ClickButton(F, "btOK");
       },
       [](TVars &V) { V.Date = EncodeDate(2024, 3, 11); }, true},
      {"EditMonth",
       [](TForm &F) {
         // The list starts at month 4, so one step down gives 5.
         Child<QComboBox>(F, "cbMonth")->setFocus();
         Key(F, Qt::Key_Down);
         Key(F, Qt::Key_Return);
       },
       [](TVars &V) { V.Month = 5; }, true},
      {"ChooseYearMonth", [](TForm &F) { Key(F, Qt::Key_Return); }, [](TVars &V) { V.Date = EncodeDate(2023, 7, 1); },
       true},
      {"ChooseYear", [](TForm &F) { Key(F, Qt::Key_Return); }, [](TVars &V) { V.Date = EncodeDate(2023, 1, 1); }, true},
      {"EditInteger",
       [](TForm &F) {
         // The typed text replaces the old 12 without anything being deleted first, so the editor
         // opens with its content selected.
         Type(F, QStringLiteral("-17"));
         Key(F, Qt::Key_Return);
       },
       [](TVars &V) { V.Integer = -17; }, true},
      {"EditString",
       [](TForm &F) {
         // End drops the selection and moves behind "stary", so the typing appends instead of
         // replacing.
         Key(F, Qt::Key_End);
         Type(F, QStringLiteral(" Zażółć"));
         Key(F, Qt::Key_Return);
       },
       [](TVars &V) { V.Text = QStringLiteral("stary Zażółć"); }, true},
      {"EditFloat",
       [](TForm &F) {
         // The input is in Polish notation, a blank between thousands and a comma before the
         // decimals, and must be read as 1234.5.
         Type(F, QStringLiteral("1 234,5"));
         Key(F, Qt::Key_Return);
       },
       [](TVars &V) { V.Number = 1234.5; }, true},
      {"EditComboBox",
       [](TForm &F) {
         // Position 1 is the quoted item; it must arrive with its blank and without the quotes.
         Child<QComboBox>(F, "cbValue")->setCurrentIndex(1);
         ClickButton(F, "btOK");
       },
       [](TVars &V) { V.Text = QStringLiteral("dwa trzy"); }, true},
      {"ChooseOption", [](TForm &F) { Key(F, Qt::Key_Down), Key(F, Qt::Key_Return); },
       [](TVars &V) { V.Index = 2; }, true},
      {"ChooseOptionText", [](TForm &F) { Key(F, Qt::Key_Down), Key(F, Qt::Key_Return); },
       [](TVars &V) { V.Index = 2; }, true},
      {"ChooseOptionName", [](TForm &F) { Key(F, Qt::Key_End), Key(F, Qt::Key_Return); },
       [](TVars &V) { V.Name = QStringLiteral("c"); }, true},
      {"InputQuery",
       [](TForm &F) {
         EXPECT_EQ(Child<QLabel>(F, "lblPrompt")->text(), QStringLiteral("Nazwa:"));
         EXPECT_EQ(F.windowTitle(), QStringLiteral("Zapisz"));
         // Selects the whole text explicitly, so the typed name replaces "stary" whatever the
         // dialog selected on opening.
         Key(F, Qt::Key_A, Qt::ControlModifier);
         Type(F, QStringLiteral("Wzorzec 1"));
         Key(F, Qt::Key_Return);
       },
       [](TVars &V) { V.Text = QStringLiteral("Wzorzec 1"); }, true},
      {"InputBox",
       [](TForm &F) {
         Key(F, Qt::Key_End);
         Type(F, QStringLiteral("2"));
         Key(F, Qt::Key_Return);
       },
       [](TVars &V) { V.Text = QStringLiteral("stary2"); }, true},
      {"LoginDialog",
       [](TForm &F) {
         // The user name is filled in already, so the focus goes to the password. User must come
         // back unchanged as "jan".
         Child<QLineEdit>(F, "edPassword")->setFocus();
         Type(F, QStringLiteral("sekret"));
         Key(F, Qt::Key_Return);
       },
       [](TVars &V) { V.Password = QStringLiteral("sekret"); }, true},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Slot);
    const TSlot &S = SlotNamed(C.Slot);
    TDriverScope Driver;
    // Runs while the dialog is open. The object name is checked first, which shows that the slot
    // opened the form it should.
    Driver->Script = [&](TForm &F) {
      EXPECT_EQ(F.objectName(), QString::fromLatin1(S.Form));
      C.Script(F);
    };
    // Both start from the same values and Expect alters just what the dialog should write.
    // Comparing them whole also shows that the other variables stayed untouched.
    TVars Vars, Expected;
    C.Expect(Expected);
    EXPECT_EQ(S.Call(Gui, Vars), C.Result);
    EXPECT_EQ(Vars, Expected);
    // One form for each call: a second one would mean that the dialog was shown again or another
    // was opened over it.
    EXPECT_EQ(Driver->Forms, 1);
  }
}

TEST_F(GuiSupportTest, CancelAndEscapeChangeNoVarButTheChoicesCancelMark) {
  for (const TSlot &S : Slots) {
    // Escape and the cancel result take different ways out of the dialog, so each slot is left by
    // both.
    for (const bool Escape : {true, false}) {
      SCOPED_TRACE(testing::Message() << S.Name << (Escape ? " Escape" : " Cancel"));
      TDriverScope Driver;
      Driver->Script = [&](TForm &F) {
        // A digit typed into the calendar opens its year editor, which takes the Escape.
        if (!qobject_cast<QCalendarWidget *>(FocusIn(F)->parentWidget()) &&
            !qobject_cast<QCalendarWidget *>(FocusIn(F)))
          Type(F, QStringLiteral("7"));
        // The Escape is a real key press, so it also checks that the control with the focus lets
        // the key through to the form.
        if (Escape)
          Key(F, Qt::Key_Escape);
        else
          F.SetModalResult(mrCancel); // the forms differ in their cancel buttons
      };
      TVars Vars;
      const bool Result = S.Call(Gui, Vars);
      // The adapter for InputBox returns true in any case. For that slot the comparison below is
      // the whole check: the old text must come back.
      if (std::strcmp(S.Name, "InputBox") != 0) {
        EXPECT_FALSE(Result);
      }
      TVars Expected;
      // Applied to fresh values: for most slots this does nothing, while the option choices put
      // their cancel mark in.
      S.Cancelled(Expected);
      EXPECT_EQ(Vars, Expected);
    }
  }
}

TEST_F(GuiSupportTest, StringsMemoAndValueListSlots) {
  TStringList Lines;
  // The text has no line break at its end, so the new line has to be started by the Return key in
  // the script.
  Lines.SetText(QStringLiteral("jeden\r\ndwa"));
  TDriverScope Driver;
  Driver->Script = [](TForm &F) {
    EXPECT_EQ(F.windowTitle(), QStringLiteral("Linie"));
    auto *Memo = F.findChild<QPlainTextEdit *>();
    ASSERT_NE(Memo, nullptr);
    Memo->setFocus();
    // Moves to the end of the whole text. Return then goes into the memo as a line break, which is
    // why the form is closed by its modal result and not by that key.
    Key(F, Qt::Key_End, Qt::ControlModifier);
    Key(F, Qt::Key_Return);
    Type(F, QStringLiteral("trzy"));
    F.SetModalResult(mrOk);
  };
  EXPECT_TRUE(Gui.EditStrings(&Lines, QStringLiteral("Linie")));
  // The list answers its text with CR LF after every line, including the last one.
  EXPECT_EQ(Lines.Text(), QStringLiteral("jeden\r\ndwa\r\ntrzy\r\n"));
  // Without a list there is nothing to edit: the slot answers false and opens no form, so the
  // count stays at 1.
  EXPECT_FALSE(Gui.EditStrings(nullptr, QStringLiteral("Linie")));
  EXPECT_EQ(Driver->Forms, 1);
  // The text viewers run their forms, the text split into lines.
  Driver->Script = [](TForm &F) {
    // CR LF and a single LF both end a line. "a\r\nb\n\n" gives "a", "b" and one empty line; the
    // last break ends that line and starts no further one.
    EXPECT_EQ(static_cast<TShowStringsDlg &>(F).Lines(), (QStringList{QStringLiteral("a"), QStringLiteral("b"), QString()}));
    Key(F, Qt::Key_Return);
  };
  Gui.ShowText(QStringLiteral("Podgląd"), QStringLiteral("a\r\nb\n\n"));
  EXPECT_EQ(Driver->Forms, 2);
}

TEST_F(GuiSupportTest, FileDialogs) {
  struct TCase {
    // Answer is the file picked in the dialog, empty for a cancel. Initial is the name the dialog
    // starts with, Result what the variable holds afterwards.
    bool Save;
    QString Start, Ext, Answer;
    QString Initial, Result;
    bool Ok;
  } const Cases[] = {
      {true, QString(), QStringLiteral("csv"), QStringLiteral("/dane/a.csv"), QStringLiteral("Nowy.csv"),
       QStringLiteral("/dane/a.csv"), true},
      {true, QStringLiteral("b.csv"), QStringLiteral("csv"), QString(), QStringLiteral("b.csv"), QStringLiteral("b.csv"), false},
      {false, QString(), QStringLiteral("txt"), QStringLiteral("/dane/c.txt"), QString(), QStringLiteral("/dane/c.txt"), true},
      {false, QStringLiteral("d.txt"), QStringLiteral("txt"), QString(), QStringLiteral("d.txt"), QStringLiteral("d.txt"), false},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Initial.toStdString());
    TDriverScope Driver;
    // The driver answers in place of the system's file dialog and records what it was asked, so no
    // real dialog is opened.
    Driver->FileName = C.Answer;
    QString Name = C.Start;
    const QString Filter = QStringLiteral("Pliki|*.") + C.Ext + QStringLiteral("|Wszystkie|*.*");
    // Name goes in and comes out. On a cancel it must keep the starting name and not take the
    // dialog's empty answer.
    EXPECT_EQ(C.Save ? Gui.SaveFileDialog(Name, C.Ext, Filter) : Gui.OpenFileDialog(Name, C.Ext, Filter), C.Ok);
    EXPECT_EQ(Name, C.Result);
    ASSERT_EQ(Driver->FileDialogs.size(), 1u);
    EXPECT_EQ(Driver->FileDialogs[0].Save, C.Save);
    // Saving without a name proposes "Nowy." plus the extension, here "Nowy.csv"; opening without
    // a name proposes nothing.
    EXPECT_EQ(Driver->FileDialogs[0].FileName, C.Initial);
    EXPECT_EQ(Driver->FileDialogs[0].Filter, Filter);
    EXPECT_EQ(Driver->FileDialogs[0].DefaultExt, C.Ext);
  }
}

TEST_F(GuiSupportTest, ProgressSlotsOverTheGlobalWindow) {
  // The window is global, so one left over from elsewhere would spoil the checks that need it
  // absent.
  CloseProgressWindow();
  // Without the window nothing happens and the getters answer their defaults.
  Gui.SetProgressRange(0, 10, 1);
  Gui.SetProgressPosition(3, QStringLiteral("x"));
  Gui.SetProgressCancelled(true);
  Gui.SetProgressText(QStringLiteral("opis"));
  EXPECT_EQ(ProgressWindow(), nullptr);
  EXPECT_FALSE(Gui.GetProgressAnimated());
  // 12 is the answer while no window exists; it comes back below after ShowProgressTitle and after
  // the window is closed.
  EXPECT_EQ(Gui.GetProgressAnimationKind(), 12);
  EXPECT_FALSE(Gui.GetProgressBarVisible());
  EXPECT_FALSE(Gui.GetProgressCancelVisible());
  EXPECT_FALSE(Gui.GetProgressCancelled());

  // The first argument is the animation kind, read back below as 3. Unlike the setters, this call
  // creates the window.
  Gui.ShowProgressBar(3, QStringLiteral("Import faktur"));
  TFCOMProgress *W = ProgressWindow();
  ASSERT_NE(W, nullptr);
  EXPECT_TRUE(Gui.GetProgressBarVisible());
  EXPECT_EQ(Gui.GetProgressAnimationKind(), 3);
  // The range is set before the position, so that 50 and the step to 60 both lie inside 0..200.
  Gui.SetProgressRange(0, 200, 1);
  Gui.SetProgressPosition(50, QStringLiteral("Plik 50"));
  EXPECT_EQ(W->ProgressBar1->value(), 50);
  // Steps are relative: 10 is added to the current 50.
  Gui.StepProgress(10, QStringLiteral("Plik 60"));
  EXPECT_EQ(W->ProgressBar1->value(), 60);
  Gui.SetProgressCaption(QStringLiteral("Praca"));
  EXPECT_EQ(W->windowTitle(), QStringLiteral("Praca"));
  Gui.SetProgressCancelVisible(true);
  EXPECT_TRUE(Gui.GetProgressCancelVisible());
  Gui.SetProgressCancelled(true);
  EXPECT_TRUE(Gui.GetProgressCancelled());
  Gui.SetProgressCancelled(false);
  EXPECT_FALSE(Gui.GetProgressCancelled());
  Gui.SetProgressAnimationKind(5);
  EXPECT_EQ(Gui.GetProgressAnimationKind(), 5);
  Gui.SetProgressAnimated(false);
  EXPECT_FALSE(Gui.GetProgressAnimated());
  // Called while the window is still open. It turns the same window into one without a bar and
  // sets the animation kind of 5 back to 12.
  Gui.ShowProgressTitle(QStringLiteral("Tylko tytuł"));
  EXPECT_FALSE(Gui.GetProgressBarVisible());
  EXPECT_EQ(Gui.GetProgressAnimationKind(), 12);
  Gui.SetProgressBarVisible(true);
  EXPECT_TRUE(Gui.GetProgressBarVisible());
  Gui.CloseProgress();
  // Closing clears the global pointer, so W must not be used after this, and the getters are back
  // at their answers for no window.
  EXPECT_EQ(ProgressWindow(), nullptr);
  EXPECT_EQ(Gui.GetProgressAnimationKind(), 12);
}

TEST_F(GuiSupportTest, TimersFromTheService) {
  const std::shared_ptr<ITimerEx> Timer = Gui.CreateTimer();
  ASSERT_NE(Timer, nullptr);
  // Each call makes a new timer, so two users cannot change each other's interval or handler.
  EXPECT_NE(Gui.CreateTimer(), Timer);
  EXPECT_FALSE(Timer->GetEnabled());
  // A new timer is disabled at 1000 ms. It has to be given a handler and enabled before it ticks.
  EXPECT_EQ(Timer->GetInterval(), 1000);
  Timer->SetInterval(5);
  EXPECT_EQ(Timer->GetInterval(), 5);
  int Ticks = 0;
  QObject *Sender = nullptr;
  Timer->SetOnTimer([&](TObject *S) {
    ++Ticks;
    Sender = S;
  });
  EXPECT_TRUE(Timer->GetOnTimer());
  Timer->SetEnabled(true);
  EXPECT_TRUE(Timer->GetEnabled());
  QElapsedTimer Clock;
  Clock.start();
  // Timers need events to be processed. The loop ends at the second tick, which shows that the
  // timer repeats, or gives up after 5 seconds so that a dead timer fails the test instead of
  // hanging it.
  while (Ticks < 2 && Clock.elapsed() < 5000)
    QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  EXPECT_GE(Ticks, 2);
  // The handler receives the inner timer object as its sender, not the wrapper that CreateTimer
  // returned.
  EXPECT_EQ(Sender, static_cast<TTimerEx &>(*Timer).Timer());
  Timer->SetEnabled(false);
  EXPECT_FALSE(Timer->GetEnabled());
}

TEST_F(GuiSupportTest, WindowList) {
  TWndList List;
  int Changes = 0;
  List.OnChange = [&](TWndList *L) {
    EXPECT_EQ(L, &List);
    ++Changes;
  };
  // An empty list has no next or prior form, so both raise EListError rather than answer null.
  EXPECT_THROW(List.GetNext(nullptr), EListError);
  EXPECT_THROW(List.GetPrior(nullptr), EListError);
  QWidget A, B, C;
  EXPECT_EQ(List.AddForm(&A), 0);
  EXPECT_EQ(List.AddForm(&B), 1);
  EXPECT_EQ(List.AddForm(&C), 2);
  // A form already in the list gives -1 and raises no change event, which is why three changes
  // follow four calls.
  EXPECT_EQ(List.AddForm(&B), -1);
  EXPECT_EQ(Changes, 3);
  // The list is a ring: after the last form comes the first, and before the first the last.
  EXPECT_EQ(List.GetNext(&C), &A);
  EXPECT_EQ(List.GetPrior(&A), &C);
  EXPECT_EQ(List.GetNext(&A), &B);
  EXPECT_EQ(List.GetPrior(&C), &B);
  EXPECT_EQ(List.GetCurrIndex(&C), 2);
  // Positions run from 0 to 2 here, so 3 is the first one out of range.
  EXPECT_THROW(List.GetAt(3), EListError);
  List.DeleteForm(&B);
  // Deleting a form that is no longer listed is harmless and silent: the change count goes up by
  // one for both calls together.
  List.DeleteForm(&B);
  EXPECT_EQ(Changes, 4);
  EXPECT_EQ(List.GetNext(&A), &C);

  // UpdateList: the current form joins when its tag matches; forms gone are dropped.
  TWndList Tracked;
  QWidget Main, Doc;
  // The tag is a dynamic property found by its name, so the spelling "Tag" matters.
  Doc.setProperty("Tag", 5);
  // The main form gets the matching tag too, so that if it is left out, that is because it is the
  // main form and not because of its tag.
  Main.setProperty("Tag", 5);
  SetMainForm(&Main);
  for (QWidget *Shown : {&Main, &Doc}) {
    // UpdateList looks at the active form, so each one is shown and activated, and the events
    // processed, before the call.
    Shown->show();
    QApplication::setActiveWindow(Shown);
    QApplication::processEvents();
    Tracked.UpdateList(5);
  }
  EXPECT_EQ(Tracked.Count(), 1); // the main form is skipped
  // Null is accepted here and answers 0, the place of Doc, which is the active form at this
  // moment.
  EXPECT_EQ(Tracked.GetCurrIndex(nullptr), 0);
  // Doc's tag is 5, so nothing joins on 6. A form already listed is not removed because its tag
  // differs.
  Tracked.UpdateList(6);
  EXPECT_EQ(Tracked.Count(), 1);
  {
    auto *Gone = new QWidget;
    Gone->setProperty("Tag", 5);
    Gone->show();
    QApplication::setActiveWindow(Gone);
    QApplication::processEvents();
    Tracked.UpdateList(5);
    EXPECT_EQ(Tracked.Count(), 2);
    // Deleted while still listed. The entry stays behind until a later UpdateList drops it, and
    // the count of 2 below still includes it.
    delete Gone;
  }
  // On the main form nothing happens; on another form the gone one is dropped.
  QApplication::setActiveWindow(&Main);
  QApplication::processEvents();
  // With the main form active the call returns without tidying up, so the dead entry survives this
  // one.
  Tracked.UpdateList(5);
  EXPECT_EQ(Tracked.Count(), 2);
  QApplication::setActiveWindow(&Doc);
  QApplication::processEvents();
  // Doc is listed already, so it is not added again; the call drops the dead entry and leaves Doc
  // alone in the list.
  Tracked.UpdateList(5);
  EXPECT_EQ(Tracked.Count(), 1);
  EXPECT_EQ(Tracked.GetAt(0), &Doc);
  // Main is a local widget, and the global pointer to it must be cleared before it is destroyed.
  SetMainForm(nullptr);
}

TEST_F(GuiSupportTest, DockHost) {
  QWidget Owner;
  auto *Panel = new QWidget;
  // Hidden explicitly, so that the visibility check further down shows that the host makes its
  // panel visible again.
  Panel->hide();
  // An empty title is replaced by the default "Pulpit ...". The host takes the panel over, moving
  // it into its client area, and is itself a child of Owner.
  TFDockPersist *Host = CreateDockHost(Panel, QString(), alClient, &Owner);
  EXPECT_EQ(Host->parent(), &Owner);
  EXPECT_EQ(Host->windowTitle(), QStringLiteral("Pulpit ..."));
  EXPECT_FALSE(Host->isVisible());
  EXPECT_FALSE(Host->isFloating());
  EXPECT_FALSE(Host->features() & QDockWidget::DockWidgetFloatable);
  EXPECT_TRUE(Host->features() & QDockWidget::DockWidgetClosable);
  EXPECT_EQ(Host->allowedAreas(), Qt::LeftDockWidgetArea);
  EXPECT_EQ(Host->font().family(), QStringLiteral("Tahoma"));
  EXPECT_EQ(Panel->parentWidget(), Host->Client());
  // isVisibleTo is asked because the host is not shown yet, so isVisible would be false whatever
  // the panel's own state.
  EXPECT_TRUE(Panel->isVisibleTo(Host));
  Host->show();
  Host->resize(300, 400);
  QApplication::processEvents();
  // The panel follows the host's size: after the resize it fills the client area completely.
  EXPECT_EQ(Panel->geometry(), Host->Client()->rect());
  // Without a panel the host is still made, with an empty client area, and a given title is used
  // as it is.
  TFDockPersist *Named = CreateDockHost(nullptr, QStringLiteral("Raporty"), alTop, &Owner);
  EXPECT_EQ(Named->windowTitle(), QStringLiteral("Raporty"));
  EXPECT_TRUE(Named->Client()->children().isEmpty());
}

TEST_F(GuiSupportTest, FindsFormsThenDataModules) {
  QWidget Form;
  Form.setObjectName(QStringLiteral("fmKlienci"));
  auto *Module = new TDataModule;
  Module->setObjectName(QStringLiteral("dmKlienci"));
  // The application object becomes the module's parent and would keep it until the program ends.
  // The unique_ptr frees it with the test, and a QObject takes itself off its parent's list when
  // deleted, so it is not freed twice.
  Module->setParent(QCoreApplication::instance());
  const std::unique_ptr<TDataModule> FreeModule(Module);
  auto *Twin = new TDataModule;
  // Equal to the form's name apart from case, so the lookup has two candidates. The form has to
  // win over the module.
  Twin->setObjectName(QStringLiteral("FMKLIENCI"));
  Twin->setParent(QCoreApplication::instance());
  const std::unique_ptr<TDataModule> FreeTwin(Twin);
  // Names are compared without regard to case, and an unknown name answers null.
  EXPECT_EQ(Gui.FindFormOrDataModule(QStringLiteral("FmKlienci")), &Form);
  EXPECT_EQ(Gui.FindFormOrDataModule(QStringLiteral("DMKLIENCI")), Module);
  EXPECT_EQ(Gui.FindFormOrDataModule(QStringLiteral("brak")), nullptr);
}

TEST_F(GuiSupportTest, SmallSlots) {
  {
    // Without a connection the translation editor names what is missing and answers False.
    TDriverScope Driver;
    // Both global services are taken away for this block only; without a connection the editor
    // must stop at a message and open no form.
    TServiceScope<IConnectSupport> NoConnection{ConnectSupport, nullptr};
    TServiceScope<IGuiSupport> NoServices{GuiSupport, nullptr};
    EXPECT_FALSE(Gui.EditTranslation(QStringLiteral("New"), QStringLiteral("tekst")));
    ASSERT_EQ(Driver->Boxes.size(), 1u);
    EXPECT_EQ(Driver->Boxes[0].Text, u"The translation dictionary needs a database connection: none is open"_qs);
    EXPECT_EQ(Driver->Forms, 0);
  }
  EXPECT_EQ(Gui.GetApplication(), QCoreApplication::instance());
  // The defaults are built from the program's file name without its extension, so the expected
  // values are worked out the same way and not written as literals.
  const QString Exe = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
  EXPECT_EQ(Gui.GetDefaultRegistryKey(), QStringLiteral("Software\\") + Exe);
  EXPECT_EQ(Gui.GetDefaultIniName(), Exe + QStringLiteral(".ini"));
  // A start value that neither expected result matches, so a call that leaves P unwritten is
  // noticed.
  QPoint P(-1, -1);
  QWidget Form;
  Form.move(100, 50);
  Form.show();
  QApplication::setActiveWindow(&Form);
  Form.setFocus();
  QApplication::processEvents();
  ASSERT_EQ(Gui.GetActiveControl(), &Form);
  // The point is relative to the control with the focus and is turned into screen coordinates.
  Gui.ActiveControlToScreen(QPoint(3, 4), P);
  EXPECT_EQ(P, Form.mapToGlobal(QPoint(3, 4)));
  Form.hide();
  Form.clearFocus();
  QApplication::processEvents();
  // Whether the focus is really gone after hiding the form depends on the platform, so the check
  // is made only when it is. Without a control the point comes back unchanged as (3, 4).
  if (!Gui.GetActiveControl()) {
    Gui.ActiveControlToScreen(QPoint(3, 4), P);
    EXPECT_EQ(P, QPoint(3, 4));
  }
  // The SQL monitor is made once, without owner, and the slot answers False.
  EXPECT_FALSE(Gui.ShowSQLMonitor(nullptr));
  TEShowSQLMonitor *Monitor = Gui.SQLMonitor();
  ASSERT_NE(Monitor, nullptr);
  EXPECT_EQ(Monitor->parent(), nullptr);
  EXPECT_TRUE(Monitor->isWindow());
  EXPECT_FALSE(Gui.ShowSQLMonitor(nullptr));
  // The same window as before: a repeated call reuses the monitor. It has no parent, so no other
  // window's destruction takes it along.
  EXPECT_EQ(Gui.SQLMonitor(), Monitor);
}

TEST_F(GuiSupportTest, ApplicationSupport) {
  TApplicationSupport_ Support;
  // These are program-wide globals that the test overwrites, so their values are kept here and put
  // back before the remaining checks.
  const TQuistraVersionInfo Saved = ProgramVersion;
  const QString SavedCompany = CompanyName;
  const QString SavedFormat = PrintSignatureFormat;
  ProgramVersion.ProductName = QStringLiteral("Kelmo Analizy");
  ProgramVersion.FileVersion = QStringLiteral("1.2.0");
  ProgramVersion.FileDate = EncodeDateTime(2025, 11, 7, 9, 3, 0, 0);
  CompanyName = QStringLiteral("Firma Sp. z o.o.");
  // The five places take the product, a second text that is empty here, the company, the version
  // and the time. The empty one leaves the double blank before "firmy".
  PrintSignatureFormat = QStringLiteral(" (Quistra) Wydrukowano programem %s %s firmy %s (wer.%s) %s");
  const TFixedClock Clock(EncodeDateTime(2026, 3, 2, 14, 5, 0, 0));
  // The version part joins the file version, the file date and the name passed in: 7 November
  // 2025, 09:03 becomes "251107-0903". With false the time at the end is left out, and the fixed
  // clock plays no part.
  EXPECT_EQ(Support.GetPrintSignature(false, QStringLiteral("A4")),
            QStringLiteral(" (Quistra) Wydrukowano programem Kelmo Analizy  firmy Firma Sp. z o.o. "
                           "(wer.1.2.0-251107-0903-A4) "));
  // With true the current time is added at the end. An empty name still leaves its hyphen after
  // "0903".
  EXPECT_EQ(Support.GetPrintSignature(true, QString()),
            QStringLiteral(" (Quistra) Wydrukowano programem Kelmo Analizy  firmy Firma Sp. z o.o. "
                           "(wer.1.2.0-251107-0903-)    2026-03-02 14:05"));
  ProgramVersion = Saved;
  CompanyName = SavedCompany;
  PrintSignatureFormat = SavedFormat;

  EXPECT_EQ(Support.GetReportAddress(), QString());
  // With no address configured the base class sends nothing and answers 0.
  EXPECT_EQ(Support.SendReport(QStringLiteral("t"), QStringLiteral("x")), 0);
  EXPECT_EQ(Support.GetHostText(0), GetLocalIPAddress());
  EXPECT_EQ(Support.GetHostText(1), GetLocalHostName());
  EXPECT_EQ(Support.GetHostText(2), GetLocalHostText());
  // An index outside 0..2 gives a null string, which is stricter than an empty one.
  EXPECT_TRUE(Support.GetHostText(3).isNull());
  // The title is not kept in this object but is the application's global one, which the fixture
  // clears afterwards.
  Support.SetTitle(QStringLiteral("Nowy tytuł"));
  EXPECT_EQ(Support.GetTitle(), QStringLiteral("Nowy tytuł"));
  EXPECT_EQ(ApplicationTitle(), QStringLiteral("Nowy tytuł"));
  EXPECT_EQ(Support.GetExeName(), QCoreApplication::applicationFilePath());
  const QSize Screen = QGuiApplication::primaryScreen()->geometry().size();
  EXPECT_EQ(Support.GetScreenWidth(), Screen.width());
  EXPECT_EQ(Support.GetScreenHeight(), Screen.height());
  EXPECT_EQ(Support.GetApplication(), QCoreApplication::instance());
}

TEST_F(GuiSupportTest, StartupEntryStoresBothServices) {
  // FormUtilsInitialization replaces both global services. The two scopes put the earlier ones
  // back when the test ends.
  const TServiceScope<IGuiSupport> KeepGui(GuiSupport, nullptr);
  const TServiceScope<IApplicationSupport> KeepSupport(ApplicationSupport, std::make_shared<TApplicationSupportClass>());
  const TQuistraVersionInfo Saved = ProgramVersion;
  ProgramVersion.ProductName = QStringLiteral("Kelmo Analizy");
  ProgramVersion.CompanyName = QStringLiteral("Firma");
  ProgramVersion.InternalName = QStringLiteral("kelmo");
  ProgramVersion.FileDate = EncodeDateTime(2025, 11, 7, 9, 3, 0, 0);
  // Reads ProgramVersion while it runs, so the fields must be filled in before. The title, the
  // company and the description are taken from them.
  FormUtilsInitialization();
  // The concrete types are checked, since a service merely being present would not show that this
  // entry installed it.
  EXPECT_NE(dynamic_cast<TDefaultDBScreenApplication *>(GuiSupport.get()), nullptr);
  EXPECT_NE(dynamic_cast<TApplicationSupport_ *>(ApplicationSupport.get()), nullptr);
  EXPECT_NE(WndList(), nullptr);
  EXPECT_EQ(ApplicationTitle(), QStringLiteral("Kelmo Analizy"));
  EXPECT_EQ(CompanyName, QStringLiteral("Firma"));
  // Put together from the internal name, a fixed text and the file date in the program's own date
  // format.
  EXPECT_EQ(ProgramDescription,
            QStringLiteral("kelmo wersja z dnia: ") + DateTimeToStr(EncodeDateTime(2025, 11, 7, 9, 3, 0, 0)));
  // Undoes the start: the services object and the window list are both gone, so code running after
  // it must not rely on them.
  FormUtilsFinalization();
  EXPECT_EQ(GuiSupport, nullptr);
  EXPECT_EQ(WndList(), nullptr);
  ProgramVersion = Saved;

  // The start-up units are a global list. Emptying the slot first keeps entries registered earlier
  // out of the names collected below.
  ClearStartupSlot(QStringLiteral("UIServices"));
  InstallUIServicesStartupUnits();
  QStringList Names;
  for (const TStartupUnit &U : StartupUnits())
    if (U.Name == QLatin1String("UIServices"))
      for (const TStartupEntry &E : U.Entries)
        Names << E.Name;
  // The order counts as well as the names, because the lists are compared place by place. A new
  // unit in this slot has to be added here at its own place.
  EXPECT_EQ(Names, (QStringList{QStringLiteral("JFormUtils"), QStringLiteral("F_ProgressWizard"),
                                QStringLiteral("FolderHistory"), QStringLiteral("JProfile"),
                                QStringLiteral("FR_Filters"), QStringLiteral("JColor"),
                                QStringLiteral("E_Upodobania"), QStringLiteral("JfrxClass"),
                                QStringLiteral("JDBReportModule"),
                                QStringLiteral("JDBFormUtils")}));
  // Leaves the slot empty, so the entries do not stay registered for tests that run later.
  ClearStartupSlot(QStringLiteral("UIServices"));
}

#include "GuiSupportTest.moc"
