// The statement parameter dialog offscreen, driven with real keys and clicks: the
// editor of each data type and its place, the colon rule, filter-tied parameters,
// a name in both lists, typing with Enter, Escape, OK and Cancel, the values back
// in both lists, and the shortcut without a dialog.

#include "UiTestSupport.h"

#include "framework/data/JSQBPersist.h"
#include "framework/ui/E_SQBParamsExecute.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSet.h"
#include "platform/data/Fields.h"
#include "platform/dbgui/DBCtrls.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QLabel>
#include <QScrollArea>

namespace {

using namespace GuiTest;

// Exercises the dialog that asks for statement parameters, both as a form on its own and as a
// modal call. AddParam fills a TSQBParams list and Param reads it back by name. The layout tests
// hand such lists to TESQBParamsExecute::LoadParams and inspect the rows and the fields of
// cdsParams; the others call ShowSQBParamsDialog, with a script set beforehand on the driver where
// a dialog is expected, and then look at the lists. ClickWithFocus and Retype act for the user,
// and the fixture collects errors raised meanwhile in Errors.
TSQBParamPersist *AddParam(TSQBParams &L, const char *Name, TFieldType Type, const QString &Label = QString(),
                           const QString &Value = QString(), const QString &Filter = QString()) {
  TSQBParamPersist *P = L.AddParam();
  P->SetName(QLatin1String(Name));
  P->SetDataType(Type);
  P->DisplayLabel = Label;
  // An empty Value leaves the parameter without a value instead of setting an empty text.
  if (!Value.isEmpty())
    P->SetParamValue(Value);
  P->SetFilterName(Filter);
  return P;
}

// Gives the first parameter whose name matches exactly, or null. Callers use the result unchecked,
// so ask only for names that were added to that list.
TSQBParamPersist *Param(TSQBParams &L, const char *Name) {
  for (int I = 0; I < L.Count(); ++I)
    if (L.Items(I)->Name() == QLatin1String(Name))
      return L.Items(I);
  return nullptr;
}

// Keeps the application's exception handler replaced for the length of a test, so refused input
// ends up as a line in Errors that can be counted. The handler captures this; TearDown must put
// the old one back before the fixture goes away.
class SQBParamsDialog : public UiFixture {
protected:
  void SetUp() override {
    OldHandler = SetApplicationExceptionHandler([this](const std::exception &E) { Errors << QString::fromUtf8(E.what()); });
  }
  void TearDown() override { SetApplicationExceptionHandler(OldHandler); }
  QStringList Errors;
  TExceptionHandler OldHandler;
};

TEST_F(SQBParamsDialog, EachDataTypeGetsItsEditorInItsPlace) {
  struct TCase {
    const char *Name;
    TFieldType Type;
    const char *EditorClass; // none: the row keeps only its label
    int Width;
    bool ShowTime;
  };
  // Texts, memos, images, blobs and check boxes are 369 pixels wide, numbers and dates 140. Of the
  // four types with TDBDateEdit only ftDate hides the time.
  const TCase Cases[] = {
      {"PS", ftString, "TDBEdit", 369, false},        {"PW", ftWideString, "TDBEdit", 369, false},
      {"PM", ftMemo, "TDBMemo", 369, false},          {"PI", ftInteger, "TDBCalcEdit", 140, false},
      {"PL", ftLargeint, "TDBCalcEdit", 140, false},  {"PF", ftFloat, "TDBCalcEdit", 140, false},
      {"PC", ftBCD, "TDBCalcEdit", 140, false},       {"PD", ftDate, "TDBDateEdit", 140, false},
      {"PT", ftTime, "TDBDateEdit", 140, true},       {"PDT", ftDateTime, "TDBDateEdit", 140, true},
      {"PTS", ftTimeStamp, "TDBDateEdit", 140, true}, {"PB", ftBoolean, "TDBCheckBox", 369, false},
      {"PBL", ftBlob, "TDBBlobEdit", 369, false},     {"PG", ftGraphic, "TDBImage", 369, false},
      // No type: a text field, so a text editor.
      {"PU", ftUnknown, "TDBEdit", 369, false},
  };
  TSQBParams L;
  for (const TCase &C : Cases)
    AddParam(L, C.Name, C.Type);
  TESQBParamsExecute Form;
  Form.LoadParams(&L, nullptr);
  EXPECT_EQ(Form.size(), QSize(543, 552));
  Form.show();
  QApplication::processEvents();
  EXPECT_EQ(Form.windowTitle(), QStringLiteral("Parametry zapytania SQB"));
  EXPECT_EQ(Form.cdsParams->Fields().Count(), int(std::size(Cases)));
  // Starts below zero so that a first row at 0 passes the strict comparison.
  int Top = -1;
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Name);
    auto *Box = Form.SB->widget()->findChild<QWidget *>(QStringLiteral("cb") + QLatin1String(C.Name));
    ASSERT_NE(Box, nullptr);
    EXPECT_EQ(Box->height(), 36);
    EXPECT_GT(Box->y(), Top) << "rows in field order, top down";
    Top = Box->y();
    auto *Label = Box->findChild<QLabel *>();
    ASSERT_NE(Label, nullptr);
    // The label runs from 8 to 8 + 132 = 140, which leaves 4 pixels before the editor at 144.
    EXPECT_EQ(Label->geometry().topLeft(), QPoint(8, 19));
    EXPECT_EQ(Label->width(), 132);
    EXPECT_TRUE(Label->alignment() & Qt::AlignRight);
    auto *Editor = Box->findChild<QWidget *>(QStringLiteral("ed") + QLatin1String(C.Name));
    if (!C.EditorClass) {
      EXPECT_EQ(Editor, nullptr);
      continue;
    }
    ASSERT_NE(Editor, nullptr);
    EXPECT_STREQ(Editor->metaObject()->className(), C.EditorClass);
    EXPECT_EQ(Editor->geometry().topLeft(), QPoint(144, 16));
    EXPECT_EQ(Editor->width(), C.Width);
    // The editor must be tied to the field named like its parameter, not merely be of the right
    // class.
    EXPECT_EQ(DBFieldControlOf(Editor)->Field(), Form.cdsParams->FindField(QLatin1String(C.Name)));
    if (auto *D = qobject_cast<TDBDateEdit *>(Editor)) {
      EXPECT_EQ(D->ShowTime(), C.ShowTime);
    }
    if (auto *B = qobject_cast<QCheckBox *>(Editor)) {
      EXPECT_EQ(B->text(), QStringLiteral("Tak/Nie"));
    }
  }
  EXPECT_EQ(Form.LastEditor()->objectName(), QStringLiteral("edPU"));
}

TEST_F(SQBParamsDialog, LabelsTakeAColonOnlyWhenTheyHaveNone) {
  struct TCase {
    QString Label, Shown;
  };
  // A colon anywhere in the label is enough: "Od: dnia" gets no second one at its end. The fourth
  // parameter has no label, so its name P3 is shown with a colon.
  const TCase Cases[] = {
      {QStringLiteral("Data od"), QStringLiteral("Data od:")},
      {QStringLiteral("Kwota:"), QStringLiteral("Kwota:")},
      {QStringLiteral("Od: dnia"), QStringLiteral("Od: dnia")},
      {QString(), QStringLiteral("P3:")}, // no label: the name
  };
  TSQBParams L;
  int N = 0;
  for (const TCase &C : Cases)
    AddParam(L, QStringLiteral("P%1").arg(N++).toLatin1().constData(), ftString, C.Label);
  TESQBParamsExecute Form;
  Form.LoadParams(&L, nullptr);
  N = 0;
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Label.toStdString());
    auto *Box = Form.SB->widget()->findChild<QWidget *>(QStringLiteral("cbP%1").arg(N++));
    ASSERT_NE(Box, nullptr);
    EXPECT_EQ(Box->findChild<QLabel *>()->text(), C.Shown);
  }
}

TEST_F(SQBParamsDialog, FilterParamsHaveNoRowAndSharedNamesOneRow) {
  // OD and DO carry a filter name and so get neither field nor row. KLIENT stands in both lists
  // but makes one field, in its place from the first list; ROK follows from the second.
  TSQBParams Params, Hash;
  AddParam(Params, "KLIENT", ftString, QStringLiteral("Klient"), QStringLiteral("Kowalski"));
  AddParam(Params, "OD", ftDate, QString(), QString(), QStringLiteral("Daty"));
  AddParam(Hash, "KLIENT", ftString, QStringLiteral("Klient"), QStringLiteral("Kowalski"));
  AddParam(Hash, "ROK", ftInteger, QStringLiteral("Rok"), QStringLiteral("2026"));
  AddParam(Hash, "DO", ftDate, QString(), QString(), QStringLiteral("Daty"));
  TESQBParamsExecute Form;
  Form.LoadParams(&Params, &Hash);
  QStringList Fields;
  for (int I = 0; I < Form.cdsParams->Fields().Count(); ++I)
    Fields << Form.cdsParams->Fields()[I]->FieldName();
  EXPECT_EQ(Fields, (QStringList{QStringLiteral("KLIENT"), QStringLiteral("ROK")}));
  EXPECT_EQ(Form.SB->widget()->findChildren<QLabel *>().size(), 2);
  EXPECT_EQ(Form.cdsParams->FieldByName(QStringLiteral("KLIENT"))->AsString(), QStringLiteral("Kowalski"));
  EXPECT_EQ(Form.cdsParams->FieldByName(QStringLiteral("ROK"))->AsInteger(), 2026);
}

TEST_F(SQBParamsDialog, NoDialogWithoutParamsToAsk) {
  TDriverScope Driver;
  TSQBParams Empty, FilterOnly;
  // A parameter tied to a filter does not count as one to ask for, even if it is the only one. The
  // call then answers mrOk at once and leaves its value alone.
  AddParam(FilterOnly, "OD", ftDate, QString(), QStringLiteral("2026-01-01"), QStringLiteral("Daty"));
  EXPECT_EQ(ShowSQBParamsDialog(&Empty, &FilterOnly), int(mrOk));
  EXPECT_EQ(ShowSQBParamsDialog(&Empty, nullptr), int(mrOk));
  EXPECT_EQ(ShowSQBParamsDialog(nullptr, nullptr), int(mrOk));
  EXPECT_EQ(Driver->Forms, 0);
  EXPECT_EQ(Param(FilterOnly, "OD")->ParamValue(), QStringLiteral("2026-01-01"));
  // One free parameter in the second list asks.
  AddParam(FilterOnly, "ROK", ftInteger);
  Driver->Script = [](TForm &F) { ClickButton(F, "btCancel"); };
  EXPECT_EQ(ShowSQBParamsDialog(&Empty, &FilterOnly), int(mrCancel));
  EXPECT_EQ(Driver->Forms, 1);
}

// Two lists sharing KLIENT, a number and a date-time of their own.
struct TLists {
  TSQBParams Params, Hash;
  TLists() {
    AddParam(Params, "KLIENT", ftString, QStringLiteral("Klient"), QStringLiteral("Kowalski"));
    AddParam(Params, "KWOTA", ftFloat, QStringLiteral("Kwota"), QStringLiteral("10,5"));
    AddParam(Hash, "KLIENT", ftString, QStringLiteral("Klient"), QStringLiteral("Kowalski"));
    AddParam(Hash, "CHWILA", ftDateTime, QStringLiteral("Chwila"));
    AddParam(Hash, "GODZ", ftTime, QStringLiteral("Godzina"));
    AddParam(Params, "NOTA", ftBlob, QStringLiteral("Nota"));
    AddParam(Hash, "UWAGI", ftUnknown, QStringLiteral("Uwagi"));
  }
};

// A click as the platform delivers it: the focus moves first (a click sent
// straight to a widget does not move it), then press and release.
void ClickWithFocus(QWidget *W) {
  // StrongFocus and WheelFocus contain the ClickFocus bit, so widgets with those policies take the
  // focus too. A widget without the bit leaves the focus where it was, as a real click would.
  if (W->focusPolicy() & Qt::ClickFocus)
    W->setFocus(Qt::MouseFocusReason);
  Click(W, W->rect().center());
}

// Clicks into the editor of that field, selects all and types Text.
void Retype(TForm &F, const QString &Field, const QString &Text) {
  auto *E = F.findChild<QLineEdit *>(QStringLiteral("ed") + Field);
  // A failed ASSERT leaves only this function; the calling script goes on with its next line.
  ASSERT_NE(E, nullptr);
  ClickWithFocus(E);
  // Key and Type are given the form and not the editor, so the focus has to be right before they
  // run.
  ASSERT_EQ(QApplication::focusWidget(), E);
  Key(F, Qt::Key_A, Qt::ControlModifier);
  Type(F, Text);
}

TEST_F(SQBParamsDialog, TypedValuesReachBothListsOnEnterAndOk) {
  TDriverScope Driver;
  TLists L;
  Driver->Script = [](TForm &F) {
    EXPECT_EQ(QApplication::focusWidget(), F.findChild<QWidget *>(QStringLiteral("btOK"))) << "OK starts active";
    Retype(F, QStringLiteral("KLIENT"), QStringLiteral("Nowak & \"Syn\""));
    Retype(F, QStringLiteral("CHWILA"), QStringLiteral("2026-12-13 14:05:00"));
    Retype(F, QStringLiteral("GODZ"), QStringLiteral("7:30"));
    Retype(F, QStringLiteral("NOTA"), QStringLiteral("zażółć"));
    Retype(F, QStringLiteral("UWAGI"), QStringLiteral("pilne"));
    // Typed last so that Enter is pressed in the number editor. The blank groups thousands and the
    // comma is the decimal sign, which gives 1234.75.
    Retype(F, QStringLiteral("KWOTA"), QStringLiteral("1 234,75"));
    Key(F, Qt::Key_Return); // writes the number, then the default button
  };
  EXPECT_EQ(ShowSQBParamsDialog(&L.Params, &L.Hash), int(mrOk));
  EXPECT_EQ(Param(L.Params, "KLIENT")->Value(), Variant(QStringLiteral("Nowak & \"Syn\"")));
  EXPECT_EQ(Param(L.Hash, "KLIENT")->Value(), Variant(QStringLiteral("Nowak & \"Syn\"")));
  EXPECT_DOUBLE_EQ(Param(L.Params, "KWOTA")->Value().AsDouble(), 1234.75);
  // Day numbers count from 1899-12-30, and the time is a fraction of a day: 2026-12-13 is day
  // 46369, and 14:05 is 845 of 1440 minutes, about 0.5868.
  const double Expected = double(QDate(1899, 12, 30).daysTo(QDate(2026, 12, 13))) + (14 * 60 + 5) / 1440.0;
  // The tolerance of 1e-8 days is under a millisecond.
  EXPECT_NEAR(Param(L.Hash, "CHWILA")->Value().AsDateTime(), Expected, 1e-8);
  EXPECT_EQ(Param(L.Hash, "CHWILA")->DataType(), ftDateTime);
  // A time alone has no day part: 7:30 is 7.5 / 24 = 0.3125.
  EXPECT_NEAR(Param(L.Hash, "GODZ")->Value().AsDateTime(), 7.5 / 24, 1e-8);
  EXPECT_EQ(Param(L.Params, "NOTA")->Value(), Variant(QStringLiteral("zażółć")));
  EXPECT_EQ(Param(L.Hash, "UWAGI")->Value(), Variant(QStringLiteral("pilne")));
  EXPECT_TRUE(Errors.isEmpty()) << Errors.join(QLatin1Char('\n')).toStdString();

  // A value longer than the minimum text size comes back whole.
  const QString Long(300, QLatin1Char('x'));
  Param(L.Params, "KLIENT")->SetParamValue(Long);
  Param(L.Hash, "KLIENT")->SetParamValue(Long);
  Driver->Script = [](TForm &F) { ClickButton(F, "btOK"); };
  EXPECT_EQ(ShowSQBParamsDialog(&L.Params, &L.Hash), int(mrOk));
  EXPECT_EQ(Param(L.Params, "KLIENT")->Value(), Variant(Long));
}

TEST_F(SQBParamsDialog, CancelAndEscapeLeaveTheListsAsTheyWere) {
  struct TCase {
    const char *How;
    std::function<void(TForm &)> Close;
  };
  const TCase Cases[] = {
      {"Cancel clicked", [](TForm &F) { ClickWithFocus(F.findChild<QWidget *>(QStringLiteral("btCancel"))); }},
      {"Escape", [](TForm &F) { Key(F, Qt::Key_Escape); }},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.How);
    // A new driver and new lists for each way of closing, so no text typed in one round reaches
    // the next.
    TDriverScope Driver;
    TLists L;
    Driver->Script = [&C](TForm &F) {
      Retype(F, QStringLiteral("KLIENT"), QStringLiteral("Nowak"));
      Retype(F, QStringLiteral("KWOTA"), QStringLiteral("zła")); // refused only if written
      // KWOTA still holds text that is no number here. Closing must throw it away without trying
      // to write it, hence the check that Errors is empty.
      C.Close(F);
    };
    EXPECT_EQ(ShowSQBParamsDialog(&L.Params, &L.Hash), int(mrCancel));
    EXPECT_EQ(Param(L.Params, "KLIENT")->ParamValue(), QStringLiteral("Kowalski"));
    EXPECT_EQ(Param(L.Hash, "KLIENT")->ParamValue(), QStringLiteral("Kowalski"));
    EXPECT_EQ(Param(L.Params, "KWOTA")->ParamValue(), QStringLiteral("10,5"));
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join(QLatin1Char('\n')).toStdString();
    // Errors belongs to the fixture and would carry over into the next round.
    Errors.clear();
  }
}

TEST_F(SQBParamsDialog, OkWithARefusedValueShowsTheErrorAndStaysOpen) {
  TDriverScope Driver;
  TLists L;
  Driver->Script = [this](TForm &F) {
    Retype(F, QStringLiteral("KWOTA"), QStringLiteral("12x"));
    ClickWithFocus(F.findChild<QWidget *>(QStringLiteral("btOK")));
    // Lets delayed handling finish before counting, so a second report of the same error would be
    // seen.
    QApplication::processEvents();
    ASSERT_EQ(Errors.size(), 1) << "one error, not one per step";
    EXPECT_TRUE(Errors[0].contains(QStringLiteral("Kwota"))) << Errors[0].toStdString();
    EXPECT_TRUE(F.isVisible());
    // The focus is back on the refused editor, so the user can correct it, and Enter below meets
    // the same value.
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("edKWOTA"));
    // Enter on the refused value: the same error, still open.
    Key(F, Qt::Key_Return);
    EXPECT_EQ(Errors.size(), 2);
    EXPECT_TRUE(F.isVisible());
    // The value has to be made valid before the dialog can close with OK; 12 is what the list
    // receives.
    Retype(F, QStringLiteral("KWOTA"), QStringLiteral("12"));
    ClickWithFocus(F.findChild<QWidget *>(QStringLiteral("btOK")));
  };
  EXPECT_EQ(ShowSQBParamsDialog(&L.Params, &L.Hash), int(mrOk));
  EXPECT_DOUBLE_EQ(Param(L.Params, "KWOTA")->Value().AsDouble(), 12.0);
}

} // namespace
