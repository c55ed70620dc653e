#pragma once
// The system clipboard by format number, as the program's writers hand their bytes
// over. A format is registered once by name with the MIME type its data is offered
// under; registering a name again gives the same number. A format may also derive
// further offers from its data (the HTML block's bare document under text/html, say),
// so a receiving program finds the type it knows.

#include "platform/rtl/Exception.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdint>
#include <functional>

using TClipboardFormat = uint16_t;

struct TClipboardOffer {
  QString MimeType;
  QByteArray Data;
};
using TClipboardDerive = std::function<QList<TClipboardOffer>(const QByteArray &Data)>;

KELMO_EXCEPTION(EClipboardError, Exception)

// Numbers of registered formats start at 0xC000, as the platform counts them.
TClipboardFormat RegisterClipboardFormat(const QString &Name, const QString &MimeType, TClipboardDerive Derive = {});
// Name and MIME type of a registered format; empty for a number never registered.
QString ClipboardFormatName(TClipboardFormat Format);
QString ClipboardFormatMimeType(TClipboardFormat Format);

// Replaces the clipboard's contents by Data under Format's MIME type and the offers the
// format derives from it. EClipboardError "Cannot open clipboard" without a GUI
// application, and for a format never registered.
void SetClipboardData(TClipboardFormat Format, const QByteArray &Data);

// One copy in several formats: between OpenClipboard and CloseClipboard, SetClipboardData
// adds its offers to one set, and the close hands the set over at once, replacing what
// the clipboard held (a close after no write leaves the clipboard alone). Opening raises
// EClipboardError "Cannot open clipboard" without a GUI application and while it is open
// already; closing a clipboard that is not open does nothing. TClipboardOpenScope pairs them.
void OpenClipboard();
void CloseClipboard();
bool ClipboardIsOpen();

class TClipboardOpenScope {
public:
  TClipboardOpenScope() { OpenClipboard(); }
  ~TClipboardOpenScope() { CloseClipboard(); }
  TClipboardOpenScope(const TClipboardOpenScope &) = delete;
  TClipboardOpenScope &operator=(const TClipboardOpenScope &) = delete;
};
// The clipboard's data of MimeType; empty when it holds none (or without a GUI application).
QByteArray GetClipboardData(const QString &MimeType);
