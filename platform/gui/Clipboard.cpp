/*
 * Keeps a table of named formats and writes bytes to QClipboard under their MIME types. A format
 * number is the table position plus 0xC000, so entries are appended and stay in place.
 * SetClipboardData either replaces the clipboard at once or, while it is open, gathers into one
 * pending set that CloseClipboard hands over.
 */
#include "platform/gui/Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <memory>
#include <vector>

namespace {

struct TRegisteredFormat {
  QString Name;
  QString MimeType;
  TClipboardDerive Derive;
};

constexpr TClipboardFormat FirstRegisteredFormat = 0xC000;

std::vector<TRegisteredFormat> &RegisteredFormats() {
  static std::vector<TRegisteredFormat> Formats;
  return Formats;
}

// 0xC002 means entry 2 and needs at least three entries. The pointer leads into the vector, so it
// holds only until the next registration, which may move the entries.
const TRegisteredFormat *FindFormat(TClipboardFormat Format) {
  const auto &Formats = RegisteredFormats();
  if (Format < FirstRegisteredFormat || size_t(Format - FirstRegisteredFormat) >= Formats.size())
    return nullptr;
  return &Formats[Format - FirstRegisteredFormat];
}

// The offers gathered while the clipboard is open; Open tells whether it is.
struct TOpenClipboard {
  bool Open = false;
  std::unique_ptr<QMimeData> Pending;
};

TOpenClipboard &OpenState() {
  static TOpenClipboard State;
  return State;
}

QClipboard *SystemClipboard() {
  return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr;
}

} // namespace

TClipboardFormat RegisterClipboardFormat(const QString &Name, const QString &MimeType, TClipboardDerive Derive) {
  auto &Formats = RegisteredFormats();
  // The first registration wins: a repeat, whatever its case, gets the old number, and its MIME
  // type and Derive are dropped.
  for (size_t I = 0; I < Formats.size(); ++I)
    if (Formats[I].Name.compare(Name, Qt::CaseInsensitive) == 0)
      return TClipboardFormat(FirstRegisteredFormat + I);
  Formats.push_back({Name, MimeType, std::move(Derive)});
  return TClipboardFormat(FirstRegisteredFormat + Formats.size() - 1);
}

QString ClipboardFormatName(TClipboardFormat Format) {
  const TRegisteredFormat *F = FindFormat(Format);
  return F ? F->Name : QString();
}

QString ClipboardFormatMimeType(TClipboardFormat Format) {
  const TRegisteredFormat *F = FindFormat(Format);
  return F ? F->MimeType : QString();
}

void SetClipboardData(TClipboardFormat Format, const QByteArray &Data) {
  QClipboard *Clipboard = SystemClipboard();
  const TRegisteredFormat *F = FindFormat(Format);
  if (!Clipboard || !F)
    throw EClipboardError(QStringLiteral("Cannot open clipboard"));
  TOpenClipboard &State = OpenState();
  // Stays empty while the clipboard is open, which tells the end of the function to leave the
  // handover to CloseClipboard.
  std::unique_ptr<QMimeData> Own;
  QMimeData *Mime;
  if (State.Open) {
    if (!State.Pending)
      State.Pending = std::make_unique<QMimeData>();
    Mime = State.Pending.get();
  } else {
    Own = std::make_unique<QMimeData>();
    Mime = Own.get();
  }
  Mime->setData(F->MimeType, Data);
  // Derived offers come after the main data, so one with the same MIME type replaces it.
  if (F->Derive)
    for (const TClipboardOffer &Offer : F->Derive(Data))
      Mime->setData(Offer.MimeType, Offer.Data);
  if (Own)
    Clipboard->setMimeData(Own.release()); // the clipboard owns it
}

void OpenClipboard() {
  TOpenClipboard &State = OpenState();
  if (!SystemClipboard() || State.Open)
    throw EClipboardError(QStringLiteral("Cannot open clipboard"));
  State.Open = true;
  State.Pending.reset();
}

void CloseClipboard() {
  TOpenClipboard &State = OpenState();
  if (!State.Open)
    return;
  // The state is cleared before the handover, since setMimeData can emit dataChanged and a slot
  // may open the clipboard again.
  State.Open = false;
  std::unique_ptr<QMimeData> Mime = std::move(State.Pending);
  QClipboard *Clipboard = SystemClipboard();
  if (Mime && Clipboard)
    Clipboard->setMimeData(Mime.release()); // the clipboard owns it
}

bool ClipboardIsOpen() { return OpenState().Open; }

// Reads what the system clipboard holds; offers still pending in an open clipboard are not seen.
QByteArray GetClipboardData(const QString &MimeType) {
  QClipboard *Clipboard = SystemClipboard();
  const QMimeData *Mime = Clipboard ? Clipboard->mimeData() : nullptr;
  return Mime ? Mime->data(MimeType) : QByteArray();
}
