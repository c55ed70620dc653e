#pragma once
// A font description with published properties (Charset, Color, Height, Name, Pitch,
// Size, Style) and change notification. Painting code holds a TFont by pointer when
// the font belongs to someone else (a grid draws with its settings' fonts), so one
// change reaches every holder: the owner's OnChange handler and any number of
// listeners of the Changed signal.
//
// Height is in pixels (negative: the character height without internal leading, as
// stored forms keep it); Size is in points at the screen's pixels per inch
// (ScreenPixelsPerInch) and is derived from Height. Charset is the character-set byte
// writers put into their files (1: the default character set). The Qt font (Handle) is made only when asked
// for, so fonts exist and compare without a GUI application.

#include "platform/classes/Object.h"
#include "platform/classes/Persistent.h"
#include "platform/gui/Color.h"
#include "platform/gui/Screen.h"

#include <QFlags>
#include <QFont>
#include <optional>

namespace FontEnums {
Q_NAMESPACE

enum TFontPitch : uint8_t { fpDefault, fpVariable, fpFixed };
Q_ENUM_NS(TFontPitch)

enum TFontStyle : uint8_t { fsBold = 0x1, fsItalic = 0x2, fsUnderline = 0x4, fsStrikeOut = 0x8 };
Q_DECLARE_FLAGS(TFontStyles, TFontStyle)
Q_FLAG_NS(TFontStyles)
} // namespace FontEnums

using namespace FontEnums;
Q_DECLARE_OPERATORS_FOR_FLAGS(FontEnums::TFontStyles)

constexpr uint8_t DEFAULT_CHARSET = 1;

class TFont : public TPersistent {
  Q_OBJECT
  Q_PROPERTY(int Charset READ Charset WRITE SetCharset)
  Q_PROPERTY(int Color READ Color WRITE SetColor)
  Q_CLASSINFO("type:Color", "TColor")
  Q_PROPERTY(int Height READ Height WRITE SetHeight)
  Q_PROPERTY(QString Name READ Name WRITE SetName)
  Q_PROPERTY(TFontPitch Pitch READ Pitch WRITE SetPitch)
  Q_PROPERTY(int Size READ Size WRITE SetSize STORED false)
  Q_PROPERTY(TFontStyles Style READ Style WRITE SetStyle)

public:
  // "DejaVu Sans", 8 points, clWindowText, default character set and pitch, no style.
  explicit TFont(QObject *Parent = nullptr);

  // Copies every attribute of another TFont and notifies once when anything changed.
  void Assign(TPersistent *Source) override;
  void Assign(const TFont &Source);
  bool SameAs(const TFont &Other) const;

  int Charset() const { return FCharset; }
  void SetCharset(int Value); // kept as one byte
  TColor Color() const { return FColor; }
  void SetColor(TColor Value);
  int Height() const { return FHeight; }
  void SetHeight(int Value);
  QString Name() const { return FName; }
  void SetName(const QString &Value);
  TFontPitch Pitch() const { return FPitch; }
  void SetPitch(TFontPitch Value);
  int Size() const;
  void SetSize(int Value);
  TFontStyles Style() const { return FStyle; }
  void SetStyle(TFontStyles Value);

  // The Qt font of these attributes (the colour aside).
  const QFont &Handle() const;
  // A number no other state of any font has had; measurers key their caches on it.
  quint64 Generation() const { return FGeneration; }

  TNotifyEvent OnChange;

Q_SIGNALS:
  void Changed(TFont *Sender);

private:
  template <class T> void Update(T &Field, const T &Value) {
    if (Field == Value)
      return;
    Field = Value;
    Change();
  }
  void Change();

  QString FName;
  int FHeight;
  TColor FColor = clWindowText;
  TFontStyles FStyle;
  TFontPitch FPitch = fpDefault;
  uint8_t FCharset = DEFAULT_CHARSET;
  quint64 FGeneration;
  mutable std::optional<QFont> FHandle;
};
