/*
 * Drives one application-wide progress window and the wait cursor that goes with it. The free
 * functions reach the window through a shared pointer: opening creates it on demand, later calls
 * reuse it, and closing deletes it. The class builds its controls in code, keeps the window's
 * height in step with the progress panel and turns position and range into the counter text.
 * Description and counter changes are painted at once with repaint(), so they show even while the
 * GUI thread is busy.
 */
#include "framework/controls/F_COMProgress.h"

#include "framework/controls/JGUITools.h"
#include "platform/gui/Button.h"
#include "platform/gui/Label.h"
#include "platform/gui/Panel.h"

#include <QApplication>
#include <QPointer>
#include <QProgressBar>

namespace {

const QString Connecting = QStringLiteral("Inicjowanie połączenia z serwerem...");

QPointer<TFCOMProgress> &Window() {
  // The QPointer turns null by itself when the window is destroyed elsewhere, so the null checks
  // of the callers stay valid.
  static QPointer<TFCOMProgress> W;
  return W;
}

// The hour-glass is one override cursor, put back when the window closes.
bool &HourGlassSet() {
  static bool Set = false;
  return Set;
}

void HourGlass() {
  // Qt stacks override cursors, so a second push would need a second restore. The flag lets only
  // the first call push one, however often the window is presented.
  if (std::exchange(HourGlassSet(), true))
    return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
}

// Puts the connecting text back on each call, so a description set earlier is replaced.
void Present(TFCOMProgress *W) {
  W->LDescrypt->SetCaption(Connecting);
  W->show();
  W->raise();
  W->repaint();
  W->SetAnimating(true);
}

TCustomLabel *MakeLabel(QWidget *Parent, const char *Name, QRect Bounds) {
  auto *L = new TCustomLabel(Parent);
  L->setObjectName(QLatin1String(Name));
  L->SetAutoSize(false);
  L->SetTransparent(true);
  L->setGeometry(Bounds);
  return L;
}

TPanel *MakePanel(QWidget *Parent, const char *Name, TAlign Align, int Height) {
  auto *P = new TPanel(Parent);
  P->setObjectName(QLatin1String(Name));
  P->SetBevelOuter(bvNone);
  P->resize(336, Height);
  SetAlign(P, Align);
  return P;
}

} // namespace

TFCOMProgress::TFCOMProgress(QWidget *AOwner) : TForm(AOwner) {
  setObjectName(QStringLiteral("FCOMProgress"));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowContextHelpButtonHint);
  SetBorderStyle(bsSingle);
  TForm::SetPosition(poScreenCenter);
  // The window appears without taking the focus from the active one.
  setAttribute(Qt::WA_ShowWithoutActivating);
  resize(336, FullHeight - ProgressHeight);

  TopPanel = MakePanel(this, "TopPanel", alClient, 121);
  LTitle = MakeLabel(TopPanel, "LTitle", {8, 4, 320, 16});
  LTitle->SetAutoSize(true);
  LTitle->SetCaption(QStringLiteral("Inicjowanie danych aplikacji...  Proszę czekać!"));
  LTitle->setCursor(Qt::BusyCursor);
  Animate = new TJAnimate(TopPanel);
  Animate->setObjectName(QStringLiteral("Animate"));
  Animate->setGeometry(16, 24, 304, 60);

  DescriptionPanel = MakePanel(this, "DescriptionPanel", alBottom, 40);
  LDescrypt = MakeLabel(DescriptionPanel, "LDescrypt", {16, 7, 273, 33});
  LDescrypt->SetWordWrap(true);
  btnCancel = new TButton(QStringLiteral("&Anuluj"), DescriptionPanel);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  btnCancel->setGeometry(258, 16, 70, 23);
  btnCancel->setCursor(Qt::PointingHandCursor);
  btnCancel->hide();
  connect(btnCancel, &QPushButton::clicked, this, [this] {
    QApplication::processEvents();
    FCancelRequested = true;
  });

  // Aligned last, the progress panel lies below the description.
  PanelProgress = MakePanel(this, "PanelProgress", alBottom, 55);
  ProgressBar1 = new QProgressBar(PanelProgress);
  ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
  ProgressBar1->setGeometry(16, 11, 305, 16);
  ProgressBar1->setTextVisible(false);
  ProgressBar1->setRange(0, 2);
  LProgress = MakeLabel(PanelProgress, "LProgress", {16, 32, 273, 16});
  // Hidden before Relayout, which then picks the height 211 - 50 = 161.
  PanelProgress->hide();

  Relayout();
}

void TFCOMProgress::resizeEvent(QResizeEvent *Event) {
  TForm::resizeEvent(Event);
  AlignControls(this, rect());
}

void TFCOMProgress::showEvent(QShowEvent *Event) {
  TForm::showEvent(Event);
  if (auto *Parent = qobject_cast<TForm *>(parentWidget()))
    Parent->update();
  AlignControls(this, rect());
  repaint();
}

void TFCOMProgress::Relayout() {
  // isVisibleTo answers for the panel's own state even while the window is hidden. isVisible would
  // be false then, and the height would come out as 161 with the panel switched on.
  const int Height = PanelProgress->isVisibleTo(this) ? FullHeight : FullHeight - ProgressHeight;
  resize(336, Height);
  // Pending events run here, so handlers may be entered from inside SetProgressVisible.
  QApplication::processEvents();
  move(pos());
  if (isVisible())
    show();
  resize(width(), height());
  // A hidden widget gets its resize event only when it is shown, so the controls are aligned
  // directly.
  AlignControls(this, rect());
  repaint();
}

void TFCOMProgress::SetRange(int Min, int Max, int Step) {
  // A maximum below the minimum is raised to it: 5 to 3 becomes 5 to 5.
  ProgressBar1->setRange(Min, std::max(Min, Max));
  FStep = Step;
}

void TFCOMProgress::SetPosition(int Position, const QString &Text) {
  // QProgressBar ignores a value outside its range, so an overshoot is clamped first. With the
  // range 0 to 200, position 250 becomes 200 and reads as 100 %; position 151 reads as 75 %,
  // because the division drops the fraction.
  ProgressBar1->setValue(std::clamp(Position, ProgressBar1->minimum(), ProgressBar1->maximum()));
  const int Max = ProgressBar1->maximum();
  if (Max != 0) {
    const int Pos = ProgressBar1->value();
    // In 64 bits: position x 100 passes the 32-bit range above 21,474,836.
    const int64_t Percent = int64_t(Pos) * 100 / Max;
    LProgress->SetCaption(QString::asprintf(" %d z %d  (%lld %%)", Pos, Max, static_cast<long long>(Percent)));
  } else {
    LProgress->SetCaption(QString());
  }
  LProgress->repaint();
  SetDescription(Text);
}

void TFCOMProgress::StepBy(int Delta, const QString &Text) { SetPosition(ProgressBar1->value() + Delta, Text); }

void TFCOMProgress::SetDescription(const QString &Text) {
  // Repeating the same text costs no repaint of the window, so a loop may pass it on every step.
  if (Text == LDescrypt->Caption())
    return;
  LDescrypt->SetCaption(Text);
  Animate->show();
  TopPanel->show();
  repaint();
}

void TFCOMProgress::SetAnimationKind(uint8_t Kind) {
  Animate->BindResourceLibrary();
  FAnimationKind = Kind;
  SetAnimateKind(Animate, Kind);
  SetAnimating(true);
}

bool TFCOMProgress::IsAnimating() const { return Animate->Active(); }

void TFCOMProgress::SetAnimating(bool Value) {
  Animate->BindResourceLibrary();
  Animate->SetActive(Value);
}

bool TFCOMProgress::GetProgressVisible() const { return PanelProgress->isVisibleTo(this); }

void TFCOMProgress::SetProgressVisible(bool Value) {
  PanelProgress->setVisible(Value);
  Relayout();
}

void TFCOMProgress::SetCancelVisible(bool Value) {
  FCancelOffered = Value;
  btnCancel->setVisible(Value);
}

void TFCOMProgress::SetWindowCaption(const QString &Text) { setWindowTitle(Text); }

TFCOMProgress *ProgressWindow() { return Window(); }

void OpenProgressWindow() {
  HourGlass();
  if (!Window())
    Window() = new TFCOMProgress(nullptr);
  Present(Window());
}

void ShowProgress(uint8_t Kind, const QString &Title) {
  OpenProgressWindow();
  TFCOMProgress *W = Window();
  W->SetAnimationKind(Kind);
  if (!Title.isEmpty())
    W->LTitle->SetCaption(Title);
  // Presented again so that the new title is painted. This also restores the connecting text, so a
  // caller's own description must be set after this function.
  Present(W);
}

void SetProgressText(const QString &Text) {
  TFCOMProgress *W = Window();
  if (!W)
    return;
  HourGlass();
  W->LDescrypt->SetCaption(Text);
  W->repaint();
}

void CloseProgressWindow() {
  QPointer<TFCOMProgress> &W = Window();
  if (!W)
    return;
  W->hide();
  // Lets the windows underneath repaint. A handler run here may close or free the window itself,
  // which is why W, a reference to the shared pointer, is tested again below.
  QApplication::processEvents();
  if (W) {
    W->close();
    delete W.data();
  }
  W = nullptr;
  // The exchange pops the cursor once, even when a nested call has closed the window already.
  if (std::exchange(HourGlassSet(), false))
    QApplication::restoreOverrideCursor();
}
