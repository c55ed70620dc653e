#pragma once
// Stored layouts of a data set's columns: order, labels, formats, widths,
// read-only and visible flags, alignment and tags.
//
// The layout text holds one line per field, in field order: the field's name,
// "=", then nine parts joined by "|": name, position (the field's index),
// display label, display format (numeric fields only), display width,
// read-only (0/1), visible (0/1), alignment (0 left, 1 right, 2 centre) and
// tag. An empty text is written as "_", since runs of "|" count as one
// separator when the line is read. Inside the texts "\", "|", CR and LF are
// written "\\", "\|", "\r" and "\n", and a text that is exactly "_" as "\_",
// so a label holding them neither shifts the parts after it nor breaks the
// line. The key is the name escaped the same way with "=" as "\=": it ends
// at the first unescaped "=". Lines of the older form, ";"-separated, are upgraded as they are
// read (UpgradeLayoutLine).
//
// TLayout keeps a layout as one such text and is stored in profiles through
// IProfileStored; TPersistLayout is the data-set properties container that the
// grid-list frames keep their layouts in. CreateLayout makes TLayouts once the
// "JLayout" entry of the "DataAccess" start-up slot has run.

#include "framework/core/JProps.h"
#include "framework/data/JDBIntf.h"
#include "framework/data/JDataSetProps.h"

#include <QPointer>
#include <memory>

class TDataSet;

// The layout text of DataSet's fields; '' without a data set.
QString GetLayoutText(TDataSet *DataSet);
// Applies a layout text to DataSet (nothing without one) with its controls
// disabled: fields without a line keep their settings, lines without a field
// are passed over, a part that is no number leaves its property as it is.
void ApplyLayoutText(TDataSet *DataSet, const QString &Text);
// An older line with its ";" separators turned into "|", the ";" between the
// sections of a numeric display format kept; a line of the current form (more
// than six "|" before its last character) comes back as it is.
QString UpgradeLayoutLine(const QString &Line);

class TLayout;

// The profile side of a TLayout: reading its stored text reads the layout
// from the data set first; writing one keeps it, copies it into the layout
// and applies it.
class TLayoutProfileStored : public TProfileStored {
public:
  explicit TLayoutProfileStored(TLayout *Layout) : FLayout(Layout) {}

  QString GetStoredText() override;
  void SetStoredText(const QString &Text) override;

private:
  TLayout *FLayout;
};

// A layout kept as one layout text over a data set it does not own (a freed
// data set reads as none). Answers IProfileStored through its owned
// TLayoutProfileStored.
class TLayout : public ILayout, public IProfileStored {
public:
  explicit TLayout(TDataSet *DataSet = nullptr);
  ~TLayout() override;

  // ILayout
  bool GetLayoutFlag() override { return FLayoutFlag; }
  void SetLayoutFlag(bool Value) override { FLayoutFlag = Value; }
  // The layout text := the bound data set's layout text.
  void ReadFromDataSet() override;
  // The layout text to the bound data set.
  void ApplyToDataSet() override;
  void SetLayoutText(const QString &Text) override { FLayoutText = Text; }
  void GetLayoutText(QString &Text) override { Text = FLayoutText; }
  void SetDataSet(TDataSet *DataSet) override { FDataSet = DataSet; }
  TDataSet *DataSet() const { return FDataSet; }

  // IProfileStored, handed to the profile object.
  void ExchangeWithStore(IProfile *Store) override { FProfile->ExchangeWithStore(Store); }
  void SaveToStore(IProfile *Store) override { FProfile->SaveToStore(Store); }
  void SetStoredText(const QString &Text) override { FProfile->SetStoredText(Text); }
  QString GetStoredText() override { return FProfile->GetStoredText(); }
  QString GetStored_Name() const override { return FProfile->GetStored_Name(); }
  void SetStored_Name(const QString &Value) override { FProfile->SetStored_Name(Value); }
  QString GetStored_IdStored() const override { return FProfile->GetStored_IdStored(); }
  void SetStored_IdStored(const QString &Value) override { FProfile->SetStored_IdStored(Value); }
  QString GetStored_Guid() const override { return FProfile->GetStored_Guid(); }
  void SetStored_Guid(const QString &Value) override { FProfile->SetStored_Guid(Value); }
  int GetStored_Type() const override { return FProfile->GetStored_Type(); }
  void SetStored_Type(int Value) override { FProfile->SetStored_Type(Value); }
  bool GetSupportLastUsed() override { return FProfile->GetSupportLastUsed(); }
  QString GetStored_Version() const override { return FProfile->GetStored_Version(); }
  void SetStored_Version(const QString &Value) override { FProfile->SetStored_Version(Value); }
  void RestoreInitialProps() override { FProfile->RestoreInitialProps(); }

  TLayoutProfileStored *ProfileStored() const { return FProfile.get(); }

private:
  QPointer<TDataSet> FDataSet;
  QString FLayoutText;
  bool FLayoutFlag = true;
  std::unique_ptr<TLayoutProfileStored> FProfile;
};

// The grid-list frames' stored layout: a data-set properties container that
// keeps its state at construction for a later RestoreInitialProps. As an
// ILayout it has no layout text: SetLayoutText does nothing, GetLayoutText
// gives ''.
class TPersistLayout : public TDataSetPropsContainer, public ILayout {
  Q_OBJECT

public:
  Q_INVOKABLE explicit TPersistLayout(TComponent *AOwner = nullptr);

  bool GetLayoutFlag() override { return FLayoutFlag; }
  void SetLayoutFlag(bool Value) override { FLayoutFlag = Value; }
  void ReadFromDataSet() override { TDataSetPropsContainer::ReadFromDataSet(); }
  void ApplyToDataSet() override { TDataSetPropsContainer::ApplyToDataSet(); }
  void SetLayoutText(const QString &Text) override { (void)Text; }
  void GetLayoutText(QString &Text) override { Text.clear(); }
  void SetDataSet(TDataSet *DataSet) override { AttachDataSet(DataSet); }

private:
  bool FLayoutFlag = false;
};

// A new TLayout over DataSet: what the "JLayout" entry puts in CreateLayout.
std::shared_ptr<ILayout> CreateLayoutForDataSet(TDataSet *DataSet);

// The "JLayout" start-up routines: CreateLayoutForDataSet into CreateLayout, and out.
void LayoutInitialization();
void LayoutFinalization();
// Appends the "JLayout" entry to the "DataAccess" slot; the program calls it
// right after InstallSqlWorkStartupUnit.
void InstallLayoutStartupUnit();
