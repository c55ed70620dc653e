#include "framework/data/JSQD.h"

#include "framework/core/JmStoreUtils.h"
#include "platform/rtl/AnsiCodePage.h"
#include "platform/rtl/ConfigFile.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/ReplacingFileStream.h"
#include "platform/rtl/SimpleXml.h"

#include <QByteArray>
#include <exception>

namespace {

QString ReasonOf(const std::exception &E) {
  const auto *Known = dynamic_cast<const Exception *>(&E);
  return Known ? Known->Message() : QString::fromUtf8(E.what());
}

const QString &ServiceMissing() {
  static const QString Text = QStringLiteral("the object reader/writer service is not running");
  return Text;
}

// The text as CR LF lines, each line ended.
QString AsCrLfLines(const QString &Text) {
  TStringList Lines;
  Lines.SetText(Text);
  return Lines.Text();
}

} // namespace

TSQD::TSQD(TComponent *AOwner) : TSQB2Persist(AOwner), FList(std::make_unique<TStringList>()) {}

TSQD::~TSQD() = default;

bool TSQD::IsDocumentFile(const QString &FileName) { return SQLDocumentFileMatches(FileName, GetDefaultExt()); }

void TSQD::SaveToFile(const QString &FileName) {
  auto Fail = [&FileName](const QString &Reason) {
    return EWriteError(QStringLiteral("The statement document \"%1\" cannot be written: %2").arg(FileName, Reason));
  };
  if (!ObjReaderWriter)
    throw Fail(ServiceMissing());
  const QString Text = GetStoredText();
  if (Text.isEmpty())
    throw Fail(QStringLiteral("the document gave no text"));
  bool Ok = true;
  const QByteArray Bytes = WideToAnsi(AsCrLfLines(Text), &Ok, TUndefinedBytes::Refused);
  if (!Ok)
    throw Fail(QStringLiteral("a character has no byte in windows-1250"));
  TReplacingFileStream::SaveBytes(FileName, Bytes.constData(), Bytes.size());
}

void TSQD::LoadFromFile(const QString &FileName) {
  QString Text;
  try {
    if (!ObjReaderWriter)
      throw EReadError(ServiceMissing());
    Text = AnsiToWide(ReadConfigFile(FileName));
    // The reader finds nothing to read in a text without the class element
    // and would leave a cleared document behind: check first.
    TXmlDocument Xml;
    Xml.LoadFromString(Text);
    if (!Xml.Root().Find(QStringLiteral("TSQD")))
      throw EReadError(QStringLiteral("it holds no \"TSQD\" element"));
    // A scratch document takes the text first, so one whose values do not
    // fit leaves this document as it was.
    TSQD Check;
    Check.SetStoredText(Text);
  } catch (const std::exception &E) {
    throw EReadError(QStringLiteral("The statement document \"%1\" cannot be read: %2").arg(FileName, ReasonOf(E)));
  }
  SetStoredText(Text);
}

void TSQD::NewDocument() {
  ClearDefinition();
  Properties()->Title = QStringLiteral("Nowe zestawienie SQD");
  Properties()->Descryption = QStringLiteral("Zestawienie SQD");
}

bool TSQD::ReadGuard(bool Active) {
  // The tag too: a file that does not name one means 0, not the old value.
  if (Active) {
    ClearDefinition();
    SetTag(0);
  }
  return TSQB2Persist::ReadGuard(Active);
}
