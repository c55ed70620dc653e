/*
 * Asks for the values of one or two parameter lists in a form built at run time. LoadParams copies
 * the lists, creates an in-memory data set with one field for each distinct parameter name it
 * accepts, fills its single record and gives each field a row. The editors work on that record:
 * OkClick posts it, while reject drops the pending edits. StoreParams then moves the field values
 * into the copies and these into the caller's lists, which stay unchanged until then.
 */
#include "framework/ui/E_SQBParamsExecute.h"

#include "framework/controls/E_OkCancelDlg.h"
#include "framework/data/JDBUtils.h"
#include "framework/data/JSQBPersist.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Fields.h"
#include "platform/dbgui/DBCtrls.h"
#include "platform/gui/Button.h"
#include "platform/gui/ModalRunner.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// With the editors starting at 16, a row of 36 leaves them a height of 20.
constexpr int RowHeight = 36;
// The label column ends at 8 + 132 = 140, four pixels before the editors.
constexpr int LabelLeft = 8, LabelTop = 19, LabelWidth = 132;
constexpr int EditorLeft = 144, EditorTop = 16;
// The editors fill the row below their top.
constexpr int EditorHeight = RowHeight - EditorTop;
// A text field holds at least this many characters.
constexpr int MinTextSize = 250;

// Each list that is given, first, then second.
template <class F> void ForEachParam(TSQBParams *A, TSQBParams *B, F &&Do) {
  // A null list is skipped, so a missing second list can be passed as nullptr.
  for (TSQBParams *L : {A, B})
    if (L)
      for (int I = 0; I < L->Count(); ++I)
        Do(L->Items(I));
}

} // namespace

// FParams and FParams2 are working copies of the caller's lists. FComponents owns the data set and
// its source instead of the form, which lets the destructor decide when they go.
TESQBParamsExecute::TESQBParamsExecute(QWidget *AOwner)
    : TForm(AOwner), FComponents(std::make_unique<TComponent>()), FParams(std::make_unique<TSQBParams>()), FParams2(std::make_unique<TSQBParams>()) {
  setObjectName(QStringLiteral("ESQBParamsExecute"));
  setWindowTitle(QStringLiteral("Parametry zapytania SQB"));
  UseDialogFont(this);
  SetPosition(poScreenCenter);
  resize(543, 552);
  auto *Layout = new QVBoxLayout(this);
  Layout->setContentsMargins(0, 0, 0, 0);
  Layout->setSpacing(0);

  // A plain frame: keys the editors leave (Enter, Escape) reach the dialog.
  pnlMain = new QFrame(this);
  pnlMain->setObjectName(QStringLiteral("pnlMain"));
  auto *MainLayout = new QVBoxLayout(pnlMain);
  MainLayout->setContentsMargins(4, 4, 4, 4);
  MainLayout->setSpacing(0);
  lblCaption = new QLabel(QStringLiteral("  Podaj parametry konieczne dla poprawnego zapytania SQB"), pnlMain);
  lblCaption->setObjectName(QStringLiteral("pnlCaption"));
  lblCaption->setFrameShape(QFrame::Panel);
  lblCaption->setFrameShadow(QFrame::Raised);
  lblCaption->setMinimumHeight(24);
  SB = new QScrollArea(pnlMain);
  SB->setObjectName(QStringLiteral("SB"));
  SB->setWidgetResizable(true);
  FRows = new QWidget(SB);
  FRows->setObjectName(QStringLiteral("SBRows"));
  auto *RowsLayout = new QVBoxLayout(FRows);
  RowsLayout->setContentsMargins(0, 0, 0, 0);
  RowsLayout->setSpacing(0);
  RowsLayout->addStretch(1);
  SB->setWidget(FRows);
  MainLayout->addWidget(lblCaption);
  MainLayout->addWidget(SB, 1);

  CBBottom = new QWidget(this);
  CBBottom->setObjectName(QStringLiteral("CBBottom"));
  CBBottom->setFixedHeight(40);
  auto *BottomLayout = new QVBoxLayout(CBBottom);
  BottomLayout->setContentsMargins(0, 0, 0, 0);
  BottomLayout->setSpacing(0);
  auto *TopLine = new QFrame(CBBottom);
  TopLine->setFrameShape(QFrame::HLine);
  TopLine->setFrameShadow(QFrame::Sunken);
  BottomLayout->addWidget(TopLine);
  auto *Row = new QHBoxLayout;
  BottomLayout->addLayout(Row, 1);
  Row->addStretch(1);
  btCancel = new TButton(QStringLiteral("&Anuluj"), CBBottom);
  btCancel->setObjectName(QStringLiteral("btCancel"));
  // A click on Cancel takes no focus, so no editor writes on its way out.
  btCancel->setFocusPolicy(Qt::NoFocus);
  btCancel->setAutoDefault(false);
  btOK = new TButton(QStringLiteral("OK"), CBBottom);
  btOK->setObjectName(QStringLiteral("btOK"));
  btOK->setDefault(true);
  Row->addWidget(btCancel);
  Row->addWidget(btOK);
  Layout->addWidget(pnlMain, 1);
  Layout->addWidget(CBBottom);
  setFocusProxy(btOK);
  connect(btOK, &QPushButton::clicked, this, [this] { OkClick(); });
  // Takes the path of the reject override, so the pending edits are cancelled before the form
  // closes.
  connect(btCancel, &QPushButton::clicked, this, [this] { reject(); });

  cdsParams = new TClientDataSet(FComponents.get());
  cdsParams->setObjectName(QStringLiteral("cdsParams"));
  dsParams = new TDataSource(FComponents.get());
  dsParams->setObjectName(QStringLiteral("dsParams"));
  dsParams->SetDataSet(cdsParams);
}

TESQBParamsExecute::~TESQBParamsExecute() {
  // The editors go before the data set they show.
  delete FRows;
  // Frees the data set and its source together. Left to the base class, FRows would be deleted
  // only after this body, too late for editors bound to them.
  FComponents.reset();
}

// Numbers, dates and times get a narrow editor and the other kinds a wide one, which ends at 144 +
// 369 = 513, inside the form's starting width of 543. pvkNone has no editor and so no width.
int TESQBParamsExecute::EditorWidth(TParamValueKind Kind) {
  switch (Kind) {
  case pvkNone: return 0;
  case pvkInteger:
  case pvkFloat:
  case pvkDate:
  case pvkTime:
  case pvkDateTime: return 140;
  default: return 369;
  }
}

// A label that already holds a colon anywhere is kept: "Data" becomes "Data:", and "Data:" stays.
QString TESQBParamsExecute::RowLabel(const QString &DisplayLabel) {
  return DisplayLabel.contains(QLatin1Char(':')) ? DisplayLabel : DisplayLabel + QLatin1Char(':');
}

TParamValueKind TESQBParamsExecute::FieldKind(const TField *Field) {
  // The field's own type: a parameter of no type has a text field, and so a text editor.
  return ParamValueKind(Field->DataType());
}

void TESQBParamsExecute::LoadParams(TSQBParams *Params, TSQBParams *Params2) {
  if (Params)
    FParams->Assign(Params);
  if (Params2)
    FParams2->Assign(Params2);
  // Stays null when no second list was given, so the loops below pass over the empty FParams2.
  TSQBParams *Second = Params2 ? FParams2.get() : nullptr;

  // A text field as long as the longest value it gets, so none comes back cut.
  auto TextSize = [&](const QString &Name) {
    // Parameters of the same name share one field, so both lists are searched: values of 10 and
    // 400 characters give a size of 400, and values of 10 and 20 give 250.
    int Size = MinTextSize;
    ForEachParam(FParams.get(), Second, [&](TSQBParamPersist *P) {
      if (P->Name() == Name) {
        bool Quotes = false;
        Size = std::max(Size, int(VarToStr(P->GetEditorValue(Quotes)).size()));
      }
    });
    return Size;
  };
  ForEachParam(FParams.get(), Second, [&](TSQBParamPersist *P) {
    // A parameter with a filter name creates no field and so no row. A name that already has a
    // field, from either list, shares it, and the type and label of the first one stand.
    if (!P->FilterName().isEmpty() || cdsParams->FindField(P->Name()))
      return;
    // An unknown type and a type without a field class both end as a string field, so the
    // parameter can still be edited as text.
    TFieldFactory Class = P->DataType() == ftUnknown ? nullptr : DefaultFieldClass(P->DataType());
    if (!Class)
      Class = &FieldClassOf<TStringField>;
    TField *F = CreateField(Class, cdsParams, P->Name(), TProviderFlags(), fkInternalCalc, P->DisplayLabel);
    // One blob class serves pictures and formatted texts too: the field keeps the kind.
    if (F->IsBlob() && P->DataType() != ftUnknown)
      F->SetDataTypeInternal(P->DataType());
    if (auto *S = dynamic_cast<TStringField *>(F))
      S->SetSize(TextSize(P->Name()));
  });
  // The fields must exist before this call, which builds the data set's structure from them. The
  // single record added next holds all the values.
  cdsParams->CreateDataSet();
  cdsParams->Append();
  cdsParams->Post();
  // The first list is written before the second, so a name found in both shows the second list's
  // value.
  for (TSQBParams *L : {FParams.get(), Second}) {
    if (!L)
      continue;
    cdsParams->Edit();
    ForEachParam(L, nullptr, [&](TSQBParamPersist *P) {
      if (TField *F = cdsParams->FindField(P->Name())) {
        bool Quotes = false;
        F->SetValue(P->GetEditorValue(Quotes));
      }
    });
    cdsParams->Post();
  }
  // The rows come in field order: the first list's parameters, then the names that only the second
  // one has.
  for (int I = 0; I < cdsParams->Fields().Count(); ++I)
    AddRow(cdsParams->Fields()[I]);
  btOK->setFocus();
}

void TESQBParamsExecute::AddRow(TField *Field) {
  auto *Box = new QWidget(FRows);
  Box->setObjectName(QStringLiteral("cb") + Field->FieldName());
  Box->setFixedHeight(RowHeight);
  auto *RowsLayout = static_cast<QVBoxLayout *>(FRows->layout());
  // Inserts before the last layout item, the stretch from the constructor, so the rows stay
  // together at the top and in order.
  RowsLayout->insertWidget(RowsLayout->count() - 1, Box);

  auto *Label = new QLabel(RowLabel(Field->DisplayLabel()), Box);
  Label->setAlignment(Qt::AlignRight | Qt::AlignTop);
  Label->setGeometry(LabelLeft, LabelTop, LabelWidth, Label->fontMetrics().height());

  const TParamValueKind Kind = FieldKind(Field);
  QWidget *Editor = nullptr;
  switch (Kind) {
  // Such a field keeps the label made above but gets no editor.
  case pvkNone: return;
  case pvkText: Editor = new TDBEdit(Box); break;
  case pvkMemo: Editor = new TDBMemo(Box); break;
  case pvkInteger:
  case pvkFloat: Editor = new TDBCalcEdit(Box); break;
  case pvkDate:
  case pvkTime:
  case pvkDateTime: {
    auto *D = new TDBDateEdit(Box);
    // One editor class serves three kinds; the time part is hidden only for a plain date.
    D->SetShowTime(Kind != pvkDate);
    Editor = D;
    break;
  }
  case pvkBoolean: Editor = new TDBCheckBox(Box); break;
  case pvkBlob: Editor = new TDBBlobEdit(Box); break;
  case pvkGraphic: Editor = new TDBImage(Box); break;
  }
  // The row's label already names the parameter, so the box itself needs only the yes/no text.
  if (auto *C = qobject_cast<QCheckBox *>(Editor))
    C->setText(QStringLiteral("Tak/Nie"));
  Editor->setObjectName(QStringLiteral("ed") + Field->FieldName());
  Editor->setGeometry(EditorLeft, EditorTop, EditorWidth(Kind), EditorHeight);
  TDBFieldControl *Control = DBFieldControlOf(Editor);
  // Binding to the shared source makes the editor show and change the one record; the field name
  // picks its value.
  Control->SetDataSource(dsParams);
  Control->SetDataField(Field->FieldName());
  Editor->installEventFilter(this);
  FLastEditor = Editor;
}

// Keeps FLastEditor at the field editor that last received the focus, beginning with the last one
// AddRow made. The event itself is passed on.
bool TESQBParamsExecute::eventFilter(QObject *Watched, QEvent *Event) {
  if (Event->type() == QEvent::FocusIn)
    if (auto *W = qobject_cast<QWidget *>(Watched); W && DBFieldControlOf(W))
      FLastEditor = W;
  return TForm::eventFilter(Watched, Event);
}

void TESQBParamsExecute::OkClick() {
  // An editor whose value was refused on the way to this button has told the
  // user already; it keeps the focus.
  for (QWidget *W : FRows->findChildren<QWidget *>())
    if (TDBFieldControl *C = DBFieldControlOf(W); C && C->Link()->Refused()) {
      W->setFocus(Qt::OtherFocusReason);
      return;
    }
  // Posting may throw. The error is then shown and the method returns before the modal result is
  // set, so the dialog stays open for a correction.
  try {
    if (cdsParams->Active())
      PostDataSet(cdsParams);
  } catch (...) {
    ApplicationHandleException();
    return;
  }
  SetModalResult(mrOk);
}

void TESQBParamsExecute::reject() {
  // Every edit dropped before anything can write it.
  if (cdsParams->Active())
    cdsParams->Cancel();
  TForm::reject();
}

void TESQBParamsExecute::StoreParams(TSQBParams *Params, TSQBParams *Params2) {
  // An edit still pending has to be in the record before the values are read.
  if (cdsParams->Active())
    PostDataSet(cdsParams);
  TSQBParams *Second = Params2 ? FParams2.get() : nullptr;
  // A parameter whose name has no field is passed over and keeps the value it was loaded with; a
  // name in both lists receives the same value in each.
  ForEachParam(FParams.get(), Second, [&](TSQBParamPersist *P) {
    if (TField *F = cdsParams->FindField(P->Name())) {
      // A blob goes back as its text, the form a blob parameter's SQL takes.
      P->SetValue(F->IsBlob() && !F->IsNull() ? Variant(F->AsString()) : F->AsVariant());
      P->SyncValue();
    }
  });
  // The whole copy is assigned back, including parameters that had no row.
  if (Params)
    Params->Assign(FParams.get());
  if (Params2)
    Params2->Assign(FParams2.get());
}

int ShowSQBParamsDialog(TSQBParams *Params, TSQBParams *Params2) {
  // The lists are tested differently: one parameter in the first is enough to open the dialog,
  // while in the second only unflagged ones count. An empty first list and a second with two
  // flagged parameters return mrOk without showing a window.
  const bool NoFirst = !Params || Params->Count() == 0;
  const bool NoFreeSecond = !Params2 || Params2->CountUnflaggedParams() == 0;
  if (NoFirst && NoFreeSecond)
    return mrOk;
  TESQBParamsExecute Form;
  Form.LoadParams(Params, Params2);
  const TModalResult Result = ShowModalForm(Form);
  if (Result == mrOk)
    Form.StoreParams(Params, Params2);
  return Result;
}
