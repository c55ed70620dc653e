/*
 * Runs a long operation on the main thread inside a modal loop while the dialog still answers the
 * user. Activation posts WM_USER, whose handler starts RunOperation once; the operation calls
 * IncProgress or PollInput, which let Qt process events. A cancel only sets a flag that these
 * calls return, so the operation has to stop by itself. The ticker thread touches nothing of the
 * dialog but one atomic flag. Whatever the operation throws is kept for the caller, and hiding the
 * dialog ends the loop.
 */
#include "cube/engine/gui/xhBar.h"

#include "cube/engine/xhConsts.h"
#include "platform/gui/Button.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/FormatSettings.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

constexpr int DisplayEvery = 500;
constexpr auto InputEvery = std::chrono::milliseconds(100);

// The digits of Value with Decimals places, the integer part grouped by thousands.
QString GroupedNumber(double Value, int Decimals) {
  const TFormatSettings &Settings = FormatSettings();
  // The sign is left off until the end, so grouping counts digits only.
  QString Digits = QString::number(std::fabs(Value), 'f', Decimals);
  const qsizetype Point = Digits.indexOf(QLatin1Char('.'));
  QString Integer = Point < 0 ? Digits : Digits.left(Point);
  // Works from the right, so earlier insertions do not shift later positions: "1234567" is split
  // at 4, then at 1. Stopping at 0 keeps a separator from leading "123".
  for (qsizetype I = Integer.size() - 3; I > 0; I -= 3)
    Integer.insert(I, Settings.ThousandSeparator);
  // A negative value that rounds to zero loses its minus: -0.004 with two places gives zero, not
  // minus zero.
  const bool NonZero = std::any_of(Digits.cbegin(), Digits.cend(), [](QChar C) { return C.isDigit() && C != QLatin1Char('0'); });
  QString Result = Value < 0 && NonZero ? QStringLiteral("-") : QString();
  Result += Integer;
  if (Point >= 0)
    Result += Settings.DecimalSeparator + Digits.mid(Point + 1);
  return Result;
}

// Formats the progress line: "%%" and the floating-point conversions
// "%[.precision]n" (grouped) and "%[.precision]f", all taking the one Value.
QString FormatProgress(const QString &Format, double Value) {
  QString Result;
  for (qsizetype I = 0; I < Format.size(); ++I) {
    if (Format[I] != QLatin1Char('%')) {
      Result += Format[I];
      continue;
    }
    qsizetype J = I + 1;
    if (J < Format.size() && Format[J] == QLatin1Char('%')) {
      Result += QLatin1Char('%');
      I = J;
      continue;
    }
    // Without a precision two places are shown; a dot without digits means none, as does "%.0n".
    int Decimals = 2;
    if (J < Format.size() && Format[J] == QLatin1Char('.')) {
      Decimals = 0;
      for (++J; J < Format.size() && Format[J].isDigit(); ++J)
        Decimals = Decimals * 10 + Format[J].digitValue();
    }
    // A format that ends inside a conversion yields a null character here and ends in the
    // exception below.
    const QChar Kind = J < Format.size() ? Format[J].toLower() : QChar();
    if (Kind == QLatin1Char('n'))
      Result += GroupedNumber(Value, Decimals);
    else if (Kind == QLatin1Char('f'))
      Result += QString::number(Value, 'f', Decimals).replace(QLatin1Char('.'), FormatSettings().DecimalSeparator);
    else
      throw EConvertError(QStringLiteral("Format '%1' invalid or incompatible with argument").arg(Format));
    I = J;
  }
  return Result;
}

} // namespace

THProgressDlg::THProgressDlg(QWidget *Owner) : TForm(Owner) {
  setFont(QFont(QStringLiteral("Arial")));
  setFixedSize(394, 88);

  ProgressText = new QLabel(QStringLiteral("ProgressText"), this);
  ProgressText->setObjectName(QStringLiteral("ProgressText"));
  CancelButton = new TButton(GetLocalizedText(QStringLiteral("xhCancel"), QStringLiteral("&Cancel")), this);
  CancelButton->setObjectName(QStringLiteral("CancelButton"));
  CancelButton->setFixedSize(75, 25);
  CancelButton->SetModalResult(mrCancel);
  connect(CancelButton, &TButton::clicked, this, &THProgressDlg::CancelButtonClick);
  StatusText = new QLabel(this);
  StatusText->setObjectName(QStringLiteral("StatusText"));
  StatusText->hide();

  auto *Layout = new QVBoxLayout(this);
  Layout->setContentsMargins(8, 24, 8, 7);
  Layout->setSpacing(0);
  Layout->addWidget(ProgressText, 0, Qt::AlignLeft | Qt::AlignTop);
  Layout->addStretch();
  Layout->addWidget(CancelButton, 0, Qt::AlignHCenter);
  Layout->addWidget(StatusText);

  // Centred across, with a third of the free height above: on a 1920 by 1080 screen the dialog
  // goes to 763, 330.
  if (const QScreen *Screen = QGuiApplication::primaryScreen()) {
    const QRect Area = Screen->geometry();
    move(Area.left() + (Area.width() - width()) / 2, Area.top() + (Area.height() - height()) / 3);
  }
}

TModalResult THProgressDlg::ShowModal() {
  const TModalResult Result = TForm::ShowModal();
  if (!FFinished) {
    // Closed before the operation could start: the work was not done.
    FFinished = true;
    // No exception exists on this path, so Error() stays null although Failed() is true.
    FCancelled = true;
    Fail(GetLocalizedText(QStringLiteral("xhUserCanceledError"), QStringLiteral("Process terminated by user")));
  }
  return Result;
}

void THProgressDlg::SetModalResult(TModalResult Value) {
  if (FRunning)
    StoreModalResult(Value);
  else
    TForm::SetModalResult(Value);
}

// The inherited reject is not called: during the operation SetModalResult only stores the value,
// so the dialog stays open until the work has stopped.
void THProgressDlg::reject() {
  CancelButtonClick();
  SetModalResult(mrCancel);
}

// Marks input due every InputEvery on a thread of its own while it lives: a busy loop
// of the main thread cannot run a Qt timer, and reading the clock for every item
// would cost more than many an item.
class THProgressDlg::TTicker {
public:
  explicit TTicker(std::atomic<bool> &Due)
      : FThread([this, &Due] {
          std::unique_lock Lock(FMutex);
          // Each timeout with FStop unset marks input due; once FStop is set the wait returns true
          // and the thread ends. Relaxed order is enough, as the flag guards no other data.
          while (!FCondition.wait_for(Lock, InputEvery, [this] { return FStop; }))
            Due.store(true, std::memory_order_relaxed);
        }) {}
  ~TTicker() {
    {
      // Setting FStop under the mutex means the thread cannot miss the notification between
      // testing it and going to sleep. The join then keeps the members alive until the thread is
      // done.
      std::lock_guard Lock(FMutex);
      FStop = true;
    }
    FCondition.notify_one();
    FThread.join();
  }
  TTicker(const TTicker &) = delete;
  TTicker &operator=(const TTicker &) = delete;

private:
  std::mutex FMutex;
  std::condition_variable FCondition;
  bool FStop = false;
  std::thread FThread; // last: started once the rest is made
};

int THProgressDlg::IncProgress() {
  ++FCount;
  // FStep counts items since the last display and FCount all of them. Events handled here may
  // carry a cancel, which this same call then reports as -1.
  if (++FStep >= DisplayEvery) {
    FStep = 0;
    ProgressText->setText(FFormatText.isEmpty() ? QString::number(FCount) : FormatProgress(FFormatText, FCount));
    HandleInput();
  } else if (FInputDue.load(std::memory_order_relaxed)) {
    HandleInput();
  }
  return FCancelled ? -1 : 0;
}

bool THProgressDlg::PollInput() {
  HandleInput();
  return FCancelled;
}

void THProgressDlg::HandleInput() {
  // Cleared before the events run, so a tick that falls during them still counts for the next
  // item.
  FInputDue.store(false, std::memory_order_relaxed);
  if (isHidden())
    show();
  QCoreApplication::processEvents();
}

void THProgressDlg::ResetProgress() {
  FCount = 0;
  FStep = 0;
}

bool THProgressDlg::event(QEvent *Event) {
  // Posted rather than run here, so the activation event is finished before the operation occupies
  // the thread.
  if (Event->type() == QEvent::WindowActivate && !FRunning)
    PostMessage(this, WM_USER, 0, 0);
  return TForm::event(Event);
}

void THProgressDlg::HandleMessage(TMessage &Message) {
  // A second activation may post the message again; the operation runs once.
  if (Message.Msg == WM_USER && !FRunning && !FFinished)
    RunOperation();
}

void THProgressDlg::RunOperation() {
  FRunning = true;
  FInputDue = false;
  // No exception may pass from here into the event loop, so every kind is caught and its pointer
  // kept, with which the caller can raise the original type again.
  try {
    // Lives only inside the try block, so its thread is joined before a handler runs, also when
    // the operation throws.
    const TTicker Ticker(FInputDue);
    if (FOperation)
      FOperation(this);
  } catch (const Exception &E) {
    Fail(E.Message());
    FError = std::current_exception();
  } catch (const std::exception &E) {
    Fail(QString::fromUtf8(E.what()));
    FError = std::current_exception();
  } catch (...) {
    Fail(QString());
    FError = std::current_exception();
  }
  StoreModalResult(mrCancel);
  FFinished = true;
  FRunning = false;
  // Set after a success too, so Cancelled() does not tell how the operation ended; Failed() does.
  FCancelled = true;
  hide(); // ends the modal loop
}

void THProgressDlg::Fail(const QString &Message) {
  FFailed = true;
  FErrorText = Message;
}

void THProgressDlg::CancelButtonClick() {
  FCancelled = true;
  if (FFinished && CancelButton->ModalResult() != mrOk)
    SetModalResult(mrCancel);
}
