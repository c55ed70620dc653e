/*
 * Supplies the objects that the text and reflection tests write, read and inspect: a control that
 * can parent others, a component with many kinds of property, and a font, columns and cells nested
 * inside it. Nested objects are members exposed through getters without setters, so they are
 * changed in place and never replaced. RegisterTextClasses has to run before anything looks up the
 * two component classes or the colour names by name.
 */
#pragma once
// Components with a published property of every kind, for the object-text and
// reflection tests.

#include "platform/classes/ClassRegistry.h"
#include "platform/classes/CollectionItem.h"
#include "platform/classes/Component.h"
#include "platform/classes/OwnedCollection.h"
#include "platform/classes/Reader.h"
#include "platform/classes/TypInfo.h"
#include "platform/classes/Writer.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/Stream.h"

#include <QStringList>
#include <QVariant>

// A Q_ENUM_NS named without its namespace in a Q_PROPERTY.
namespace TextShapes {
// Gives the namespace a meta-object, which Q_ENUM_NS needs to record the enumerators' names.
Q_NAMESPACE
enum TShape : uint8_t { shSquare, shCircle };
Q_ENUM_NS(TShape)
} // namespace TextShapes
using TextShapes::TShape;
using enum TextShapes::TShape;

// Colour names of the tests' own: written by name, read by name or number.
inline const TIdentMapEntry TestColors[] = {{0x000000, "clBlack"}, {0x0000FF, "clRed"}, {0xFFFFFF, "clWhite"}};

class TTextFont : public TPersistent {
  Q_OBJECT
public:
  enum TFontStyle { fsBold = 1, fsItalic = 2, fsUnderline = 4 };
  Q_DECLARE_FLAGS(TFontStyles, TFontStyle)
  Q_FLAG(TFontStyles)

private:
  // The type string must match the name that RegisterTextClasses gives the colour table. Size is
  // an int without such a tag, so it has no names.
  Q_PROPERTY(int Color MEMBER Color)
  Q_CLASSINFO("type:Color", "TTestColor")
  Q_CLASSINFO("default:Color", "0")
  Q_PROPERTY(QString Name MEMBER Name)
  Q_PROPERTY(int Size MEMBER Size)
  Q_CLASSINFO("default:Size", "8")
  Q_PROPERTY(TFontStyles Style READ GetStyle WRITE SetStyle)
  Q_CLASSINFO("default:Style", "")

public:
  int Color = 0;
  QString Name;
  int Size = 8;
  TFontStyles Style;
  TFontStyles GetStyle() const { return Style; }
  void SetStyle(TFontStyles V) { Style = V; }
};

// Makes fsBold | fsItalic yield the flags type rather than an int. It has to stand at namespace
// scope, after the class.
Q_DECLARE_OPERATORS_FOR_FLAGS(TTextFont::TFontStyles)

class TTextCell : public TCollectionItem {
  Q_OBJECT
  Q_PROPERTY(QString Text MEMBER Text)
public:
  // Being invokable puts the constructor in the meta-object, so a cell can be created from its
  // class alone with the collection as the argument.
  Q_INVOKABLE explicit TTextCell(TCollection *C) : TCollectionItem(C) {}
  QString Text;
};

class TTextColumn : public TCollectionItem {
  Q_OBJECT
  Q_PROPERTY(QString Title MEMBER Title)
  Q_PROPERTY(int Width MEMBER Width)
  Q_PROPERTY(TTextFont *Font READ GetFont)
  Q_PROPERTY(TOwnedCollection *Cells READ GetCells)
public:
  Q_INVOKABLE explicit TTextColumn(TCollection *C)
      : TCollectionItem(C), Cells(this, TCollectionItemClass::Of<TTextCell>()) {}
  QString Title;
  int Width = 0;
  TTextFont Font;
  // A collection inside a collection item: Columns holds columns and each column holds its own
  // cells, which go away with it.
  TOwnedCollection Cells;
  TTextFont *GetFont() { return &Font; }
  TOwnedCollection *GetCells() { return &Cells; }
};

// A component of every kind; also defines a computed text and a blob.
class TTextAll : public TComponent {
  Q_OBJECT
public:
  enum TAlign { alNone, alLeft, alRight };
  Q_ENUM(TAlign)
  enum TOption { opFirst = 1, opSecond = 2, opThird = 4 };
  Q_DECLARE_FLAGS(TOptions, TOption)
  Q_FLAG(TOptions)

private:
  // Scale and Stamp are both double; the type class info is what marks Stamp as a date and time.
  Q_PROPERTY(int Count MEMBER Count)
  Q_PROPERTY(qint64 Big MEMBER Big)
  Q_PROPERTY(QChar Separator MEMBER Separator)
  Q_PROPERTY(bool Enabled MEMBER Enabled)
  Q_CLASSINFO("default:Enabled", "true")
  Q_PROPERTY(TAlign Align MEMBER Align)
  Q_CLASSINFO("default:Align", "alNone")
  Q_PROPERTY(float Ratio MEMBER Ratio)
  Q_PROPERTY(double Scale MEMBER Scale)
  Q_PROPERTY(Currency Price MEMBER Price)
  Q_PROPERTY(double Stamp MEMBER Stamp)
  Q_CLASSINFO("type:Stamp", "TDateTime")
  Q_PROPERTY(QString Caption MEMBER Caption)
  Q_PROPERTY(TOptions Options READ GetOptions WRITE SetOptions)
  Q_CLASSINFO("default:Options", "")
  Q_PROPERTY(QVariant Value MEMBER Value)
  Q_PROPERTY(QStringList Lines MEMBER Lines)
  Q_PROPERTY(TTextFont *Font READ GetFont)
  Q_PROPERTY(TOwnedCollection *Columns READ GetColumns)
  Q_PROPERTY(TComponent *Link MEMBER Link)
  Q_PROPERTY(TComponent *Outside MEMBER Outside)

public:
  Q_INVOKABLE explicit TTextAll(TComponent *AOwner = nullptr)
      : TComponent(AOwner), Columns(this, TCollectionItemClass::Of<TTextColumn>()) {}

  int Count = 0;
  qint64 Big = 0;
  QChar Separator = u',';
  bool Enabled = true;
  TAlign Align = alNone;
  float Ratio = 0;
  double Scale = 0;
  Currency Price;
  double Stamp = 0;
  QString Caption;
  TOptions Options;
  QVariant Value;
  QStringList Lines;
  TTextFont Font;
  TOwnedCollection Columns;
  // Link and Outside are plain pointers. This class asks for no notice of their targets' removal,
  // so a test must keep the targets alive while it uses them.
  TComponent *Link = nullptr;
  TComponent *Outside = nullptr;
  // Streamed beside the published properties.
  QString Computed;
  QByteArray Blob;

  TOptions GetOptions() const { return Options; }
  void SetOptions(TOptions V) { Options = V; }
  TTextFont *GetFont() { return &Font; }
  TOwnedCollection *GetColumns() { return &Columns; }
  // The cast is unchecked and relies on Columns having been built for TTextColumn.
  TTextColumn *Column(int I) const { return static_cast<TTextColumn *>(Columns.Items(I)); }

  void DefineProperties(TFiler &Filer) override {
    TComponent::DefineProperties(Filer);
    Filer.DefineProperty(
        QStringLiteral("Computed"),
        [this](TReader &R) -> TReaderCommit {
          // The text is consumed at once, so the reader moves on, but Computed changes when the
          // returned commit runs. V is captured by value because the local is gone by then.
          const QString V = R.ReadString();
          return [this, V] { Computed = V; };
        },
        [this](TWriter &W) { W.WriteString(Computed); }, !Computed.isEmpty());
    Filer.DefineBinaryProperty(
        QStringLiteral("Blob"),
        [this](TStream &S) {
          // Everything left in the stream becomes the blob, and the storage must have its size
          // before ReadBuffer writes into it.
          Blob.resize(qsizetype(S.Remaining()));
          S.ReadBuffer(Blob.data(), Blob.size());
        },
        [this](TStream &S) { S.WriteBuffer(Blob.constData(), Blob.size()); }, !Blob.isEmpty());
  }
};

Q_DECLARE_OPERATORS_FOR_FLAGS(TTextAll::TOptions)

// A container: its children are the root's components whose Parent it is.
class TTextControl : public TComponent {
  Q_OBJECT
  Q_PROPERTY(int Left MEMBER Left)
  Q_CLASSINFO("default:Left", "0")
  Q_PROPERTY(TShape Shape MEMBER Shape)
  Q_CLASSINFO("default:Shape", "0")
public:
  Q_INVOKABLE explicit TTextControl(TComponent *AOwner = nullptr) : TComponent(AOwner) {}
  int Left = 0;
  TShape Shape = shSquare;
  // Separate from the owner: the owner holds the component, while Parent decides under which
  // control it is reported.
  TComponent *Parent = nullptr;

  // Searches the components of Root, not of this control, so deeper levels work too. If the root
  // owns A and B, and B's Parent is A, then A reports B although it does not own it. Components
  // that are not a TTextControl are passed over.
  void GetChildren(const std::function<void(TComponent *)> &Proc, TComponent *Root) override {
    for (int I = 0; I < Root->ComponentCount(); ++I)
      if (auto *C = qobject_cast<TTextControl *>(Root->Components(I)); C && C->Parent == this)
        Proc(C);
  }
  void SetParentComponent(TComponent *Value) override { Parent = Value; }
};

// The lines, each ended by CR LF.
inline QString CrLfLines(std::initializer_list<const char *> Lines) {
  // The last line gets its ending as well, and an empty list gives an empty string.
  QString R;
  for (const char *Line : Lines)
    R += QString::fromUtf8(Line) + QLatin1String("\r\n");
  return R;
}

// Items and fonts are not registered here: the collections know their item class, and fonts are
// members.
inline void RegisterTextClasses() {
  RegisterClasses({&TTextControl::staticMetaObject, &TTextAll::staticMetaObject});
  RegisterIntegerConsts("TTestColor", TestColors);
}
