/*
 * Edits the row, column and page layout of a view on copies, and applies it on OK. Prepare makes
 * one TDimStateData for each dimension and hangs it on a tree node; FData owns the copies, the
 * nodes only point at them. Selecting another node saves the editors into the old node's copy and
 * loads the new one's. Dropping a node moves it in the tree only. OK saves the current node, reads
 * the areas from the tree, rebuilds changed range dimensions and then updates the view in one
 * bracket. If the watched view data go, Forget drops all pointers and closes the form.
 */
#include "cube/grid/xhDimMapForm.h"

#include "cube/engine/xhDimensionStates.h"
#include "cube/engine/xhDimensions.h"
#include "cube/engine/xhGridInfo.h"
#include "cube/engine/gui/xhTreeView.h"
#include "cube/engine/xhVorantis.h"
#include "cube/grid/xhDialogParts.h"
#include "cube/grid/xhDimValuesForm.h"
#include "platform/data/DataSet.h"
#include "platform/gui/BitmapResource.h"
#include "platform/gui/Button.h"
#include "platform/gui/ImageList.h"
#include "platform/gui/ModalRunner.h"
#include "platform/gui/UpDown.h"
#include "platform/rtl/FloatText.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRadioButton>
#include <QSplitter>
#include <QVBoxLayout>

using namespace CubeTexts;

namespace {

// The three area icons: rows as horizontal bars, columns as vertical bars,
// the page area as a sheet.
QPixmap PaintArea(int Area) {
  QPixmap Image(16, 16);
  Image.fill(Qt::transparent);
  QPainter P(&Image);
  P.setPen(QColor(0x40, 0x40, 0x40));
  P.setBrush(QColor(0xff, 0xff, 0xff));
  P.drawRect(1, 1, 13, 13);
  const QColor Fill = Area == 0 ? QColor(0x30, 0x70, 0xc0) : Area == 1 ? QColor(0x30, 0x90, 0x40) : QColor(0xc0, 0x80, 0x20);
  // The bars start at 3, 7 and 11 and are 2 pixels thick, so the last one ends at 12, inside the
  // sheet's frame.
  for (int I = 0; I < 3; ++I) {
    if (Area == 0)
      P.fillRect(3, 3 + 4 * I, 10, 2, Fill);
    else if (Area == 1)
      P.fillRect(3 + 4 * I, 3, 2, 10, Fill);
  }
  if (Area == 2)
    P.fillRect(3, 3, 10, 3, Fill);
  return Image;
}

bool HasAttributes(const TDimensionState *State) {
  return State && State->Dimension() && State->Dimension()->Attributes.Count() > 0;
}

} // namespace

bool FillAttributeCombo(QComboBox *Combo, const TDimensionState *State, const QString &Selected) {
  Combo->clear();
  if (!HasAttributes(State)) {
    Combo->addItem(xhDefaultAttributeName.Localized());
    Combo->setCurrentIndex(0);
    return false;
  }
  const TAttributeList &Names = State->Dimension()->Attributes;
  for (int32_t I = 0; I < Names.Count(); ++I)
    Combo->addItem(Names.Strings(I));
  // Qt selects the first item when an empty combo is filled. The reset makes a name that is not in
  // the list show as no choice instead of as the first attribute.
  Combo->setCurrentIndex(-1);
  for (int32_t I = 0; I < Names.Count(); ++I)
    if (Names.Strings(I) == Selected) {
      Combo->setCurrentIndex(I);
      break;
    }
  return true;
}

// Reads the state's present settings over the copy, so it serves both the first fill and a reload
// after the members dialog. Value must not be null. The range fields are written only for a
// range-based dimension and otherwise keep what they had.
void TDimStateData::Load(TDimensionState *Value) {
  State = Value;
  SortType = State->SortType();
  TotalAppearance = State->TotalAppearance();
  Attribute = State->DisplayAttribute();
  const TDimension *Dim = State->Dimension();
  IsRange = Dim && Dim->RangeBased;
  if (IsRange) {
    RangeMemberCount = Dim->RangeMemberCount;
    RangeMethod = TTransformMethod(Dim->RangeTransformMethod);
  }
}

TfmDimMap::TfmDimMap(QWidget *Owner) : TForm(Owner), FImages(std::make_unique<TImageList>(16, 16)) {
  // The static initializer runs once in the process, so the bitmaps are registered once however
  // many forms are made.
  static const bool Registered = [] {
    RegisterBitmapResource(QStringLiteral("DIMAREAROWS"), [] { return PaintArea(0); });
    RegisterBitmapResource(QStringLiteral("DIMAREACOLS"), [] { return PaintArea(1); });
    RegisterBitmapResource(QStringLiteral("DIMAREAPAGE"), [] { return PaintArea(2); });
    return true;
  }();
  Q_UNUSED(Registered);
  // The loading order fixes the image index: 0 rows, 1 columns, 2 page. The drop and OK code read
  // a node's area back from this index, so the order must not change.
  for (const char *Name : {"DIMAREAROWS", "DIMAREACOLS", "DIMAREAPAGE"})
    FImages->Add(LoadBitmapResource(QString::fromLatin1(Name)));
  setObjectName(QStringLiteral("fmDimMap"));
  SetBorderStyle(bsSizeToolWin);
  SetPosition(poScreenCenter);
  resize(520, 380);

  auto *Splitter = new QSplitter(this);
  auto *LeftPanel = new QWidget(Splitter);
  auto *LeftLayout = new QVBoxLayout(LeftPanel);
  LeftLayout->setContentsMargins(0, 0, 0, 0);
  pnDimensions = DialogHeader(LeftPanel);
  tvDimMap = new TxhTreeView(LeftPanel);
  tvDimMap->setObjectName(QStringLiteral("tvDimMap"));
  tvDimMap->SetImages(FImages.get());
  tvDimMap->SetDragMode(dmAutomatic);
  LeftLayout->addWidget(pnDimensions);
  LeftLayout->addWidget(tvDimMap, 1);

  auto *RightPanel = new QWidget(Splitter);
  auto *RightLayout = new QVBoxLayout(RightPanel);
  RightLayout->setContentsMargins(0, 0, 0, 0);
  pnItemProp = DialogHeader(RightPanel);
  pnNoProps = new QLabel(RightPanel);
  pnNoProps->setAlignment(Qt::AlignCenter);
  pnNoProps->setWordWrap(true);
  pnDimensionProps = new QWidget(RightPanel);
  auto *Props = new QFormLayout(pnDimensionProps);
  lblTA = new QLabel(pnDimensionProps);
  TACombo = new QComboBox(pnDimensionProps);
  lblSortMethod = new QLabel(pnDimensionProps);
  SortCombo = new QComboBox(pnDimensionProps);
  lblAttribute = new QLabel(pnDimensionProps);
  AttributeCombo = new QComboBox(pnDimensionProps);
  Props->addRow(lblTA, TACombo);
  Props->addRow(lblSortMethod, SortCombo);
  Props->addRow(lblAttribute, AttributeCombo);
  TransformGroupBox = new QGroupBox(pnDimensionProps);
  auto *Transform = new QVBoxLayout(TransformGroupBox);
  lblRBD = new QLabel(TransformGroupBox);
  lblMemberCount = new QLabel(TransformGroupBox);
  scMemberCountEdit = new QLineEdit(QStringLiteral("1"), TransformGroupBox);
  scMemberCountEdit->setObjectName(QStringLiteral("scMemberCountEdit"));
  UpDown1 = new TUpDown(TransformGroupBox);
  UpDown1->setObjectName(QStringLiteral("UpDown1"));
  UpDown1->SetAssociate(scMemberCountEdit);
  UpDown1->SetRange(1, 32767);
  EqualDensityRB = new QRadioButton(TransformGroupBox);
  EqualRangeRB = new QRadioButton(TransformGroupBox);
  Transform->addWidget(lblRBD);
  auto *Count = new QHBoxLayout;
  Count->addWidget(lblMemberCount);
  Count->addWidget(scMemberCountEdit);
  Count->addWidget(UpDown1);
  Transform->addLayout(Count);
  Transform->addWidget(EqualDensityRB);
  Transform->addWidget(EqualRangeRB);
  Props->addRow(TransformGroupBox);
  RightLayout->addWidget(pnItemProp);
  RightLayout->addWidget(pnNoProps, 1);
  RightLayout->addWidget(pnDimensionProps, 1);
  pnDimensionProps->hide();

  auto *Main = new QVBoxLayout(this);
  Main->addWidget(Splitter, 1);
  AddOkCancelRow(this, Main, btnOk, "btnOk", btnCancel);

  connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
  connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
  connect(tvDimMap, &TCustomTreeView::CurrentNodeChanged, this, [this](TTreeNode *Node) { tvDimMapChange(Node); });
  connect(tvDimMap, &TCustomTreeView::NodeDoubleClicked, this, [this](TTreeNode *Node) { tvDimMapDblClick(Node); });
  // Only a selected dimension node may be dragged; the area roots are at level 0 and are refused.
  // Scrolling near the edge happens only for an accepted drag.
  tvDimMap->OnDragOver = [this](TCustomTreeView *, QWidget *Source, int X, int Y, bool &Accept) {
    auto *From = qobject_cast<TxhTreeView *>(Source);
    Accept = From && From->Selected() && From->Selected()->Level() > 0;
    if (Accept)
      tvDimMapDragOver(X, Y, Accept);
  };
  tvDimMap->OnDragDrop = [this](TCustomTreeView *, QWidget *, int, int) { tvDimMapDragDrop(); };
  // Renaming is allowed on dimension nodes; the edited caption is used nowhere.
  tvDimMap->OnEditing = [](TCustomTreeView *, TTreeNode *Node, bool &Allow) { Allow = Node->Level() > 0; };
  // The form sees the tree's keys first, so that Enter, Escape and F2 act on the dialog from
  // within the tree.
  tvDimMap->installEventFilter(this);
}

TfmDimMap::~TfmDimMap() = default;

// Only nodes below the roots carry a TDimStateData. Null and root nodes give null, which callers
// use as the test for a real dimension node.
TDimStateData *TfmDimMap::DataOf(TTreeNode *Node) {
  return Node && Node->Level() > 0 ? static_cast<TDimStateData *>(Node->Data()) : nullptr;
}

// Texts are fetched at each showing, so a language change between two showings takes effect. The
// root captions are rewritten too, since Prepare may have set them earlier.
void TfmDimMap::showEvent(QShowEvent *Event) {
  TForm::showEvent(Event);
  setWindowTitle(CubeTexts::xhDimMapEditor.Localized());
  btnOk->setText(xhOk.Localized());
  btnCancel->setText(xhCancel.Localized());
  tvDimMap->setToolTip(xhDimMapEditorTreeHint.Localized());
  pnDimensions->setText(xhDimensions.Localized());
  pnNoProps->setText(xhNoPropertiesCaption.Localized());
  lblTA->setText(xhTotalAppearance.Localized());
  lblSortMethod->setText(xhSortOrder.Localized());
  lblAttribute->setText(xhAttributeToDisplay.Localized());
  lblRBD->setText(xhRangeBaseDimension.Localized());
  lblMemberCount->setText(xhMemberCount.Localized());
  EqualDensityRB->setText(xhEqualDensityMethod.Localized());
  EqualRangeRB->setText(xhEqualRangeMethod.Localized());
  const TKeyedText Roots[] = {xhRowDimensionsNode, xhColDimensionsNode, xhPageDimensionsNode};
  for (int I = 0; I < tvDimMap->Items().TopLevelCount() && I < 3; ++I)
    tvDimMap->Items().TopLevelItem(I)->SetText(Roots[I].Localized());
}

// Starts from scratch each time: the watch is set on the new view, the old nodes and copies go,
// and the tree is laid out from the view's three dimension lists. View must not be null.
void TfmDimMap::Prepare(TGridInfo *View) {
  FView = View;
  FWatch.WatchView(View);
  FCurrent = nullptr;
  // The combos' item index is the enumeration value.
  TACombo->clear();
  for (TTotalAppearance T : {taFirst, taLast, taInvisible})
    TACombo->addItem(TotalAppearanceCaption(T));
  SortCombo->clear();
  for (TDimSortType T : {dsDatabase, dsNameAsc, dsNameDesc, dsCustom})
    SortCombo->addItem(SortTypeCaption(T));
  // Clearing and filling the tree would otherwise report current node changes to tvDimMapChange,
  // which would save the editors into nodes that are just being replaced.
  const QSignalBlocker Quiet(tvDimMap);
  tvDimMap->Items().BeginUpdate();
  tvDimMap->Items().Clear();
  // The copies go after the nodes that point at them.
  FData.clear();
  const TKeyedText Roots[] = {xhRowDimensionsNode, xhColDimensionsNode, xhPageDimensionsNode};
  // Same order as Roots and as the area icons, because the one Area index serves all three.
  const TIntegerArray *Lists[] = {&View->RowDimensions(), &View->ColumnDimensions(), &View->PageDimensions()};
  for (int Area = 0; Area < 3; ++Area) {
    TTreeNode *Root = tvDimMap->Items().Add(nullptr, Roots[Area].Localized());
    Root->SetImageIndex(Area);
    for (int32_t I = 0; I < Lists[Area]->Count(); ++I) {
      TDimensionState *State = View->DimensionState(Lists[Area]->Items(I));
      if (!State)
        continue;
      // The copy is allocated on its own so that its address stays put when the vector grows; the
      // node keeps that raw address.
      FData.push_back(std::make_unique<TDimStateData>(State));
      TTreeNode *Node = tvDimMap->Items().AddChildObject(Root, State->DisplayName(), FData.back().get());
      Node->SetImageIndex(Area);
    }
  }
  tvDimMap->expandAll();
  // Starts without a selected node, in step with FCurrent being null.
  tvDimMap->SetSelected(nullptr);
  tvDimMap->Items().EndUpdate();
}

TModalResult TfmDimMap::Execute(TGridInfo *View) {
  Prepare(View);
  return ShowModalForm(*this);
}

// Reacts to a new current node: the editors still show the old node's values, so they are saved
// before ShowNode overwrites them.
void TfmDimMap::tvDimMapChange(TTreeNode *Node) {
  if (Node == FCurrent)
    return;
  TTreeNode *Old = FCurrent;
  // Set before saving, so that a repeated report of the same node returns at the top.
  FCurrent = Node;
  try {
    if (Old)
      SaveNode(Old);
  } catch (...) {
    // A member count that is no integer, such as "abc", is reported here. The old node then keeps
    // its former settings and the new node is shown all the same.
    ApplicationHandleException();
  }
  ShowNode(Node);
}

// Loads the editors from the node's copy. For a root or no node, the properties give way to the
// notice that there are none.
void TfmDimMap::ShowNode(TTreeNode *Node) {
  TDimStateData *D = DataOf(Node);
  if (!D) {
    pnItemProp->clear();
    pnDimensionProps->hide();
    pnNoProps->show();
    return;
  }
  pnItemProp->setText(xhDimensionProps.Localized());
  pnNoProps->hide();
  pnDimensionProps->show();
  // The copied enumeration values serve directly as item indexes, which relies on the order in
  // which Prepare filled the combos.
  TACombo->setCurrentIndex(D->TotalAppearance);
  SortCombo->setCurrentIndex(D->SortType);
  FillAttributeCombo(AttributeCombo, D->State, D->Attribute);
  TransformGroupBox->setVisible(D->IsRange);
  if (D->IsRange) {
    scMemberCountEdit->setText(QString::number(D->RangeMemberCount));
    (D->RangeMethod == tmEqualRange ? EqualRangeRB : EqualDensityRB)->setChecked(true);
  }
}

// Writes the editors into the node's copy, not into the view. The member count is parsed before
// anything is stored, so a bad number leaves the copy entirely unchanged.
void TfmDimMap::SaveNode(TTreeNode *Node) {
  TDimStateData *D = DataOf(Node);
  if (!D)
    return;
  int Count = 0;
  if (D->IsRange) {
    try {
      Count = StrToInt(scMemberCountEdit->text().trimmed());
    } catch (...) {
      // Puts the user at the faulty field before the error goes on to the caller, which reports
      // it.
      scMemberCountEdit->setFocus();
      throw;
    }
  }
  // With no item chosen the index is -1, which max turns into 0, the first enumeration value.
  D->TotalAppearance = TTotalAppearance(std::max(TACombo->currentIndex(), 0));
  D->SortType = TDimSortType(std::max(SortCombo->currentIndex(), 0));
  // Without an attribute item chosen (or without attributes at all) the
  // display attribute stays as it is: an empty name would caption nothing.
  if (HasAttributes(D->State) && AttributeCombo->currentIndex() >= 0)
    D->Attribute = AttributeCombo->currentText();
  if (D->IsRange) {
    D->RangeMemberCount = Count;
    D->RangeMethod = EqualRangeRB->isChecked() ? tmEqualRange : tmEqualDensity;
  }
}

void TfmDimMap::tvDimMapDragOver(int X, int Y, bool &) {
  // Scroll while dragging near the edge.
  tvDimMap->ScrollWhileDragging(X, Y);
}

// Moves the dragged dimension within the tree; the view learns of it only on OK. A drop on itself
// or on no node, and a dragged root, do nothing.
void TfmDimMap::tvDimMapDragDrop() {
  TTreeNode *N = tvDimMap->Selected();
  TTreeNode *T = tvDimMap->DropTarget();
  if (!N || !T || N->Level() == 0 || T == N)
    return;
  // Only a move from the page area to rows or columns adds a dimension to those two areas, so only
  // then is the count checked.
  if (T->ImageIndex() != 2 && N->ImageIndex() == 2) {
    TIntegerArray Active;
    // Gathers the dimensions now in rows and columns; the dragged one is added after the loop.
    // With two rows and one column, a page dimension makes four to check.
    for (int Area = 0; Area < 2; ++Area) {
      TTreeNode *Root = tvDimMap->Items().GetFirstNode();
      for (int I = 0; I < Area; ++I)
        Root = Root->GetNextSibling();
      for (int I = 0; I < Root->Count(); ++I)
        Active.Add(DataOf(Root->Item(I))->State->DimID());
    }
    Active.Add(DataOf(N)->State->DimID());
    try {
      FView->CheckDimensionCount(Active);
    } catch (...) {
      // The view refuses the count by an exception. It is reported, and the node stays where it
      // was because nothing has been moved yet.
      ApplicationHandleException();
      return;
    }
  }
  // The move and the reselection must not look like a change of node, which would save and reload
  // the editors.
  const QSignalBlocker Quiet(tvDimMap);
  // On an area root the node becomes a child of that root; on a dimension it becomes that
  // dimension's sibling. Either way it takes the icon of its new area, which the next drop's area
  // test relies on.
  if (T->Level() == 0) {
    N->MoveTo(T, naAddChild);
    N->SetImageIndex(T->ImageIndex());
  } else {
    N->MoveTo(T, naInsert);
    N->SetImageIndex(T->Parent()->ImageIndex());
  }
  tvDimMap->SetSelected(N);
  tvDimMap->Invalidate();
}

// Opens the members dialog for a dimension. It works on the state itself, so its OK reaches the
// view at once, apart from this form's own OK.
void TfmDimMap::tvDimMapDblClick(TTreeNode *Node) {
  TDimStateData *D = DataOf(Node);
  if (!D || !FView || !FView->IsActive() || FWatch.Lost())
    return;
  // The cube data can go while the dialog is open. D and Node are then gone as well, so the watch
  // is asked before either is touched again.
  if (ShowDimensionMembersDialog(D->State) != mrOk || FWatch.Lost())
    return;
  // The members dialog may have changed sort order, attribute and name, so the copy is read anew
  // from the state. Changes to this node not yet applied give way to the state's values.
  D->Load(D->State);
  Node->SetText(D->State->DisplayName());
  {
    // A reported selection change would save the old editor contents over the copy just loaded.
    // FCurrent is therefore set by hand below, and ShowNode is called directly.
    const QSignalBlocker Quiet(tvDimMap);
    tvDimMap->SetSelected(Node);
  }
  tvDimMap->setFocus();
  FCurrent = Node;
  ShowNode(Node);
}

// Returning true keeps a handled key from the tree. Other keys, and events of other widgets, take
// the normal way.
bool TfmDimMap::eventFilter(QObject *Watched, QEvent *Event) {
  if (Watched == tvDimMap && Event->type() == QEvent::KeyPress) {
    switch (static_cast<QKeyEvent *>(Event)->key()) {
    case Qt::Key_F2:
      if (!tvDimMap->IsEditing())
        tvDimMap->StartEdit(tvDimMap->Selected());
      return true;
    case Qt::Key_Escape: btnCancelClick(); return true;
    case Qt::Key_Return:
    case Qt::Key_Enter: btnOkClick(); return true;
    default: break;
    }
  }
  return TForm::eventFilter(Watched, Event);
}

// Applies the copies in order: save the editors, collect the areas, rebuild ranges, update the
// view. An error while saving or updating is reported and leaves the form open.
void TfmDimMap::btnOkClick() {
  if (FWatch.Lost()) {
    SetModalResult(mrCancel);
    return;
  }
  if (!FCurrent || !FView)
    return;
  try {
    // The current node's editors are otherwise saved only when another node is selected, so the
    // last edits would be missing here.
    SaveNode(FCurrent);
  } catch (...) {
    ApplicationHandleException();
    return;
  }
  // Nodes holds the dimension nodes of all areas for the two passes below; Lists takes their ids
  // by the root's icon index, in tree order, which becomes the order in the view.
  std::vector<TTreeNode *> Nodes;
  TIntegerArray Lists[3];
  for (TTreeNode *Root = tvDimMap->Items().GetFirstNode(); Root; Root = Root->GetNextSibling())
    for (int I = 0; I < Root->Count(); ++I) {
      Nodes.push_back(Root->Item(I));
      Lists[std::clamp(Root->ImageIndex(), 0, 2)].Add(DataOf(Root->Item(I))->State->DimID());
    }
  // What the changes below cause in the view is no loss of the edited data.
  const TEditWatch::TPause Applying(FWatch);
  // Range dimensions whose binning changed are rebuilt in the cube first.
  if (TCustomVorantis *Cube = FView->Cube()) {
    // Notification waits until all changed ranges are rebuilt, so that three changed dimensions
    // cause one notice and none changed cause none.
    bool Rebuilt = false;
    for (TTreeNode *Node : Nodes) {
      TDimStateData *D = DataOf(Node);
      TDimension *Dim = D->State->Dimension();
      if (!D->IsRange || !Dim)
        continue;
      if (Dim->RangeMemberCount == D->RangeMemberCount && Dim->RangeTransformMethod == D->RangeMethod)
        continue;
      // The new settings go into the dimension before the rebuild is asked for, and are compared
      // above so that an unchanged dimension keeps its members.
      Dim->RangeMemberCount = D->RangeMemberCount;
      Dim->RangeTransformMethod = D->RangeMethod;
      Cube->BuildRangeMembers(D->State->DimID());
      Rebuilt = true;
    }
    if (Rebuilt)
      Cube->NotifyDataChanged();
  }
  // One bracket; it closes with a full rebuild also after an error.
  try {
    FView->BeginUpdate();
    try {
      // The layout is set first, then the settings of each dimension, all inside the same bracket.
      FView->SetDimensionLists(Lists[0], Lists[1], Lists[2]);
      for (TTreeNode *Node : Nodes) {
        TDimStateData *D = DataOf(Node);
        D->State->SetTotalAppearance(D->TotalAppearance);
        D->State->SetSortType(D->SortType);
        if (HasAttributes(D->State) && !D->Attribute.isEmpty())
          D->State->SetDisplayAttribute(D->Attribute, true);
      }
    } catch (...) {
      // The bracket must close on the error path too, or the view would stay in its update. The
      // rethrow then takes the error to the outer handler.
      FView->EndUpdate(TViewChange::DimensionMoved);
      throw;
    }
    FView->EndUpdate(TViewChange::DimensionMoved);
  } catch (...) {
    ApplicationHandleException();
    return;
  }
  SetModalResult(mrOk);
}

void TfmDimMap::btnCancelClick() { SetModalResult(mrCancel); }

// Called by the watch when the view's data are lost. The nodes go before the copies they point at,
// and with signals blocked, so that no change event saves into a copy whose state is gone.
void TfmDimMap::Forget() {
  {
    const QSignalBlocker Quiet(tvDimMap);
    tvDimMap->Items().Clear();
  }
  FCurrent = nullptr;
  FData.clear();
  FView = nullptr;
  reject();
}
