/*
 * Lets the user set a filter item's selection type and values by picking rows of a lookup data set
 * in a grid. Execute takes the caller's data set or opens one from the item's lookup SQL, offers
 * the flags the item allows and shows the form. FlagChanged writes the chosen flag straight to the
 * item, where MarkCurrentValues and ApplyChoice read it back. The list of IN values is edited in a
 * working copy, FValues, which reaches the item after OK; a cancel restores the old flag.
 */
#include "framework/ui/E_ChoiceDataSetForFilter.h"

#include "framework/controls/JDBGrid.h"
#include "framework/core/JSysUtils.h"
#include "framework/data/JDBIntf.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSet.h"
#include "platform/data/Fields.h"
#include "platform/gui/Button.h"
#include "platform/gui/ModalRunner.h"

#include <QApplication>
#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>

QString ChoiceFilterFlagCaption(TFilterFlag Flag, const QString &DisplayLabel) {
  // A flag without a case below keeps this empty format and so gets an empty caption.
  const char16_t *Format = u"";
  switch (Flag) {
  case ffEqu:
    Format = u"Pole \"%1\" równe jest ustalonej wartości";
    break;
  case ffLess:
    Format = u"Pole \"%1\" jest mniejsze lub równe od ustalonej wartości";
    break;
  case ffGreater:
    Format = u"Pole \"%1\" jest większe lub równe od ustalonej wartości";
    break;
  case ffBetween:
    Format = u"Pole \"%1\" zawiera się między ustalonymi wartościami";
    break;
  case ffIN:
    Format = u"Pole \"%1\" jest jednym z wybranych elementów (wybór z listy)";
    break;
  case ffAND:
    Format = u"Pole \"%1\" jest częścią ustalonej wartości";
    break;
  case ffLike:
    Format = u"Pole \"%1\" ...zawiera tekst...";
    break;
  case ffLikeBegin:
    Format = u"Pole \"%1\" zaczyna się od...";
    break;
  case ffLogic:
  case ffLogicSQL:
    Format = u"Zachodzi \"%1\" - logiczne";
    break;
  }
  // One pass: a "%" in the label stays as it is.
  QString Text = QString::fromUtf16(Format);
  return Text.replace(QStringLiteral("%1"), DisplayLabel);
}

TEChoiceDataSetForFilter::TEChoiceDataSetForFilter(QWidget *AOwner) : TEOkCancelDlg(AOwner) {
  setObjectName(QStringLiteral("EChoiceDataSetForFilter"));
  setWindowTitle(QStringLiteral("Wybierz wartości dla filtru..."));
  resize(520, 420);
  auto *Top = new QHBoxLayout;
  Top->addWidget(new QLabel(QStringLiteral("Typ selekcji wartości spełniających filtr:"), ClientArea()));
  EFilterFlag = new QComboBox(ClientArea());
  EFilterFlag->setObjectName(QStringLiteral("EFilterFlag"));
  Top->addWidget(EFilterFlag, 1);
  ClientLayout()->addLayout(Top);
  GL = new TGridList(ClientArea());
  GL->setObjectName(QStringLiteral("GL"));
  GL->SetSortWhenTitleClick(true);
  GL->SetOptions((GL->Options() | dgTitles | dgRowSelect) & ~DBGridEHEnums::TDBGridOptions(dgEditing));
  GL->SetDataSource(&DS);
  ClientLayout()->addWidget(GL, 1);
  btHelp()->setVisible(false);
  // The activated signal reports choices made by the user, not setCurrentIndex, so Execute has to
  // call FlagChanged itself after filling the box.
  connect(EFilterFlag, &QComboBox::activated, this, [this] { FlagChanged(); });
}

// The grid and the data source are detached first, so neither still points at the data set when it
// is freed. release() comes before FreeObject so that the smart pointer does not dispose of the
// object a second time. A data set passed in by the caller is not freed here.
TEChoiceDataSetForFilter::~TEChoiceDataSetForFilter() {
  GL->SetDataSource(nullptr);
  DS.SetDataSet(nullptr);
  if (FOwnDataSet && ConnectSupport) {
    QObject *Own = FOwnDataSet.release();
    ConnectSupport->FreeObject(Own);
  }
}

TModalResult TEChoiceDataSetForFilter::Execute(TDataSet *DataSet, TFilterItem *Item) {
  if (!Item)
    return mrCancel;
  FItem = Item;
  // FlagChanged overwrites the item's flag while the dialog is open, so the old one is kept for a
  // cancel.
  const TFilterFlag OldFlag = Item->Flag();
  FValues.Assign(Item->ValueArrayIN());
  FDataSet = DataSet;
  if (!FDataSet && ConnectSupport) {
    try {
      FOwnDataSet.reset(ConnectSupport->OpenClientDataSet(Item->LookUpSQL(), nullptr));
    } catch (const std::exception &) {
      FOwnDataSet.reset(); // the list stays empty
    }
    // FDataSet is the working pointer for either source, while ownership stays with FOwnDataSet.
    // After a failed open it is null, and marking and applying return early.
    FDataSet = FOwnDataSet.get();
  }
  DS.SetDataSet(FDataSet);
  EFilterFlag->clear();
  // The flag's code is stored as item data because skipped flags make the box index differ from
  // the code.
  for (int Code = ffEqu; Code <= ffLogicSQL; ++Code)
    if (Item->AvaibleFlags().Contains(TFilterFlag(Code)))
      EFilterFlag->addItem(ChoiceFilterFlagCaption(TFilterFlag(Code), Item->DisplayLabel()), Code);
  // findData gives -1 when the item's flag is not among those offered; the first entry is then
  // selected and FlagChanged writes its flag to the item.
  const int Index = EFilterFlag->findData(int(Item->Flag()));
  EFilterFlag->setCurrentIndex(Index >= 0 ? Index : 0);
  FlagChanged();
  const TModalResult Result = ShowModalForm(*this);
  if (Result == mrOk) {
    ApplyChoice();
    // For ffIN, ApplyChoice has normally rebuilt FValues by now; for other flags it still holds
    // the values copied at the start.
    Item->ValueArrayIN()->Assign(&FValues);
  } else {
    Item->SetFlag(OldFlag); // a cancelled dialog changes nothing
  }
  return Result;
}

void TEChoiceDataSetForFilter::FlagChanged() {
  if (!FItem || EFilterFlag->currentIndex() < 0)
    return;
  const auto Flag = TFilterFlag(EFilterFlag->currentData().toInt());
  FItem->SetFlag(Flag);
  auto Options = GL->Options();
  // Marking several rows is allowed for ffIN alone; other flags work with the current row.
  if (Flag == ffIN)
    Options |= dgMultiSelect;
  else
    Options &= ~DBGridEHEnums::TDBGridOptions(dgMultiSelect);
  GL->SetOptions(Options);
  MarkCurrentValues();
}

void TEChoiceDataSetForFilter::MarkCurrentValues() {
  if (!FItem || !FDataSet || !FDataSet->Active() || FDataSet->IsEmpty())
    return;
  const QString Key = FItem->LookUpFieldName();
  TField *KeyField = FDataSet->FindField(Key);
  if (!KeyField)
    return;
  try {
    switch (FItem->Flag()) {
    case ffEqu:
    case ffLike: {
      const Variant &Down = FItem->ValueDown();
      // The stored value is looked up only when its variant type equals that of the key field, so
      // a text value is not searched for in a numeric key.
      if (TArrayIN::HasValue(Down) && VarType(Down) == VarType(KeyField->Value()))
        FDataSet->Locate(Key, Down, {});
      break;
    }
    case ffIN: {
      TControlsScope Controls(FDataSet);
      // Locate makes the matching record current and the grid then marks that row; values without
      // a record are passed over.
      for (int I = 0; I < FValues.Count(); ++I)
        if (FDataSet->Locate(Key, FValues.GetValue(I), {}))
          GL->SelectedRows().SetCurrentRowSelected(true);
      break;
    }
    default:
      break;
    }
  } catch (const std::exception &) {
    // A value the key field cannot take marks nothing.
  }
}

void TEChoiceDataSetForFilter::ApplyChoice() {
  if (!FItem || !FDataSet || !FDataSet->Active() || FDataSet->IsEmpty())
    return;
  const QString Key = FItem->LookUpFieldName();
  const QString Result = FItem->LookUpResultFieldName();
  TField *KeyField = FDataSet->FindField(Key);
  // The result field name may be a list separated by ";", of which the first is used: "NAME;CODE"
  // gives NAME. A field that is not found leaves the display text empty.
  TField *ResultField = FDataSet->FindField(Result.section(u';', 0, 0));
  if (!KeyField)
    return;
  switch (FItem->Flag()) {
  case ffEqu:
  case ffLike:
    FItem->SetValueDownText(ResultField ? ResultField->AsString() : QString());
    FItem->SetValueDown(KeyField->Value());
    break;
  case ffIN: {
    FValues.Clear();
    QList<TBookmark> Marks;
    for (int I = 0; I < GL->SelectedRows().Count(); ++I)
      Marks.append(GL->SelectedRows()[I]);
    FValues.AddFieldValues(FDataSet, Key, false, Marks);
    // The key of the current record joins those of the marked rows, so it need not be marked to be
    // chosen.
    FValues.AddValue(KeyField->Value());
    QString Summary;
    {
      TControlsScope Controls(FDataSet);
      // The summary follows the order of FValues: records showing Red and Blue give "Red,Blue". A
      // value whose record is not found adds no text but stays in FValues.
      for (int I = 0; I < FValues.Count(); ++I)
        if (FDataSet->Locate(Key, FValues.GetValue(I), {}) && ResultField)
          Summary = JoinNonEmpty(Summary, ResultField->AsString(), QStringLiteral(","));
    }
    FItem->SetValueDown(KeyField->Value());
    FItem->SetValueDownText(Summary);
    break;
  }
  // For the remaining flags the chosen row is not used; the new flag is already in the item.
  default:
    break;
  }
}

TModalResult ShowChoiceDataSetForFilter(TFilterItem *Item, TDataSet *DataSet, const QString &, const QString &, int,
                                        TDataSet *) {
  // The parent is looked up only when an application object exists. The dialog lives on the stack,
  // so a data set it opened is released before the result reaches the caller.
  TEChoiceDataSetForFilter Dialog(qApp ? QApplication::activeWindow() : nullptr);
  return Dialog.Execute(DataSet, Item);
}
