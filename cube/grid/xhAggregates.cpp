#include "cube/grid/xhAggregates.h"

#include "cube/engine/xhFormula.h"
#include "cube/engine/gui/xhFormulaForm.h"
#include "cube/engine/xhFunctionDefs.h"
#include "cube/engine/xhGridInfo.h"
#include "cube/engine/xhSummarySettings.h"
#include "cube/engine/gui/xhTreeView.h"
#include "cube/grid/xhDialogParts.h"
#include "cube/grid/xhInternalGridCube.h"
#include "cube/grid/xhVorantisGrid.h"
#include "platform/classes/Component.h"
#include "platform/gui/BitmapResource.h"
#include "platform/gui/Button.h"
#include "platform/gui/CheckListBox.h"
#include "platform/gui/ImageList.h"
#include "platform/gui/InputQuery.h"
#include "platform/gui/ModalRunner.h"
#include "platform/gui/PageControl.h"
#include "platform/rtl/FormatFloat.h"
#include "platform/rtl/FormatSettings.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMetaEnum>
#include <QSplitter>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

using namespace CubeTexts;

namespace {

constexpr double ExampleValue = 1234567.089;
// Function and display-variant definitions past these indexes are the user's own.
constexpr int LastStandardFunction = 10;
constexpr int LastStandardSubFunction = 8;

const char *const TreeImageNames[] = {"SUMMARIES",        "AGGREGATIONS",     "CALCULATOR",     "AGGREGATIONS",
                                      "SUB_RANKBYROW",    "SUB_RANKBYCOL",    "SUB_PERCBYROW",  "SUB_PERCBYCOL",
                                      "SUB_COMPAREBYROW", "SUB_COMPAREBYCOL", "SUB_CUMULATROW", "SUB_CUMULATCOL",
                                      "CALCULATOR",       "CALCULATOR",       "CALCULATOR",     "CALCULATOR",
                                      "CALCULATOR"};

// One page of definitions: a check list with its tools, a name edit and the enumeration name.
struct TDefPage {
  TCheckListBox *List;
  QToolButton *Add, *Delete, *All, *None, *Inverse;
  QLineEdit *Name;
  QLabel *EnumName;
};

TDefPage MakeDefPage(QWidget *Page, const char *Prefix) {
  const QString P = QString::fromLatin1(Prefix);
  TDefPage D;
  auto *Layout = new QVBoxLayout(Page);
  auto *Bar = new QHBoxLayout;
  D.Add = DialogToolButton(Page, "", QStringLiteral("+"));
  D.Delete = DialogToolButton(Page, "", QStringLiteral("\u2715"));
  D.All = DialogToolButton(Page, "", QStringLiteral("\u2611"));
  D.None = DialogToolButton(Page, "", QStringLiteral("\u2610"));
  D.Inverse = DialogToolButton(Page, "", QStringLiteral("\u21c4"));
  for (QToolButton *B : {D.Add, D.Delete, D.All, D.None, D.Inverse})
    Bar->addWidget(B);
  Bar->addStretch(1);
  D.List = new TCheckListBox(Page);
  D.List->setObjectName(P + QStringLiteral("List"));
  D.Name = new QLineEdit(Page);
  D.EnumName = new QLabel(Page);
  Layout->addLayout(Bar);
  Layout->addWidget(D.List, 1);
  Layout->addWidget(D.Name);
  Layout->addWidget(D.EnumName);
  return D;
}

TxhTreeNode *XNode(TTreeNode *Node) { return static_cast<TxhTreeNode *>(Node); }

bool ItemVisible(TTreeNode *Node) {
  switch (Node->Level()) {
  case 0: return static_cast<TSummaryInfo *>(Node->Data())->Visible();
  case 1: return static_cast<TFunctionInfo *>(Node->Data())->Visible();
  default: return static_cast<TSubFunctionInfo *>(Node->Data())->Visible();
  }
}

void SetItemVisible(TTreeNode *Node, bool Value) {
  switch (Node->Level()) {
  case 0: static_cast<TSummaryInfo *>(Node->Data())->SetVisible(Value); break;
  case 1: static_cast<TFunctionInfo *>(Node->Data())->SetVisible(Value); break;
  default: static_cast<TSubFunctionInfo *>(Node->Data())->SetVisible(Value); break;
  }
}

} // namespace

QStringList FormatMaskChoices(const QString &Current) {
  const TFormatSettings &S = FormatSettings();
  const QString C = S.CurrencyString;
  const auto Currency = [&](const QString &Number) {
    switch (S.CurrencyFormat) {
    case 1: return Number + C;
    case 2: return C + u' ' + Number;
    case 3: return Number + u' ' + C;
    default: return C + Number;
    }
  };
  return {Current,
          QStringLiteral("#,##0.00"),
          QStringLiteral("#,##0"),
          Currency(QStringLiteral("#,##0.00")),
          Currency(QStringLiteral("#,##0")),
          QStringLiteral("#,##0 kg"),
          QStringLiteral("#,##0 ft")};
}

TfmAggregates::TfmAggregates(QWidget *Owner) : TForm(Owner), FImages(std::make_unique<TImageList>(16, 16)) {
  {
    TImageList Labels(15, 15), Captions(16, 16);
    LoadInternalGridImages(Labels, Captions); // registers the bitmaps the tree uses
  }
  for (const char *Name : TreeImageNames)
    FImages->Add(LoadBitmapResource(QString::fromLatin1(Name)));
  setObjectName(QStringLiteral("fmAggregates"));
  SetBorderStyle(bsSizeToolWin);
  SetPosition(poScreenCenter);
  resize(600, 440);

  PC = new TPageControl(this);
  tsSumSettings = new QWidget;
  tsFunSettings = new QWidget;
  tsSubFunSettings = new QWidget;
  PC->AddPage(tsSumSettings, QString());
  PC->AddPage(tsFunSettings, QString());
  PC->AddPage(tsSubFunSettings, QString());

  auto *Splitter = new QSplitter(tsSumSettings);
  auto *SumLayout = new QVBoxLayout(tsSumSettings);
  SumLayout->setContentsMargins(0, 0, 0, 0);
  SumLayout->addWidget(Splitter);
  auto *Left = new QWidget(Splitter);
  auto *LeftLayout = new QVBoxLayout(Left);
  LeftLayout->setContentsMargins(0, 0, 0, 0);
  pnSum = DialogHeader(Left);
  auto *Bar = new QHBoxLayout;
  tbAddSummary = DialogToolButton(Left, "tbAddSummary", QStringLiteral("+"));
  tbRemoveSummary = DialogToolButton(Left, "tbRemoveSummary", QStringLiteral("\u2715"));
  tbSelectAllSum = DialogToolButton(Left, "tbSelectAllSum", QStringLiteral("\u2611"));
  tbSelectNoneSum = DialogToolButton(Left, "tbSelectNoneSum", QStringLiteral("\u2610"));
  tbInverseSum = DialogToolButton(Left, "tbInverseSum", QStringLiteral("\u21c4"));
  for (QToolButton *B : {tbAddSummary, tbRemoveSummary, tbSelectAllSum, tbSelectNoneSum, tbInverseSum})
    Bar->addWidget(B);
  Bar->addStretch(1);
  tv = new TxhTreeView(Left);
  tv->setObjectName(QStringLiteral("tv"));
  tv->SetReadOnly(true);
  tv->SetDragMode(dmAutomatic);
  tv->SetCheckMode(cmSingle);
  tv->SetImages(FImages.get());
  LeftLayout->addWidget(pnSum);
  LeftLayout->addLayout(Bar);
  LeftLayout->addWidget(tv, 1);

  auto *Right = new QWidget(Splitter);
  auto *RightLayout = new QVBoxLayout(Right);
  RightLayout->setContentsMargins(0, 0, 0, 0);
  pnItemProps = DialogHeader(Right);
  pnSummary = new QWidget(Right);
  auto *SummaryLayout = new QVBoxLayout(pnSummary);
  SummaryLayout->setContentsMargins(0, 0, 0, 0);
  auto *TopPanel = new QGridLayout;
  lbFormatMask1 = new QLabel(pnSummary);
  cbFormat1 = new QComboBox(pnSummary);
  cbFormat1->setObjectName(QStringLiteral("cbFormat1"));
  cbFormat1->setEditable(true);
  lbFormatExample1 = new QLabel(pnSummary);
  lbExample1 = new QLabel(pnSummary);
  TopPanel->addWidget(lbFormatMask1, 0, 0);
  TopPanel->addWidget(cbFormat1, 0, 1);
  TopPanel->addWidget(lbFormatExample1, 1, 0);
  TopPanel->addWidget(lbExample1, 1, 1);
  SummaryLayout->addLayout(TopPanel);
  FormulaPanel = new QWidget(pnSummary);
  auto *Formula = new QVBoxLayout(FormulaPanel);
  Formula->setContentsMargins(0, 0, 0, 0);
  lbFormula = new QLabel(FormulaPanel);
  edFormula = new QTextEdit(FormulaPanel);
  edFormula->setReadOnly(true);
  btnFormula = new TButton(FormulaPanel);
  btnFormula->setObjectName(QStringLiteral("btnFormula"));
  btnFormula->setAutoDefault(false);
  lbHasErrors = new QLabel(FormulaPanel);
  lbHasErrors->setStyleSheet(QStringLiteral("color: red"));
  Formula->addWidget(lbFormula);
  Formula->addWidget(edFormula, 1);
  auto *FormulaButtons = new QHBoxLayout;
  FormulaButtons->addWidget(lbHasErrors);
  FormulaButtons->addStretch(1);
  FormulaButtons->addWidget(btnFormula);
  Formula->addLayout(FormulaButtons);
  SummaryLayout->addWidget(FormulaPanel, 1);
  pnFormat = new QWidget(Right);
  auto *FormatLayout = new QGridLayout(pnFormat);
  FormatLayout->setContentsMargins(0, 0, 0, 0);
  lbFormatMask = new QLabel(pnFormat);
  cbFormat = new QComboBox(pnFormat);
  cbFormat->setObjectName(QStringLiteral("cbFormat"));
  cbFormat->setEditable(true);
  lbFormatExample = new QLabel(pnFormat);
  lbExample = new QLabel(pnFormat);
  FormatLayout->addWidget(lbFormatMask, 0, 0);
  FormatLayout->addWidget(cbFormat, 0, 1);
  FormatLayout->addWidget(lbFormatExample, 1, 0);
  FormatLayout->addWidget(lbExample, 1, 1);
  FormatLayout->setRowStretch(2, 1);
  pnNoProps = new QLabel(Right);
  pnNoProps->setAlignment(Qt::AlignCenter);
  RightLayout->addWidget(pnItemProps);
  RightLayout->addWidget(pnSummary, 1);
  RightLayout->addWidget(pnFormat, 1);
  RightLayout->addWidget(pnNoProps, 1);
  pnSummary->hide();
  pnFormat->hide();

  const TDefPage Fun = MakeDefPage(tsFunSettings, "cbFunctions");
  cbFunctions = Fun.List;
  tbAddFunction = Fun.Add;
  tbFuncDelete = Fun.Delete;
  tbSelectAllFun = Fun.All;
  tbSelectNoneFun = Fun.None;
  tbInverseFun = Fun.Inverse;
  edFunName = Fun.Name;
  lbFunEnumName = Fun.EnumName;
  const TDefPage Sub = MakeDefPage(tsSubFunSettings, "cbSubFunctions");
  cbSubFunctions = Sub.List;
  tbAddSubFunction = Sub.Add;
  tbRemoveSubFunction = Sub.Delete;
  tbSelectAllSubFun = Sub.All;
  tbSelectNoneSubFun = Sub.None;
  tbInverseSubFun = Sub.Inverse;
  edSubFunName = Sub.Name;
  lbSubFunEnumName = Sub.EnumName;

  auto *Main = new QVBoxLayout(this);
  Main->addWidget(PC, 1);
  AddOkCancelRow(this, Main, btnOk, "btnOk", btnCancel);
  btnCancel->SetModalResult(mrCancel);

  // FormCreate's texts.
  tbAddSummary->setToolTip(xhaAddNewSummary.Localized());
  tbRemoveSummary->setToolTip(xhaRemoveSummary.Localized());
  tbSelectAllSum->setToolTip(xhSelectAll.Localized());
  tbSelectNoneSum->setToolTip(xhSelectNone.Localized());
  tbInverseSum->setToolTip(xhInverse.Localized());
  setWindowTitle(CubeTexts::xhSumSettings.Localized());
  btnOk->setText(xhOK.Localized());
  btnCancel->setText(xhCancel.Localized());

  connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
  connect(tv, &TCustomTreeView::CurrentNodeChanged, this, [this](TTreeNode *Node) {
    if (!FBuilding)
      tvChange(Node);
  });
  tv->OnCheckTreeItem = [this](TxhCustomTreeView *, TxhTreeNode *Node, TCheckBoxState &State) {
    if (!FBuilding)
      tvCheckTreeItem(Node, State == cbChecked);
  };
  tv->OnDragOver = [this](TCustomTreeView *, QWidget *Source, int X, int Y, bool &Accept) {
    Accept = Source == tv;
    if (!Accept)
      return;
    tv->ScrollWhileDragging(X, Y);
  };
  tv->OnDragDrop = [this](TCustomTreeView *, QWidget *, int, int) { tvDragDrop(); };
  connect(tbSelectAllSum, &QToolButton::clicked, this, [this] { SelectAllSum(true); });
  connect(tbSelectNoneSum, &QToolButton::clicked, this, [this] { SelectAllSum(false); });
  connect(tbInverseSum, &QToolButton::clicked, this, [this] { tbInverseSumClick(); });
  connect(tbAddSummary, &QToolButton::clicked, this, [this] { tbAddSummaryClick(); });
  connect(tbRemoveSummary, &QToolButton::clicked, this, [this] { tbRemoveSummaryClick(); });
  connect(btnFormula, &QPushButton::clicked, this, [this] { btnFormulaClick(); });
  connect(cbFormat1, &QComboBox::currentTextChanged, this, [this] { cbFormat1Change(); });
  connect(cbFormat, &QComboBox::currentTextChanged, this, [this] { cbFormatChange(); });
  PC->OnChange = [this](TPageControl *) { BuildTree(); };

  cbFunctions->OnClick = [this](TCheckListBox *) { cbFunctionsClick(); };
  cbSubFunctions->OnClick = [this](TCheckListBox *) { cbSubFunctionsClick(); };
  cbFunctions->OnClickCheck = [this](TCheckListBox *) { FunctionChecks(false); };
  cbSubFunctions->OnClickCheck = [this](TCheckListBox *) { FunctionChecks(true); };
  connect(tbSelectAllFun, &QToolButton::clicked, this, [this] { SetAllDefs(false, 1); });
  connect(tbSelectNoneFun, &QToolButton::clicked, this, [this] { SetAllDefs(false, 0); });
  connect(tbInverseFun, &QToolButton::clicked, this, [this] { SetAllDefs(false, 2); });
  connect(tbSelectAllSubFun, &QToolButton::clicked, this, [this] { SetAllDefs(true, 1); });
  connect(tbSelectNoneSubFun, &QToolButton::clicked, this, [this] { SetAllDefs(true, 0); });
  connect(tbInverseSubFun, &QToolButton::clicked, this, [this] { SetAllDefs(true, 2); });
  connect(tbAddFunction, &QToolButton::clicked, this, [this] { AddDef(false); });
  connect(tbAddSubFunction, &QToolButton::clicked, this, [this] { AddDef(true); });
  connect(tbFuncDelete, &QToolButton::clicked, this, [this] { DeleteDef(false); });
  connect(tbRemoveSubFunction, &QToolButton::clicked, this, [this] { DeleteDef(true); });
  connect(edFunName, &QLineEdit::textEdited, this, [this](const QString &Text) {
    const int I = cbFunctions->ItemIndex();
    if (I < 0 || I >= FEditFunctionDefs->Count())
      return;
    FEditFunctionDefs->Items(I)->SetDisplayName(Text);
    cbFunctions->SetText(I, Text);
  });
  connect(edSubFunName, &QLineEdit::textEdited, this, [this](const QString &Text) {
    const int I = cbSubFunctions->ItemIndex();
    if (I < 0 || I >= FEditSubFunctionDefs->Count())
      return;
    FEditSubFunctionDefs->Items(I)->SetDisplayName(Text);
    cbSubFunctions->SetText(I, Text);
  });
}

TfmAggregates::~TfmAggregates() {
  // The tree points into the copies.
  tv->Items().Clear();
}

void TfmAggregates::Prepare(TGridInfo *View, const QString &Page, bool Designing) {
  FView = View;
  FWatch.WatchView(View);
  FDesigning = Designing;
  TSummarySettings *Live = View->SummarySettings();
  for (int I = 0; I < Live->Count(); ++I)
    Live->Items(I)->SetSourceIndex(I);
  tv->Items().Clear();
  FSummary = nullptr;
  FSubFunction = nullptr;
  FEditSettings = std::make_unique<TSummarySettings>(nullptr);
  FEditSettings->Assign(Live);
  FEditFunctionDefs = std::make_unique<TFunctionDefs>(nullptr);
  FEditFunctionDefs->Assign(View->FunctionDefs());
  FEditSubFunctionDefs = std::make_unique<TSubFunctionDefs>(nullptr);
  FEditSubFunctionDefs->Assign(View->SubFunctionDefs());
  BuildTree();
  if (FDesigning && Page == QStringLiteral("subfun"))
    PC->SetActivePage(tsSubFunSettings);
  else if (FDesigning && Page == QStringLiteral("fun"))
    PC->SetActivePage(tsFunSettings);
  else
    PC->SetActivePage(tsSumSettings);
}

bool TfmAggregates::Execute(TCustomVorantisGrid *Grid, const QString &Page) {
  FInputFont = Grid->font();
  Prepare(Grid->GridInfo(), Page, Grid->ComponentState().testFlag(csDesigning));
  // The grid may be gone when the loop ends: only the watched view is used after it.
  if (ShowModalForm(*this) != mrOk || FWatch.Lost())
    return false;
  FEditSettings->ApplyTo(FView->SummarySettings());
  return true;
}

bool TfmAggregates::Execute(TGridInfo *View, const QString &Page) {
  const TComponent *Owner = View->ViewOwner();
  Prepare(View, Page, Owner && Owner->ComponentState().testFlag(csDesigning));
  if (ShowModalForm(*this) != mrOk || FWatch.Lost())
    return false;
  FEditSettings->ApplyTo(View->SummarySettings());
  return true;
}

void TfmAggregates::showEvent(QShowEvent *Event) {
  TForm::showEvent(Event);
  for (int I = 0; I < PC->PageCount(); ++I)
    PC->SetTabVisible(I, FDesigning);
  if (!FDesigning)
    PC->SetActivePage(tsSumSettings);
  PC->SetCaption(0, CubeTexts::xhSumSettings.Localized());
  PC->SetCaption(1, xhFunSettings.Localized());
  PC->SetCaption(2, xhSubFunSettings.Localized());
  pnSum->setText(xhSummariesNode.Localized());
  pnItemProps->setText(xhItemProps.Localized());
  pnNoProps->setText(xhNoPropertiesCaption.Localized());
  lbFormula->setText(xhaSummarySettings.Localized());
  lbFormatMask->setText(xhaFormatMask.Localized());
  lbFormatMask1->setText(xhaFormatMask.Localized());
  btnFormula->setText(xhEditFormula.Localized());
  btnFormula->setFixedWidth(QFontMetrics(btnFormula->font()).horizontalAdvance(btnFormula->text()) + 50);
  lbHasErrors->setText(xhInvalidFormula.Localized());
  lbFormatExample->setText(xhFormatExample.Localized());
  lbFormatExample1->setText(xhFormatExample.Localized());
  if (tv->Items().GetFirstNode() && !tv->Selected())
    tv->SetSelected(tv->Items().GetFirstNode());
}

// --- the tree

void TfmAggregates::BuildTree() {
  if (!FEditSettings)
    return;
  FBuilding = true;
  tv->Items().BeginUpdate();
  tv->Items().Clear();
  for (int I = 0; I < FEditSettings->Count(); ++I)
    AddSummaryNode(FEditSettings->Items(I));
  RefreshChecks();
  tv->Items().EndUpdate();
  FBuilding = false;
  FillDefLists();
  FSummary = nullptr;
  FSubFunction = nullptr;
  tvChange(tv->Selected());
}

void TfmAggregates::AddSummaryNode(TSummaryInfo *Summary) {
  TTreeNode *Node = tv->Items().AddChildObject(nullptr, Summary->DisplayName(), Summary);
  Node->SetImageIndex(Summary->IsCalculated() ? 2 : 0);
  const int Functions = Summary->IsCalculated() ? 1 : FEditFunctionDefs->Count();
  for (int F = 0; F < Functions && F < TSummaryInfo::FunctionTypeCount; ++F) {
    TFunctionDef *Def = FEditFunctionDefs->Items(F);
    if (!Def->UserAllowed())
      continue;
    TFunctionInfo *Function = Summary->GetFunctionInfo(TFunction(F));
    TTreeNode *FNode = tv->Items().AddChildObject(Node, Def->DisplayName(), Function);
    FNode->SetImageIndex(1);
    for (int J = 0; J < FEditSubFunctionDefs->Count() && J < TFunctionInfo::SubFunctionTypeCount; ++J) {
      TSubFunctionDef *SubDef = FEditSubFunctionDefs->Items(J);
      if (!SubDef->UserAllowed())
        continue;
      TTreeNode *SNode = tv->Items().AddChildObject(FNode, SubDef->DisplayName(), Function->SubFunction(TSubFunction(J)));
      SNode->SetImageIndex(J < 9 ? J + 3 : 2);
    }
  }
}

void TfmAggregates::RefreshChecks() {
  tv->Items().BeginUpdate();
  for (TTreeNode *N = tv->Items().GetFirstNode(); N; N = N->GetNext()) {
    TxhTreeNode *Node = XNode(N);
    Node->CheckState = ItemVisible(Node) ? cbChecked : cbUnchecked;
    Node->SetStateIndex(Node->CheckState + 1);
  }
  tv->Items().EndUpdate();
}

void TfmAggregates::tvChange(TTreeNode *Node) {
  if (Node && Node->Level() < 2) {
    FSummary = static_cast<TSummaryInfo *>((Node->Level() == 0 ? Node : Node->Parent())->Data());
    FSubFunction = nullptr;
    tbRemoveSummary->setEnabled(FSummary->IsCalculated());
    pnSummary->show();
    pnFormat->hide();
    FillFormatCombo(cbFormat1, FSummary->DefaultFormat());
    FormulaPanel->setVisible(FSummary->IsCalculated());
    if (FSummary->IsCalculated())
      ShowFormula();
  } else if (Node) {
    FSubFunction = static_cast<TSubFunctionInfo *>(Node->Data());
    pnFormat->show();
    pnSummary->hide();
    FillFormatCombo(cbFormat, FSubFunction->FormatString());
    tbRemoveSummary->setEnabled(false);
  } else {
    pnSummary->hide();
    pnFormat->hide();
    tbRemoveSummary->setEnabled(false);
  }
  pnNoProps->setVisible(pnSummary->isHidden() && pnFormat->isHidden());
}

void TfmAggregates::ShowFormula() {
  edFormula->setPlainText(FSummary->Formula());
  bool HasError = false;
  HighlightFormula(edFormula, FView, HasError, FSummary);
  lbHasErrors->setVisible(HasError || !FSummary->FormulaError().isEmpty());
}

void TfmAggregates::FillFormatCombo(QComboBox *Combo, const QString &Current) {
  {
    ++FFilling;
    const QSignalBlocker Quiet(Combo);
    Combo->clear();
    Combo->addItems(FormatMaskChoices(Current));
    Combo->setCurrentIndex(0);
    FitComboToContents(Combo);
    --FFilling;
  }
  if (Combo == cbFormat1)
    cbFormat1Change();
  else
    cbFormatChange();
}

void TfmAggregates::cbFormat1Change() {
  const QString Mask = cbFormat1->currentText();
  lbExample1->setText(FormatFloat(Mask, ExampleValue));
  if (FSummary)
    FSummary->SetDefaultFormat(Mask);
}

void TfmAggregates::cbFormatChange() {
  const QString Mask = cbFormat->currentText();
  lbExample->setText(FormatFloat(Mask, ExampleValue));
  if (FSubFunction)
    FSubFunction->SetFormatString(Mask);
}

void TfmAggregates::tvCheckTreeItem(TxhTreeNode *Node, bool Checked) {
  SetItemVisible(Node, Checked);
  // The node's own mark is set after this handler; the others follow their items now.
  for (TTreeNode *N = tv->Items().GetFirstNode(); N; N = N->GetNext())
    if (N != Node) {
      TxhTreeNode *Other = XNode(N);
      Other->CheckState = ItemVisible(Other) ? cbChecked : cbUnchecked;
      Other->SetStateIndex(Other->CheckState + 1);
    }
}

void TfmAggregates::SelectAllSum(bool Checked) {
  for (TTreeNode *N = tv->Items().GetFirstNode(); N; N = N->GetNext())
    SetItemVisible(N, Checked);
  RefreshChecks();
}

void TfmAggregates::tbInverseSumClick() {
  for (TTreeNode *N = tv->Items().GetFirstNode(); N; N = N->GetNext())
    if (!N->HasChildren() && N->Level() == 2) {
      auto *Sub = static_cast<TSubFunctionInfo *>(N->Data());
      Sub->SetVisible(!Sub->Visible());
    }
  RefreshChecks();
}

// --- calculated summaries

void TfmAggregates::tbAddSummaryClick() {
  const QString Default = xhaDefaultSummaryName.Localized();
  QString Name = Default;
  // A cancelled box leaves the default, which adds nothing.
  WideInputQuery(xhaAddNewSummary.Localized(), xhaNewSummaryName.Localized(), Name, this,
                 FInputFont ? &*FInputFont : nullptr);
  if (Name == Default)
    return;
  TSummaryInfo *Summary = FEditSettings->Add();
  Summary->SetView(FView);
  Summary->SetFormula(QStringLiteral("0"));
  Summary->SetDisplayName(Name);
  Summary->SetFieldName(Name);
  AddSummaryNode(Summary);
  TTreeNode *Node = tv->Items().TopLevelItem(tv->Items().TopLevelCount() - 1);
  if (TTreeNode *First = Node->GetFirstChild()) {
    if (TTreeNode *FirstSub = First->GetFirstChild())
      SetItemVisible(FirstSub, true);
    else
      SetItemVisible(First, true);
  }
  RefreshChecks();
  tv->SetSelected(Node);
}

void TfmAggregates::tbRemoveSummaryClick() {
  if (!FSummary || !FSummary->IsCalculated())
    return;
  TSummaryInfo *Summary = FSummary;
  for (TTreeNode *Node = tv->Items().GetFirstNode(); Node; Node = Node->GetNextSibling())
    if (Node->Data() == Summary) {
      FBuilding = true;
      tv->Items().Delete(Node);
      FBuilding = false;
      break;
    }
  FSummary = nullptr;
  delete Summary;
  tvChange(tv->Selected());
}

void TfmAggregates::btnFormulaClick() {
  if (!FSummary)
    return;
  TfmFormula Editor(this);
  if (!Editor.Execute(FView, FSummary) || FWatch.Lost())
    return;
  FSummary->SetFormula(Editor.FormulaText());
  ShowFormula();
}

void TfmAggregates::tvDragDrop() {
  TTreeNode *N = tv->Selected();
  TTreeNode *T = tv->DropTarget();
  if (!N || !T || N == T || N->Level() != 0 || T->Level() != 0)
    return;
  auto *Summary = static_cast<TSummaryInfo *>(N->Data());
  auto *Target = static_cast<TSummaryInfo *>(T->Data());
  FBuilding = true;
  N->MoveTo(T, naInsert);
  tv->SetSelected(N);
  FBuilding = false;
  const int From = Summary->Index(), To = Target->Index();
  Summary->MoveTo(From < To ? To - 1 : To);
}

// --- function and display-variant pages

void TfmAggregates::FillDefLists() {
  cbFunctions->Clear();
  cbSubFunctions->Clear();
  if (!FDesigning)
    return;
  for (int I = 0; I < FEditFunctionDefs->Count(); ++I)
    cbFunctions->Add(FEditFunctionDefs->Items(I)->DisplayName(), FEditFunctionDefs->Items(I)->UserAllowed());
  for (int I = 0; I < FEditSubFunctionDefs->Count(); ++I)
    cbSubFunctions->Add(FEditSubFunctionDefs->Items(I)->DisplayName(), FEditSubFunctionDefs->Items(I)->UserAllowed());
  cbFunctions->SetItemIndex(0);
  cbSubFunctions->SetItemIndex(0);
  cbFunctionsClick();
  cbSubFunctionsClick();
}

void TfmAggregates::cbFunctionsClick() {
  const int I = cbFunctions->ItemIndex();
  const bool Valid = I >= 0 && I < FEditFunctionDefs->Count();
  edFunName->setText(Valid ? FEditFunctionDefs->Items(I)->DisplayName() : QString());
  lbFunEnumName->setText(Valid ? QString::fromLatin1(QMetaEnum::fromType<TFunction>().valueToKey(I)) : QString());
  // Only the last user definition: a definition's function is its position.
  tbFuncDelete->setEnabled(Valid && I > LastStandardFunction && I == FEditFunctionDefs->Count() - 1);
}

void TfmAggregates::cbSubFunctionsClick() {
  const int I = cbSubFunctions->ItemIndex();
  const bool Valid = I >= 0 && I < FEditSubFunctionDefs->Count();
  edSubFunName->setText(Valid ? FEditSubFunctionDefs->Items(I)->DisplayName() : QString());
  lbSubFunEnumName->setText(Valid ? QString::fromLatin1(QMetaEnum::fromType<TSubFunction>().valueToKey(I)) : QString());
  tbRemoveSubFunction->setEnabled(Valid && I > LastStandardSubFunction && I == FEditSubFunctionDefs->Count() - 1);
}

void TfmAggregates::FunctionChecks(bool Sub) {
  if (Sub)
    for (int I = 0; I < FEditSubFunctionDefs->Count(); ++I)
      FEditSubFunctionDefs->Items(I)->SetUserAllowed(cbSubFunctions->Checked(I));
  else
    for (int I = 0; I < FEditFunctionDefs->Count(); ++I)
      FEditFunctionDefs->Items(I)->SetUserAllowed(cbFunctions->Checked(I));
}

void TfmAggregates::SetAllDefs(bool Sub, int Mode) {
  TCheckListBox *List = Sub ? cbSubFunctions : cbFunctions;
  for (int I = 0; I < List->Count(); ++I)
    List->SetChecked(I, Mode == 2 ? !List->Checked(I) : Mode == 1);
  FunctionChecks(Sub);
}

void TfmAggregates::AddDef(bool Sub) {
  if (Sub) {
    if (FEditSubFunctionDefs->Count() >= TSubFunctionDefs::MaxCount)
      return;
    FEditSubFunctionDefs->Add();
  } else {
    if (FEditFunctionDefs->Count() >= TFunctionDefs::MaxCount)
      return;
    FEditFunctionDefs->Add();
  }
  BuildTree();
  TCheckListBox *List = Sub ? cbSubFunctions : cbFunctions;
  List->SetItemIndex(List->Count() - 1);
  Sub ? cbSubFunctionsClick() : cbFunctionsClick();
}

void TfmAggregates::DeleteDef(bool Sub) {
  TCheckListBox *List = Sub ? cbSubFunctions : cbFunctions;
  const int I = List->ItemIndex();
  const int Count = Sub ? FEditSubFunctionDefs->Count() : FEditFunctionDefs->Count();
  const int Last = Sub ? LastStandardSubFunction : LastStandardFunction;
  if (I <= Last || I != Count - 1)
    return;
  if (Sub)
    delete FEditSubFunctionDefs->Items(I);
  else
    delete FEditFunctionDefs->Items(I);
  BuildTree();
  List->SetItemIndex(List->Count() - 1);
  Sub ? cbSubFunctionsClick() : cbFunctionsClick();
}

void TfmAggregates::btnOkClick() {
  if (FWatch.Lost()) {
    SetModalResult(mrCancel);
    return;
  }
  if (FDesigning) {
    FView->FunctionDefs()->Assign(FEditFunctionDefs.get());
    FView->SubFunctionDefs()->Assign(FEditSubFunctionDefs.get());
  }
  // The marks are the items' visibility already; the variants settle it
  // (a summary's or function's own switch would also show its plain value).
  for (TTreeNode *N = tv->Items().GetFirstNode(); N; N = N->GetNext())
    if (!N->HasChildren())
      SetItemVisible(N, XNode(N)->CheckState == cbChecked);
  SetModalResult(mrOk);
}
