#pragma once
// The application's one progress window: a title, an animation, a description, an
// optional progress bar with its counter and an optional cancel button. The
// user-interface services drive it; the routines below open, update and close the
// global window (all on the GUI thread; each does nothing when it needs an open window
// and none is open).

#include "platform/gui/Form.h"

#include <cstdint>

class QProgressBar;
class TButton;
class TCustomLabel;
class TJAnimate;
class TPanel;

class TFCOMProgress : public TForm {
  Q_OBJECT

public:
  static constexpr int FullHeight = 211;
  static constexpr int ProgressHeight = 50;

  explicit TFCOMProgress(QWidget *AOwner = nullptr);

  TPanel *TopPanel;
  TCustomLabel *LTitle;
  TJAnimate *Animate;
  TPanel *DescriptionPanel;
  TCustomLabel *LDescrypt;
  TButton *btnCancel;
  TPanel *PanelProgress;
  QProgressBar *ProgressBar1;
  TCustomLabel *LProgress;

  void SetRange(int Min, int Max, int Step);
  int Step() const { return FStep; }
  // The bar's position (kept within its range); then the counter " p z max  (pct %)",
  // empty while the maximum is 0; then SetDescription(Text).
  void SetPosition(int Position, const QString &Text);
  void StepBy(int Delta, const QString &Text);
  // Nothing when Text is the description already; else the description is set and the
  // animation and the top panel are shown.
  void SetDescription(const QString &Text);
  // Binds the resource library, plays the animation of the kind (0-12).
  void SetAnimationKind(uint8_t Kind);
  uint8_t AnimationKind() const { return FAnimationKind; }
  bool IsAnimating() const;
  void SetAnimating(bool Value);
  bool GetProgressVisible() const;
  // Shows or hides the progress panel and lays the window out again.
  void SetProgressVisible(bool Value);
  bool CancelOffered() const { return FCancelOffered; }
  void SetCancelVisible(bool Value);
  bool CancelRequested() const { return FCancelRequested; }
  void SetCancelRequested(bool Value) { FCancelRequested = Value; }
  void SetWindowCaption(const QString &Text);
  // Height 211 with the progress panel, 161 without; placed again and repainted.
  void Relayout();

protected:
  void showEvent(QShowEvent *Event) override;
  void resizeEvent(QResizeEvent *Event) override;

private:
  uint8_t FAnimationKind = 2;
  int FStep = 1;
  bool FCancelRequested = false;
  bool FCancelOffered = false;
};

// The open window; nullptr when none is open.
TFCOMProgress *ProgressWindow();
// Hour-glass cursor; the window made when none is open, then shown with the description
// "Inicjowanie połączenia z serwerem...", brought to the front and animated.
void OpenProgressWindow();
// OpenProgressWindow, the animation of the kind, the title when not empty, shown again.
void ShowProgress(uint8_t Kind, const QString &Title);
inline void ShowProgressKind(uint8_t Kind, const QString &Title) { ShowProgress(Kind, Title); }
// Hour-glass cursor, the description set, the window repainted.
void SetProgressText(const QString &Text);
// Hides, closes and frees the window; the cursor back to what it was.
void CloseProgressWindow();
