#pragma once
// Objects for the object-to-XML tests: the component of every kind (filled with
// values that need escaping), a class whose values all equal their declared
// defaults, and a stored component with the filter and guard hooks.

#include "CoreTestSupport.h"
#include "framework/core/JObjectText.h"
#include "framework/core/JmStoreUtils.h"
#include "platform/classes/TextClasses.h"

#include <QDateTime>

class TXmlDefaults : public TPersistent {
  Q_OBJECT
public:
  enum TKind { kdNone, kdOne, kdTwo };
  Q_ENUM(TKind)
  enum TPart { ptA = 1, ptB = 2 };
  Q_DECLARE_FLAGS(TParts, TPart)
  Q_FLAG(TParts)

private:
  Q_PROPERTY(int Width MEMBER Width)
  Q_CLASSINFO("default:Width", "64")
  Q_PROPERTY(QChar Mark MEMBER Mark)
  Q_CLASSINFO("default:Mark", "*")
  Q_PROPERTY(TKind Kind MEMBER Kind)
  Q_CLASSINFO("default:Kind", "kdOne")
  Q_PROPERTY(TParts Parts READ GetParts WRITE SetParts)
  Q_CLASSINFO("default:Parts", "ptA|ptB")
  Q_PROPERTY(bool Visible MEMBER Visible)
  Q_CLASSINFO("default:Visible", "true")
  Q_PROPERTY(QString Hint MEMBER Hint)
  Q_PROPERTY(QVariant Data MEMBER Data)

public:
  int Width = 64;
  QChar Mark = u'*';
  TKind Kind = kdOne;
  TParts Parts = TParts(ptA | ptB);
  bool Visible = true;
  QString Hint;
  QVariant Data;
  TParts GetParts() const { return Parts; }
  void SetParts(TParts V) { Parts = V; }
};

// Writes through ObjReaderWriter, leaving out the names in Refuse (of any object
// it writes) and recording the guard calls.
class TXmlStored : public TJStoredComponentPersist {
  Q_OBJECT
  Q_PROPERTY(QString Title MEMBER Title)
  Q_PROPERTY(int Hidden MEMBER Hidden STORED false)
  Q_PROPERTY(double Rate MEMBER Rate)
  Q_CLASSINFO("stored:Rate", "RateStored")
  Q_PROPERTY(TTextFont *Font READ GetFont)

public:
  Q_INVOKABLE explicit TXmlStored(TComponent *AOwner = nullptr) : TJStoredComponentPersist(AOwner) {}
  QString Title;
  int Hidden = 0;
  double Rate = 0;
  bool StoreRate = true;
  TTextFont Font;
  TTextFont *GetFont() { return &Font; }
  Q_INVOKABLE bool RateStored() const { return StoreRate; }

  QStringList Refuse;
  QStringList Guards;
  bool RefuseWrite = false;
  bool RefuseRead = false;
  bool IsPropertyStored(const QString &Name) override { return !Refuse.contains(Name); }
  bool WriteGuard(bool Active) override {
    Guards << (Active ? u"write on"_qs : u"write off"_qs);
    return !RefuseWrite;
  }
  bool ReadGuard(bool Active) override {
    Guards << (Active ? u"read on"_qs : u"read off"_qs);
    return !RefuseRead;
  }
};

// A grid with a value of every kind written, texts that need escaping, a
// collection whose items hold nested collections and an item of defaults only.
inline void FillGrid(TTextAll &G) {
  G.SetTag(5);
  G.Count = 3;
  G.Separator = u';';
  G.Enabled = false;
  G.Align = TTextAll::alRight;
  G.Ratio = 0.5f;
  G.Scale = 2.5;
  G.Price = Currency::FromScaled(123456);
  G.Stamp = 45000.25;
  G.Caption = u"a<b>  c & \"q\""_qs;
  G.Options = TTextAll::TOptions(TTextAll::opFirst | TTextAll::opThird);
  G.Value = QVariant(12.5);
  G.Lines = {u"x<y"_qs, u"a,b"_qs, u"say \"hi\""_qs, u"two  blanks"_qs, u"&amp"_qs};
  G.Font.Color = 0xFF;
  G.Font.Name = u"Zażółć"_qs;
  G.Font.Size = 10;
  G.Font.Style = TTextFont::TFontStyles(TTextFont::fsBold | TTextFont::fsUnderline);
  auto *C0 = static_cast<TTextColumn *>(G.Columns.Add());
  C0->Title = u"T1"_qs;
  C0->Width = 7;
  static_cast<TTextCell *>(C0->Cells.Add())->Text = u"c1"_qs;
  C0->Cells.Add();
  G.Columns.Add();
}

// The whole state of a component as object text: "unchanged" means the same text.
inline QString StateOf(TComponent &C) { return ComponentToObjectText(&C, true); }

// Writes Source through a reader-writer and reads the text into Target.
inline void XmlCopy(QObject *Source, QObject *Target) {
  TObjReaderWriter RW;
  ASSERT_TRUE(RW.WriteObject(Source));
  ASSERT_TRUE(RW.ReadObject(Target));
}
