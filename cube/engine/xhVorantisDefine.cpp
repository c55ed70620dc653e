// The values the cube component streams beside its published properties:
// "VarFields" and "VarFieldTypes" (one character per field, its type ordinal),
// read also under their older names "KeyFields" and "KeyFieldTypes".

#include "cube/engine/xhVorantis.h"

#include "platform/classes/Reader.h"
#include "platform/classes/Writer.h"

namespace {

// The returned procedure consumes the value at once but assigns Target only when the commit it
// hands back runs, so a read that raises leaves the field as it was. Target is held by reference
// and must outlive both.
TReaderProc ReadText(QString &Target) {
  return [&Target](TReader &Reader) -> TReaderCommit {
    QString Value = Reader.ReadString();
    return [&Target, Value = std::move(Value)] { Target = Value; };
  };
}

TReaderProc ReadTypes(QByteArray &Target) {
  return [&Target](TReader &Reader) -> TReaderCommit {
    const QString Text = Reader.ReadString();
    QByteArray Types;
    for (QChar C : Text) {
      // A character above 0xFF would lose its high byte in the cast below and turn into another
      // type, so it is refused.
      if (C.unicode() > 0xFF)
        Reader.PropertyError(QStringLiteral("#%1 is no field type").arg(C.unicode()));
      Types.append(char(C.unicode()));
    }
    return [&Target, Types = std::move(Types)] { Target = Types; };
  };
}

} // namespace

void TCustomVorantis::DefineProperties(TFiler &Filer) {
  TComponent::DefineProperties(Filer);
  const bool HasData = HasStreamedVarFields();
  Filer.DefineProperty(
      QStringLiteral("VarFields"), ReadText(FVarFields), [this](TWriter &Writer) { Writer.WriteString(FVarFields); },
      HasData);
  Filer.DefineProperty(
      QStringLiteral("VarFieldTypes"), ReadTypes(FVarFieldTypes),
      [this](TWriter &Writer) {
        QString Text;
        // The cast through uint8_t keeps ordinals above 127 in one byte: 0x80 is written as
        // U+0080, not sign-extended to U+FF80, which ReadTypes would refuse.
        for (char Type : StreamedVarFieldTypes())
          Text += QChar(char16_t(uint8_t(Type)));
        Writer.WriteString(Text);
      },
      HasData);
  // The older names have no writer; they fill the same fields, so a later save uses the new names.
  Filer.DefineProperty(QStringLiteral("KeyFields"), ReadText(FVarFields), nullptr, false);
  Filer.DefineProperty(QStringLiteral("KeyFieldTypes"), ReadTypes(FVarFieldTypes), nullptr, false);
}
