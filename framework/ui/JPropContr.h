#pragma once
// A stored container of named values: per-report settings and the like, one item per
// name. Its state is its own object text.

#include "framework/core/JProps.h"
#include "platform/classes/OwnedCollection.h"
#include "platform/classes/CollectionItem.h"
#include "platform/gui/Align.h"

#include <QVariant>

class TPropsContainerItem : public TCollectionItem {
  Q_OBJECT
  Q_PROPERTY(AlignEnums::TAlign Align MEMBER Align)
  Q_CLASSINFO("default:Align", "alNone")
  Q_PROPERTY(int Left MEMBER Left)
  Q_PROPERTY(int Top MEMBER Top)
  Q_PROPERTY(int Width MEMBER Width)
  Q_PROPERTY(int Height MEMBER Height)
  Q_PROPERTY(bool Visible MEMBER Visible)
  Q_CLASSINFO("default:Visible", "true")
  Q_PROPERTY(int IndexA MEMBER IndexA)
  Q_CLASSINFO("default:IndexA", "0")
  Q_PROPERTY(int IndexB MEMBER IndexB)
  Q_CLASSINFO("default:IndexB", "0")
  Q_PROPERTY(QString TextA MEMBER TextA)
  Q_PROPERTY(QString TextB MEMBER TextB)
  Q_PROPERTY(int Color MEMBER Color)
  Q_CLASSINFO("default:Color", "0")
  Q_PROPERTY(QString ComponentName MEMBER ComponentName)
  Q_PROPERTY(bool Active MEMBER Active)
  Q_CLASSINFO("default:Active", "true")
  Q_PROPERTY(bool Enabled MEMBER Enabled)
  Q_CLASSINFO("default:Enabled", "true")
  Q_PROPERTY(QString Caption MEMBER Caption)
  Q_PROPERTY(QVariant ValueA READ GetValueA WRITE SetValueA)
  Q_PROPERTY(QVariant ValueB READ GetValueB WRITE SetValueB)

public:
  // ComponentName "Component_%d" with the number of items before this one.
  Q_INVOKABLE explicit TPropsContainerItem(TCollection *Collection);

  TAlign Align = alNone;
  int Left = 0, Top = 0, Width = 0, Height = 0;
  bool Visible = true;
  int IndexA = 0, IndexB = 0;
  QString TextA, TextB;
  int Color = 0;
  QString ComponentName;
  bool Active = true;
  bool Enabled = true;
  QString Caption;
  Variant ValueA, ValueB;

  QVariant GetValueA() const { return VariantToQVariant(ValueA); }
  void SetValueA(const QVariant &V) { ValueA = VariantFromQVariant(V); }
  QVariant GetValueB() const { return VariantToQVariant(ValueB); }
  void SetValueB(const QVariant &V) { ValueB = VariantFromQVariant(V); }

  // Every property but ComponentName.
  void Assign(TPersistent *Source) override;

protected:
  QString GetDisplayName() const override { return ComponentName; }
};

class TPropsContainer : public TStoredContainer {
  Q_OBJECT
  Q_PROPERTY(TOwnedCollection *PropsContainerCollection READ PropsContainerCollection WRITE SetPropsContainerCollection)

public:
  Q_INVOKABLE explicit TPropsContainer(TComponent *AOwner = nullptr);
  ~TPropsContainer() override;

  TOwnedCollection *PropsContainerCollection() const { return FItems.get(); }
  void SetPropsContainerCollection(TOwnedCollection *Value);
  int Count() const { return FItems->Count(); }
  TPropsContainerItem *Items(int Index) const;
  // The last item whose name is Name (any case); a new item of that name when none.
  TPropsContainerItem *ItemByName(const QString &Name);

  // This container written into its own stored text, and read back from it (a damaged
  // text raises and changes nothing).
  void WriteToStoredText();
  void ReadFromStoredText();

private:
  std::unique_ptr<TOwnedCollection> FItems;
};
