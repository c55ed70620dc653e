/*
 * Shows the window of a running process and, at its end, a modal result view in the same window.
 * Start empties the log and shows the window; the Add and step calls then append lines to StepList
 * and move the bars. Stop simply ends the run, while each finish call goes through ShowResult,
 * which rearranges the window, runs it modally, then puts the progress state back and calls Stop.
 * Every list line carries an integer marker, which DrawStep turns into a symbol. Cancelling is
 * only a flag, FCancelled, that the working code has to poll. The picture and the animation share
 * the top panel, and switching one on switches the other off.
 */
#include "framework/ui/F_ProgressWizard.h"

#include "framework/controls/E_EditValues.h"
#include "framework/controls/E_OkCancelDlg.h"
#include "framework/controls/JGUITools.h"
#include "framework/core/JClasses.h"
#include "framework/core/JStartup.h"
#include "framework/core/JSysUtils.h"
#include "framework/ui/JFormUtils.h"
#include "platform/rtl/StringList.h"
#include "platform/gui/Button.h"
#include "platform/gui/Graphic.h"
#include "platform/gui/Label.h"
#include "platform/gui/ListBox.h"
#include "platform/gui/ModalRunner.h"
#include "platform/rtl/Exception.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QStatusBar>
#include <QStyle>
#include <QVBoxLayout>
#include <exception>

bool NoAnimation = false;

namespace {

const QString DefaultCancelledText = QStringLiteral("Proces przerwano!");
const QString DefaultWaitText = QStringLiteral("Proszę czekać...");
const QString DefaultSuccessText = QStringLiteral("Zakończono pomyślnie!");
// The item data slot that holds a line's marker; AddLines and AssignLog write it, StepMarker reads
// it.
constexpr int MarkerRole = Qt::UserRole + 1;

// Plain containers: keys a child leaves (Escape, Enter) must reach the window.
QWidget *MakePanel(QWidget *Parent, const char *Name, int Height) {
  auto *P = new QWidget(Parent);
  P->setObjectName(QLatin1String(Name));
  // A height of 0 leaves the panel free to stretch, as MainPanel needs.
  if (Height > 0)
    P->setFixedHeight(Height);
  return P;
}

TCustomLabel *MakeLabel(QWidget *Parent, const char *Name, const QString &Caption) {
  auto *L = new TCustomLabel(Parent);
  L->setObjectName(QLatin1String(Name));
  L->SetAutoSize(false);
  L->SetTransparent(true);
  L->SetCaption(Caption);
  return L;
}

// A progress panel: its text above its bar.
QWidget *MakeProgressPanel(QWidget *Parent, const char *Name, TCustomLabel *&Label, QProgressBar *&Bar) {
  QWidget *P = MakePanel(Parent, Name, 56);
  auto *Layout = new QVBoxLayout(P);
  Layout->setContentsMargins(8, 6, 8, 8);
  Label = MakeLabel(P, "", QStringLiteral("..."));
  // The names are built from the panel's own, so "ProgressPanel" gets the children
  // "ProgressPanelText" and "ProgressPanelBar".
  Label->setObjectName(QLatin1String(Name) + QStringLiteral("Text"));
  Label->setFixedHeight(16);
  Bar = new QProgressBar(P);
  Bar->setObjectName(QLatin1String(Name) + QStringLiteral("Bar"));
  Bar->setTextVisible(false);
  Bar->setRange(0, 100);
  Bar->setValue(0);
  Layout->addWidget(Label);
  Layout->addWidget(Bar);
  return P;
}

QPixmap SystemIcon(QStyle::StandardPixmap Kind) {
  return QApplication::style()->standardIcon(Kind).pixmap(32, 32);
}

// The wizard's default picture: a clock face.
QPixmap DefaultPicture() {
  QPixmap P(32, 32);
  // A new QPixmap has undefined content, so it is cleared before the face is drawn.
  P.fill(Qt::transparent);
  QPainter Painter(&P);
  Painter.setRenderHint(QPainter::Antialiasing);
  Painter.setPen(QPen(QColor(0, 64, 128), 2));
  Painter.setBrush(Qt::white);
  Painter.drawEllipse(QRectF(2, 2, 28, 28));
  Painter.drawLine(QPointF(16, 16), QPointF(16, 7));
  Painter.drawLine(QPointF(16, 16), QPointF(23, 16));
  return P;
}

// QProgressBar ignores a value outside its range, so without the clamp an overshoot would leave
// the bar where it was. With a range of 0 to 100, 130 becomes 100 and -5 becomes 0.
void SetPositionChecked(QProgressBar *Bar, int Value) { Bar->setValue(std::clamp(Value, Bar->minimum(), Bar->maximum())); }

} // namespace

// Selection wins over the marker only while the window is not modal; in the result view the
// selected line is the user's choice, not the current step. Only exact markers match, so a
// continuation line, such as 11 under a warning's 10, falls to the default and gets no symbol.
TStepGlyph StepGlyphOf(int Marker, bool Selected, bool Modal) {
  if (Selected && !Modal)
    return TStepGlyph::Current;
  switch (Marker) {
  case int(TStepMarker::Done):
    return TStepGlyph::Done;
  case int(TStepMarker::Warning):
    return TStepGlyph::Warning;
  case int(TStepMarker::Error):
    return TStepGlyph::Error;
  default:
    return TStepGlyph::None;
  }
}

void PaintStepGlyph(QPainter &Painter, TStepGlyph Glyph, QPoint Origin, int Height, const QColor &Color) {
  if (Glyph == TStepGlyph::None)
    return;
  const QRectF Box(Origin, QSizeF(Height, Height));
  // The shapes are given on a grid of 16 by 16 units and scaled to Height. At height 12 a unit is
  // 0.75 pixel, so At(8, 8) lies 6 pixels right of and below Origin, and the pen is 1.5 wide; at
  // height 16 it is 2 wide.
  const qreal U = Height / 16.0;
  const auto At = [&](qreal X, qreal Y) { return QPointF(Box.left() + X * U, Box.top() + Y * U); };
  // Saved so that the antialiasing, pen and brush set here do not leak into the caller's text
  // drawing.
  Painter.save();
  Painter.setRenderHint(QPainter::Antialiasing);
  QPen Pen(Color, std::max<qreal>(1.5, 2 * U), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  switch (Glyph) {
  case TStepGlyph::Current: { // a triangle pointing at the line
    QPainterPath Path;
    Path.moveTo(At(5, 3));
    Path.lineTo(At(11, 8));
    Path.lineTo(At(5, 13));
    Path.closeSubpath();
    Painter.fillPath(Path, Color);
    break;
  }
  case TStepGlyph::Done: // a check mark
    Painter.setPen(Pen);
    Painter.drawPolyline(QPolygonF({At(3, 8), At(6.5, 12), At(13, 4)}));
    break;
  case TStepGlyph::Warning: // an exclamation mark
    Painter.setPen(Pen);
    Painter.drawLine(At(8, 2.5), At(8, 10));
    // The brush fills the dot; the pen alone would draw just its outline.
    Painter.setBrush(Color);
    Painter.drawEllipse(At(8, 13.2), 1.1 * U, 1.1 * U);
    break;
  case TStepGlyph::Error: // a cross
    Painter.setPen(Pen);
    Painter.drawLine(At(3.5, 3.5), At(12.5, 12.5));
    Painter.drawLine(At(12.5, 3.5), At(3.5, 12.5));
    break;
  case TStepGlyph::None:
    break;
  }
  Painter.restore();
}

TFProgressWizard::TFProgressWizard(QWidget *AOwner) : TPersistFormControl(AOwner) {
  setObjectName(QStringLiteral("FProgressWizard"));
  setWindowTitle(ApplicationSupport ? ApplicationSupport->GetTitle() : QApplication::applicationName());
  UseDialogFont(this, QStringLiteral("MS Sans Serif"));
  // Qualified because this class has its own SetPosition(int), which moves the progress bar and
  // hides the form's method.
  TForm::SetPosition(poScreenCenter);
  // Showing the window during a process must not take the focus from the window the user is
  // working in.
  setAttribute(Qt::WA_ShowWithoutActivating);
  resize(746, 493);

  auto *Layout = new QVBoxLayout(this);
  Layout->setContentsMargins(0, 0, 0, 0);
  Layout->setSpacing(0);

  TopPanel = MakePanel(this, "TopPanel", 65);
  // TopPanel is a plain QWidget, so its resizes are caught by eventFilter, which fits the title to
  // the new width.
  TopPanel->installEventFilter(this);
  LTitle = MakeLabel(TopPanel, "LTitle", QStringLiteral("Proszę czekać"));
  LTitle->SetLayout(tlCenter);
  QFont TitleFont = LTitle->font();
  TitleFont.setBold(true);
  LTitle->setFont(TitleFont);
  Image = new QLabel(TopPanel);
  Image->setObjectName(QStringLiteral("Image"));
  // The picture is centred in the 65 pixel panel: (65 - 32) / 2 gives a top of 16.
  Image->setGeometry(8, (65 - 32) / 2, 32, 32);
  Image->setScaledContents(true);
  Animate = new TJAnimate(TopPanel);
  Animate->setObjectName(QStringLiteral("Animate"));
  Animate->SetAutoSize(false);
  // The width of 161 also counts in LayoutTitle, which reserves it when no animation is open.
  Animate->setGeometry(0, 0, 161, 65);

  MainPanel = MakePanel(this, "MainPanel", 0);
  auto *MainLayout = new QVBoxLayout(MainPanel);
  MainLayout->setContentsMargins(8, 8, 8, 8);
  StepList = new TListBox(MainPanel);
  StepList->setObjectName(QStringLiteral("StepList"));
  StepList->SetItemHeight(18);
  StepList->OnDrawItem = [this](TListBox &, QPainter &Painter, int Index, const QRect &Rect, bool Selected) {
    DrawStep(Painter, Index, Rect, Selected);
  };
  MainLayout->addWidget(StepList);

  BottomBox = MakePanel(this, "BottomBox", 28);
  auto *BottomLayout = new QHBoxLayout(BottomBox);
  BottomLayout->setContentsMargins(8, 2, 8, 2);
  BottomLayout->addStretch();
  btnCancel = new TButton(QStringLiteral("&Przerwij"), BottomBox);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  btnOk = new TButton(QStringLiteral("OK"), BottomBox);
  btnOk->setObjectName(QStringLiteral("btnOk"));
  btnOk->SetModalResult(mrOk);
  btnOk->setDefault(true);
  // Both take the same place: only one shows at a time.
  BottomLayout->addWidget(btnCancel);
  BottomLayout->addWidget(btnOk);
  btnCancel->hide();
  btnOk->hide();
  // The click only raises the flag and interrupts nothing. It arrives when events are processed,
  // for example inside AddLines.
  connect(btnCancel, &QPushButton::clicked, this, [this] { FCancelled = true; });

  ProgressPanel = MakeProgressPanel(this, "ProgressPanel", LProgress, ProgressBar);
  SubProgressPanel = MakeProgressPanel(this, "SubProgressPanel", LSubProgress, SubProgressBar);
  SubProgressPanel->hide();
  StatusBar = new QStatusBar(this);
  StatusBar->setObjectName(QStringLiteral("StatusBar"));
  StatusBar->setSizeGripEnabled(false);

  Layout->addWidget(TopPanel);
  Layout->addWidget(MainPanel, 1);
  Layout->addWidget(BottomBox);
  Layout->addWidget(ProgressPanel);
  Layout->addWidget(SubProgressPanel);
  Layout->addWidget(StatusBar);

  SaveAction = new QAction(QStringLiteral("Zachowaj zawartość do pliku"), this);
  SaveAction->setObjectName(QStringLiteral("SaveAction"));
  SaveAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
  connect(SaveAction, &QAction::triggered, this, [this] { SaveLogToFile(); });
  CloseAction = new QAction(QStringLiteral("&Zamknij"), this);
  CloseAction->setObjectName(QStringLiteral("CloseAction"));
  // In the result view the modal loop has to end with a result; mrCancel makes ShowResult return
  // false. Outside a modal loop the window is just closed.
  connect(CloseAction, &QAction::triggered, this, [this] {
    if (InModalLoop())
      SetModalResult(mrCancel);
    else
      close();
  });

  FInfoIcon = SystemIcon(QStyle::SP_MessageBoxInformation);
  FErrorIcon = SystemIcon(QStyle::SP_MessageBoxCritical);
  FWarningIcon = SystemIcon(QStyle::SP_MessageBoxWarning);
  // The list holds this one picture, so 0 is the only index SetImageFromIcons accepts.
  FTrayIcons.push_back(DefaultPicture());
  Image->setPixmap(FTrayIcons.front());

  // The kind is set before ApplyPictureAndAnimation, because the title layout there may read the
  // frame width of the open animation.
  if (!NoAnimation)
    SetAnimateKind(Animate, FAnimationKind);
  SetListActive(false);
  ApplyPictureAndAnimation();
}

TFProgressWizard::~TFProgressWizard() {
  // The hosted control is the caller's: it must outlive this window.
  if (FHostedControl) {
    // Qt deletes child widgets with their parent, so the control is detached first. FHostedControl
    // is a QPointer and reads as null if the caller has already deleted the control.
    FHostedControl->hide();
    FHostedControl->setParent(nullptr);
  }
}

bool TFProgressWizard::eventFilter(QObject *Watched, QEvent *Event) {
  // Only the layout is updated here; the event still goes on to the base class and the panel.
  if (Watched == TopPanel && Event->type() == QEvent::Resize)
    LayoutTitle();
  return TPersistFormControl::eventFilter(Watched, Event);
}

void TFProgressWizard::keyPressEvent(QKeyEvent *Event) {
  // SaveAction belongs to the window only while ShowResult runs, so Ctrl+S does nothing here
  // during progress. The modifiers must be Control alone; Ctrl+Shift+S goes to the base class.
  if (actions().contains(SaveAction) && Event->key() == Qt::Key_S && Event->modifiers() == Qt::ControlModifier) {
    SaveAction->trigger();
    return;
  }
  TPersistFormControl::keyPressEvent(Event);
}

// Places the title to the right of whatever occupies the panel. With the 32 pixel picture, 40
// pixels are reserved and the title starts at 52; in a panel 746 wide it gets 746 - 4 - 52 = 690.
// With neither picture nor animation it starts at 12. On a very narrow panel the width stops at 0.
void TFProgressWizard::LayoutTitle() {
  int Reserved = 0;
  if (FImageVisible)
    Reserved = Image->width() + 8;
  else if (!Animate->isHidden())
    Reserved = Animate->IsOpen() ? Animate->FrameSize().width() : Animate->width();
  const int Left = Reserved + 12;
  LTitle->setGeometry(Left, 0, std::max(0, TopPanel->width() - 4 - Left), TopPanel->height());
}

void TFProgressWizard::Refresh() {
  if (!InModalLoop() && !NoAnimation && FAnimationVisible)
    Animate->SetActive(true);
  update();
  // repaint draws at once, while update only queues a paint event that would wait until the
  // working code lets events through.
  StepList->viewport()->repaint();
  if (isVisible())
    raise();
}

// The list is disabled during progress so that the user cannot move the selection, which marks the
// current step. For the result view it is enabled and framed, and the selection is dropped so that
// no line starts out chosen.
void TFProgressWizard::SetListActive(bool Active) {
  StepList->setEnabled(Active);
  StepList->setFrameShape(Active ? QFrame::Box : QFrame::NoFrame);
  StepList->setLineWidth(1);
  if (Active)
    StepList->setCurrentRow(-1);
}

// isHidden tells whether the panel itself was hidden; isVisible would also be false whenever the
// whole window is not shown, as when Start sets up the panels before show.
bool TFProgressWizard::GetProgressVisible() { return !ProgressPanel->isHidden(); }

void TFProgressWizard::SetProgressVisible(bool Value) {
  ProgressPanel->setVisible(Value);
  Refresh();
}

int TFProgressWizard::GetMax() { return ProgressBar->maximum(); }
int TFProgressWizard::GetPosition() { return ProgressBar->value(); }

// The maximum is kept at or above the minimum, which the clamp in SetPositionChecked relies on. Qt
// resets the bar when the new maximum is below its current value, so set the maximum before the
// position.
void TFProgressWizard::SetMax(int Value) { ProgressBar->setMaximum(std::max(Value, ProgressBar->minimum())); }

void TFProgressWizard::SetPosition(int Value) {
  SetPositionChecked(ProgressBar, Value);
  Refresh();
}

bool TFProgressWizard::GetSubProgressVisible() { return !SubProgressPanel->isHidden(); }

void TFProgressWizard::SetSubProgressVisible(bool Value) {
  if (Value != GetSubProgressVisible())
    SubProgressPanel->setVisible(Value);
}

int TFProgressWizard::GetSubMax() { return SubProgressBar->maximum(); }
int TFProgressWizard::GetSubPosition() { return SubProgressBar->value(); }

void TFProgressWizard::SetSubMax(int Value) {
  if (Value != SubProgressBar->maximum())
    SubProgressBar->setMaximum(std::max(Value, SubProgressBar->minimum()));
}

// An unchanged value is skipped and, unlike in SetPosition, no Refresh follows; SubStepBy does
// refresh.
void TFProgressWizard::SetSubPosition(int Value) {
  if (Value != SubProgressBar->value())
    SetPositionChecked(SubProgressBar, Value);
}

void TFProgressWizard::GetTitle(QString &Text) { Text = LTitle->Caption(); }

void TFProgressWizard::SetTitle(const QString &Text) {
  LTitle->SetCaption(Text);
  Refresh();
}

void TFProgressWizard::GetProgressText(QString &Text) { Text = LProgress->Caption(); }

void TFProgressWizard::SetProgressText(const QString &Text) {
  LProgress->SetCaption(Text);
  Refresh();
}

void TFProgressWizard::GetSubProgressText(QString &Text) { Text = LSubProgress->Caption(); }

void TFProgressWizard::SetSubProgressText(const QString &Text) {
  if (Text != LSubProgress->Caption())
    LSubProgress->SetCaption(Text);
}

bool TFProgressWizard::GetCancelVisible() { return !btnCancel->isHidden(); }

// The whole bottom row follows the cancel button, so during progress btnOk is never seen even
// though it is marked visible; ShowResult shows the row again.
void TFProgressWizard::SetCancelVisible(bool Value) {
  btnCancel->setVisible(Value);
  btnOk->setVisible(!Value);
  BottomBox->setVisible(Value);
}

// The control takes the place of the step list in MainPanel but stays the caller's property. A
// previous control is hidden and detached, not deleted.
void TFProgressWizard::SetHostedControl(QWidget *Control) {
  if (Control == FHostedControl)
    return;
  if (FHostedControl) {
    FHostedControl->hide();
    FHostedControl->setParent(nullptr);
  }
  FHostedControl = Control;
  if (Control) {
    StepList->hide();
    Control->setParent(MainPanel);
    MainPanel->layout()->addWidget(Control);
    // setParent hides a widget, so it has to be shown again explicitly.
    Control->show();
  } else {
    StepList->show();
  }
}

// Clears what the previous run left in the log, the error list and the cancel flag before the
// first step is added, since adding a step processes events and may already bring a cancel click.
// An empty FirstStep adds no line. The values and maxima of both bars are not touched here, so
// they carry over until the caller sets them.
void TFProgressWizard::Start(bool ShowProgress, bool ShowCancel, const QString &Title, const QString &FirstStep) {
  FErrors.clear();
  StepList->clear();
  setWindowTitle(GetWaitText());
  FCancelled = false;
  SetProgressVisible(ShowProgress);
  SetCancelVisible(ShowCancel);
  SetTitle(Title);
  AddStep(FirstStep);
  LayoutTitle();
  if (!NoAnimation && FAnimationVisible)
    Animate->SetActive(true);
  show();
}

void TFProgressWizard::StartWithControl(bool ShowProgress, bool ShowCancel, const QString &Title,
                                        const QString &FirstStep, QWidget *Control) {
  // The control is put in place first, so the window appears with it already inside.
  SetHostedControl(Control);
  Start(ShowProgress, ShowCancel, Title, FirstStep);
}

// Hands the hosted control back and hides the window. The step lines and FErrors stay, so ShowLog
// and ShowErrors still work until the next Start. The result is always true.
bool TFProgressWizard::Stop() {
  SetHostedControl(nullptr);
  Animate->SetActive(false);
  hide();
  setWindowTitle(QString());
  return true;
}

// There is no marker for plain information, so the text is logged with the warning marker; the
// picture is what tells the two endings apart.
bool TFProgressWizard::FinishWithInfo(const QString &Text) {
  if (!Text.isEmpty())
    AddWarning(Text);
  return ShowResult(TFinishKind::Information);
}

bool TFProgressWizard::FinishWithError(const QString &Text) {
  if (!Text.isEmpty())
    AddError(Text);
  return ShowResult(TFinishKind::Error);
}

bool TFProgressWizard::FinishWithWarning(const QString &Text) {
  if (!Text.isEmpty())
    AddWarning(Text);
  return ShowResult(TFinishKind::Warning);
}

// Turns the window into the result view, runs it modally and returns true only when it ends with
// mrOk. The window title depends on FCancelled, not on Kind, so a cancelled run keeps its
// cancelled text even with an error picture. TFinishKind::None leaves the current picture as it
// is.
bool TFProgressWizard::ShowResult(TFinishKind Kind) {
  setWindowTitle(FCancelled ? GetCancelledText() : GetSuccessText());
  // Both states must be read before the lines below hide the button and the panel, because the
  // restore step puts back exactly these values.
  const bool CancelWasVisible = GetCancelVisible();
  const bool ProgressWasVisible = GetProgressVisible();

  btnOk->show();
  hide();
  btnCancel->hide();
  SetListActive(true);
  ProgressPanel->hide();
  SubProgressPanel->hide();
  Animate->SetActive(false);
  Animate->hide();
  LayoutTitle();
  // On the window the action enables Ctrl+S; on the list both actions form the context menu.
  addAction(SaveAction);
  StepList->addAction(SaveAction);
  StepList->addAction(CloseAction);
  StepList->setContextMenuPolicy(Qt::ActionsContextMenu);
  BottomBox->show();
  switch (Kind) {
  case TFinishKind::Information:
    ShowPicture(FInfoIcon);
    break;
  case TFinishKind::Error:
    ShowPicture(FErrorIcon);
    break;
  case TFinishKind::Warning:
    ShowPicture(FWarningIcon);
    break;
  case TFinishKind::None:
    break;
  }
  btnOk->setFocus();

  // Whatever the modal loop does, the window goes back to its progress state and closes.
  struct TRestore {
    TFProgressWizard *W;
    bool CancelWasVisible, ProgressWasVisible;
    ~TRestore() {
      // The bottom row again follows the cancel button, as in SetCancelVisible.
      W->BottomBox->setVisible(CancelWasVisible);
      W->Image->setVisible(W->FImageVisible);
      W->removeAction(W->SaveAction);
      W->StepList->removeAction(W->SaveAction);
      W->StepList->removeAction(W->CloseAction);
      W->StepList->setContextMenuPolicy(Qt::DefaultContextMenu);
      if (!NoAnimation)
        W->Animate->setVisible(W->FAnimationVisible);
      W->SetListActive(false);
      W->btnOk->hide();
      W->btnCancel->setVisible(CancelWasVisible);
      W->ProgressPanel->setVisible(ProgressWasVisible);
      // Stop comes last: it hides the window and releases the hosted control after the child
      // widgets are back in their progress state.
      W->Stop();
    }
  } Restore{this, CancelWasVisible, ProgressWasVisible};
  // The comparison is finished before Restore is destroyed, so the result view stays intact
  // throughout the modal loop. The destructor also runs when an exception leaves ShowModalForm.
  return ShowModalForm(*this) == mrOk;
}

// Goes through SetImageVisible so that the flags change too: FAnimationVisible turns false and
// stays so after the result view closes, until the animation is switched on again. The extra show
// covers the case where the flag was already set and SetImageVisible returns early.
void TFProgressWizard::ShowPicture(const QPixmap &Picture) {
  Image->setPixmap(Picture);
  SetImageVisible(true);
  Image->show();
}

// The answer overwrites FCancelled in both directions, so answering no also withdraws an earlier
// click on the cancel button.
bool TFProgressWizard::AskCancel(const QString &Text) {
  const QString Question = Text.isEmpty() ? QStringLiteral("Czy przerwać proces?") : Text;
  if (GuiSupport)
    FCancelled = GuiSupport->Confirm(Question, true);
  else // Yes/No with a question mark, Yes the default.
    FCancelled = ShowModalBox(MessageBoxOf(QApplication::applicationName(), Question, 0x24)) == 6;
  return FCancelled;
}

// Splits the text into lines and gives the first the plain marker and the rest marker + 1: a
// two-line error is stored as 20 and 21. Empty text adds nothing and processes no events.
void TFProgressWizard::AddLines(const QString &Text, TStepMarker Marker) {
  if (Text.isEmpty())
    return;
  TStringList Lines;
  Lines.SetText(Text);
  for (int I = 0; I < Lines.Count(); ++I) {
    auto *Item = new QListWidgetItem(Lines.Strings(I));
    Item->setData(MarkerRole, int(Marker) + (I > 0 ? 1 : 0));
    StepList->addItem(Item);
  }
  // Lets waiting clicks and paints through while the caller is busy. Handlers may run here and
  // change the wizard, so the row count is read only afterwards.
  QApplication::processEvents();
  // The selected line is the one drawn as current, so moving the selection to the end lets the
  // earlier lines show their own symbols.
  StepList->setCurrentRow(StepList->count() - 1);
  StepList->viewport()->repaint();
}

void TFProgressWizard::AddStepResetPosition(const QString &Text) {
  AddStep(Text);
  SetPosition(0);
}

void TFProgressWizard::AddError(const QString &Text) {
  if (Text.isEmpty())
    return;
  AddLines(Text, TStepMarker::Error);
  // The error list keeps the text as one entry, even when the step list shows it as several lines.
  FErrors.append(Text);
}

// Meant to be called inside a catch block: the exception being handled is rethrown here only to
// read its message and never leaves this method. Outside a handler just Text is logged. A message
// such as "brak pliku" is added as Błąd: "brak pliku".
void TFProgressWizard::AddException(const QString &Text) {
  QString Result = Text;
  if (std::exception_ptr Current = std::current_exception()) {
    QString Message;
    try {
      std::rethrow_exception(Current);
    } catch (const Exception &E) {
      Message = E.Message();
    } catch (const std::exception &E) {
      Message = QString::fromUtf8(E.what());
    } catch (...) {
      Message = QStringLiteral("nieznany wyjątek");
    }
    Result = JoinNonEmpty(Text, QStringLiteral("Błąd: \"%1\"").arg(Message), QStringLiteral(" "));
  }
  AddError(Result);
}

// The result is clamped: from 95 of 100 a step of 10 stops at 100, and a negative Delta goes back
// no further than the minimum.
void TFProgressWizard::StepBy(int Delta) {
  SetPositionChecked(ProgressBar, ProgressBar->value() + Delta);
  Refresh();
}

void TFProgressWizard::SubStepBy(int Delta) {
  SetPositionChecked(SubProgressBar, SubProgressBar->value() + Delta);
  Refresh();
}

// An empty stored text stands for the default, so setting an empty string brings the default back.
// The two methods below work the same way.
QString TFProgressWizard::GetCancelledText() {
  return FCancelledText.isEmpty() ? DefaultCancelledText : FCancelledText;
}
QString TFProgressWizard::GetSuccessText() { return FSuccessText.isEmpty() ? DefaultSuccessText : FSuccessText; }
QString TFProgressWizard::GetWaitText() { return FWaitText.isEmpty() ? DefaultWaitText : FWaitText; }

// The kind is remembered even when NoAnimation keeps it from being loaded.
void TFProgressWizard::SetAnimationKind(uint8_t Kind) {
  FAnimationKind = Kind;
  if (!NoAnimation)
    SetAnimateKind(Animate, Kind);
  SetAnimationVisible(true);
  // SetAnimationVisible returns early when the animation is already on, but the new kind may have
  // another frame width, so the title is laid out here in any case.
  LayoutTitle();
}

// Replaces the step lines with ready ones, all marked as done; a string is not split into lines
// here. Null leaves the log alone, an empty list clears it, and FErrors is unchanged either way.
void TFProgressWizard::AssignLog(const QStringList *Strings) {
  if (!Strings)
    return;
  StepList->clear();
  for (const QString &Line : *Strings) {
    auto *Item = new QListWidgetItem(Line);
    Item->setData(MarkerRole, int(TStepMarker::Done));
    StepList->addItem(Item);
  }
}

// Brings both widgets in line with their flags. The layout comes last because it looks at whether
// Animate is hidden.
void TFProgressWizard::ApplyPictureAndAnimation() {
  Image->setVisible(FImageVisible);
  Animate->setVisible(FAnimationVisible && !NoAnimation);
  if (Animate->isHidden())
    Animate->SetActive(false);
  LayoutTitle();
}

// Switching the animation on switches the picture off, but switching it off does not bring the
// picture back, so both flags may be false. SetImageVisible mirrors this.
void TFProgressWizard::SetAnimationVisible(bool Value) {
  if (Value == FAnimationVisible)
    return;
  FAnimationVisible = Value;
  if (Value)
    FImageVisible = false;
  ApplyPictureAndAnimation();
  Refresh();
}

void TFProgressWizard::SetImageVisible(bool Value) {
  if (Value == FImageVisible)
    return;
  FImageVisible = Value;
  if (Value)
    FAnimationVisible = false;
  ApplyPictureAndAnimation();
  Refresh();
}

void TFProgressWizard::SetImageFromIcons(int Index) {
  if (Index < 0 || Index >= int(FTrayIcons.size()))
    return;
  Image->setPixmap(FTrayIcons[size_t(Index)]);
  SetImageVisible(true);
}

// Accepts a graphic drawn on a QImage or a QPixmap. Any other device, or an empty picture, leaves
// the shown image and the flags as they were. The label stretches the picture to 32 by 32.
void TFProgressWizard::SetImage(TGraphic *Graphic) {
  if (!Graphic)
    return;
  QPixmap Picture;
  QPaintDevice *Device = Graphic->PaintDevice();
  if (auto *Img = dynamic_cast<QImage *>(Device))
    Picture = QPixmap::fromImage(*Img);
  else if (auto *Pix = dynamic_cast<QPixmap *>(Device))
    Picture = *Pix;
  if (Picture.isNull())
    return;
  Image->setPixmap(Picture);
  SetImageVisible(true);
}

QStringList TFProgressWizard::StepLines() const {
  QStringList Lines;
  Lines.reserve(StepList->count());
  for (int I = 0; I < StepList->count(); ++I)
    Lines.append(StepList->item(I)->text());
  return Lines;
}

// Index must be an existing row: QListWidget::item gives null for others, and the result is used
// unchecked.
int TFProgressWizard::StepMarker(int Index) const { return StepList->item(Index)->data(MarkerRole).toInt(); }

void TFProgressWizard::ShowLog(const QString &Caption) { ShowStringsDialog(Caption, StepLines()); }

void TFProgressWizard::ShowErrors(const QString &Caption) { ShowStringsDialog(Caption, FErrors); }

// Characters are replaced one for one after the cut, so the name stays within 40: "Import A/B"
// becomes "Import A_B". An empty title gives an empty name.
QString TFProgressWizard::LogFileName() const {
  QString Name = LTitle->Caption().left(40);
  for (QChar &C : Name)
    if (C == QLatin1Char('/') || C.category() == QChar::Other_Control)
      C = QLatin1Char('_');
  return Name;
}

void TFProgressWizard::SaveLogToFile() {
  TFileDialogRequest Request{true, SaveAction->text(), QStringLiteral("Plik tekstowy (*.txt)|*.txt"),
                             QStringLiteral("*.TXT"), LogFileName()};
  if (!ShowFileDialog(Request))
    return;
  try {
    // Only the texts are written, without markers, and no line break follows the last line.
    SaveAnsiText(Request.FileName, StepLines().join(QStringLiteral("\r\n")));
  } catch (const Exception &E) {
    ShowModalBox(MessageBoxOf(QApplication::applicationName(),
                              QStringLiteral("Nie można zapisać pliku \"%1\".\n%2").arg(Request.FileName, E.Message()),
                              0x10));
  }
}

// Draws a line at one of two indents. The current line and first lines of done steps have a 16
// pixel symbol at 4 and text at 20; other lines have a 12 pixel symbol at 14 and text at 30. A
// continuation of a done step, marker 1, thus gets the deeper indent without a symbol.
void TFProgressWizard::DrawStep(QPainter &Painter, int Index, const QRect &Rect, bool Selected) {
  // Selected lines get the same background as the others; only the symbol and the bold font set
  // the current one apart.
  Painter.fillRect(Rect, StepList->palette().color(QPalette::Base));
  const int Marker = StepMarker(Index);
  const TStepGlyph Glyph = StepGlyphOf(Marker, Selected, InModalLoop());
  const bool Small = Glyph != TStepGlyph::Current && Marker > 0;
  const int SymbolLeft = Rect.left() + (Small ? 14 : 4);
  const QColor Ink = StepList->palette().color(QPalette::Text);
  PaintStepGlyph(Painter, Glyph, QPoint(SymbolLeft, Rect.top() + 2), Small ? 12 : 16, Ink);
  QFont F(QStringLiteral("MS Sans Serif"));
  F.setPixelSize(11);
  F.setBold(Glyph == TStepGlyph::Current);
  Painter.setFont(F);
  Painter.setPen(Ink);
  const QRect TextRect(SymbolLeft + 16, Rect.top(), std::max(0, Rect.right() - SymbolLeft - 16), Rect.height());
  Painter.drawText(TextRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   StepList->item(Index)->text());
}

// The whole parameter has to match, so "-linux=1" is not found. For {"a", "-LINUX"} and the name
// "linux" the result is 2.
int FindCmdSwitch(const QString &Name, const QStringList &Params) {
  const QString Switch = QLatin1Char('-') + Name;
  for (int I = 0; I < Params.size(); ++I)
    if (Params[I].compare(Switch, Qt::CaseInsensitive) == 0)
      return I + 1;
  return 0;
}

// The first argument is the program itself; dropping it makes position 1 the first real parameter.
int FindCmdSwitch(const QString &Name) { return FindCmdSwitch(Name, QCoreApplication::arguments().mid(1)); }

void ProgressWizardInitialization() {
  // Set before any wizard exists, because the constructor reads it to decide whether to load the
  // animation.
  NoAnimation = FindCmdSwitch(QStringLiteral("linux")) != 0;
  // Each call makes a separate window; the one kept in ProgressWizard is just the first. Widgets
  // need a QApplication, so this must run after it is created.
  CreateProgressWizard = [] {
    return GetInterface<IProgressWizard>(TFormIntf::CreateRefCounted<TFProgressWizard>());
  };
  ProgressWizard = CreateProgressWizard();
}

void ProgressWizardFinalization() {
  // Releasing the wizard may destroy its window, so this has to happen while QApplication still
  // exists.
  ProgressWizard = nullptr;
  CreateProgressWizard = nullptr;
}

void InstallProgressWizardStartupUnit() {
  InstallStartupUnit(QStringLiteral("UIServices"), QStringLiteral("F_ProgressWizard"), ProgressWizardInitialization,
                     ProgressWizardFinalization);
}
