// The field-properties dialog over a client data set with persistent fields and an
// aggregate: what Cancel and OK leave in the fields, moves, the format box by type,
// the aggregate linked by its Tag, the names shown for types and sizes, the all-rows
// actions and the options.

#include "ControlsTestSupport.h"

#include "framework/controls/E_PropFields.h"
#include "framework/controls/F_Record.h"
#include "framework/controls/JAction.h"
#include "framework/controls/JDBGrid.h"
#include "framework/data/JDBClient.h"
#include "framework/data/JDBClientShell.h"
#include "framework/data/JShellTools.h"
#include "platform/data/Fields.h"
#include "platform/dbgui/DBCtrls.h"
#include "platform/gui/Button.h"
#include "platform/gui/ModalDriver.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace {

// Checks the field-properties dialog against a data set with four persistent fields and one
// aggregate. Prepare loads the fields' properties into the dialog's own list, cdsFields; controls
// and actions change the current row there, and OK or WriteBack carries the list back to the
// fields. Some tests script the modal dialog, others hold one directly and must call Prepare
// before touching the list. Snapshots of the fields show what was written.
struct TFieldState {
  QString Name, Label, Format;
  int Width, Index;
  bool Visible;
  TAlignment Alignment;
  // Member-by-member equality lets whole snapshots be compared as vectors.
  bool operator==(const TFieldState &) const = default;
};

// GoogleTest finds this function by argument lookup, so it must stay in the namespace of
// TFieldState; failures then print readable values instead of raw bytes.
void PrintTo(const TFieldState &S, std::ostream *Os) {
  *Os << S.Name.toStdString() << " '" << S.Label.toStdString() << "' " << S.Width << " #" << S.Index << " vis "
      << S.Visible << " al " << int(S.Alignment) << " fmt '" << S.Format.toStdString() << "'";
}

class FieldProps : public ControlsFixture {
protected:
  FieldProps() {
    // Persistent fields, so they can be moved; a 64-character name.
    auto Add = [this](TField *F, const QString &Name, int Size = 0) {
      F->SetFieldName(Name);
      // A size of 0 means the type's own size is left alone; only the string field passes one.
      if (Size)
        F->SetSize(Size);
      F->SetDataSet(&Data);
    };
    Add(new TStringField(&Data), u"Nazwa"_qs, 20);
    Add(new TFloatField(&Data), u"Cena"_qs);
    Add(new TIntegerField(&Data), LongName);
    Add(new TDateTimeField(&Data), u"Data"_qs);
    auto *Sum = new TAggregateField(&Data);
    Sum->SetFieldName(u"SumaCen"_qs);
    Sum->SetExpression(u"SUM(Cena)"_qs);
    // Tag 1 equals the starting index of Cena (Nazwa is 0), and the aggregate's format is expected
    // beside Cena alone.
    Sum->SetTag(1);
    Sum->SetDisplayFormat(u"0.0"_qs);
    Sum->SetDataSet(&Data);
    Data.CreateDataSet();
    // Values follow the order in which the fields were added: Nazwa, Cena, the long name, Data.
    Data.AppendRecord({Variant(u"a"_qs), Variant(1.5), Variant(1), Variant::FromDate(Ymd(2024, 1, 1))});
  }

  std::vector<TFieldState> State() {
    std::vector<TFieldState> S;
    auto Of = [](TField *F) {
      // Stays empty for fields that are neither numeric nor aggregate, so the snapshot does not
      // carry the format of the date field.
      QString Format;
      if (auto *N = dynamic_cast<TNumericField *>(F))
        Format = N->DisplayFormat();
      if (auto *A = dynamic_cast<TAggregateField *>(F))
        Format = A->DisplayFormat();
      return TFieldState{F->FieldName(), F->DisplayLabel(), Format, F->DisplayWidth(), F->Index(), F->Visible(), F->Alignment()};
    };
    // Ordinary fields are read in their current order, so a move changes the order of the entries
    // too; the aggregate comes last.
    for (int I = 0; I < Data.FieldCount(); ++I)
      S.push_back(Of(Data.Fields()[I]));
    S.push_back(Of(Data.AggFields()[0]));
    return S;
  }
  static QStringList Order(TEPropFields &D) {
    QStringList L;
    // The walk ends past the last row, so the bookmark brings back the row that the next action
    // will work on.
    const TBookmark At = D.cdsFields->GetBookmark();
    for (D.cdsFields->First(); !D.cdsFields->Eof(); D.cdsFields->Next())
      L << D.cdsFields->FieldByName(u"Name"_qs)->AsString();
    D.cdsFields->GotoBookmark(At);
    return L;
  }
  static void Go(TEPropFields &D, const QString &Name) {
    // A failed assertion here leaves only this helper; the calling test continues on whatever row
    // is current.
    ASSERT_TRUE(D.cdsFields->Locate(u"Name"_qs, Variant(Name), {}));
  }
  // Replaces the edit's text by typing.
  static void Type(QLineEdit *W, const QString &Text) {
    W->setFocus();
    // With everything selected, the first typed character replaces the old text.
    W->selectAll();
    for (QChar C : Text)
      GuiTest::PressKey(W, 0, Qt::NoModifier, QString(C));
  }

  const QString LongName = QString(64, u'k');
  // 64 characters, like the name. The final mark shows whether the end was cut off, and each ł
  // takes two bytes in UTF-8, so a limit counted in bytes would show up as well.
  const QString LongLabel = QString(63, u'ł') + u'!';
  TJClientDataSet Data;
  GuiTest::TDriverScope Driver;
};

} // namespace

TEST_F(FieldProps, CancelLeavesEveryFieldUnchanged) {
  const auto Before = State();
  Driver->Script = [](TForm &F) {
    auto &D = static_cast<TEPropFields &>(F);
    // Visibility, position and label are all changed, so that Cancel has something of each kind to
    // discard.
    D.ActionToggleAll->Execute();
    D.ActionwDol->Execute();
    Type(D.EDisplayLabel, u"X"_qs);
    // Moving the focus away finishes the label edit before Cancel is clicked.
    D.BtnOK->setFocus();
    GuiTest::Click(D.BtnCancel, D.BtnCancel->rect().center());
  };
  EXPECT_FALSE(ExecuteFieldPropsDialog(&Data, nullptr, nullptr, 15));
  EXPECT_EQ(State(), Before);
}

TEST_F(FieldProps, OkWritesLabelWidthFormatVisibilityPositionAndAlignment) {
  Driver->Script = [this](TForm &F) {
    auto &D = static_cast<TEPropFields &>(F);
    Go(D, u"Cena"_qs);
    Type(D.EDisplayLabel, u"Cena netto"_qs);
    Type(D.EDisplayWidth, u"12"_qs);
    Type(D.EFormat, u"#,##0.00"_qs);
    D.BtnOK->setFocus();
    GuiTest::Click(D.BtnRight, D.BtnRight->rect().center());
    EXPECT_TRUE(D.BtnRight->isChecked());
    EXPECT_FALSE(D.BtnLeft->isChecked());
    // In the list, Left moves the current field one place up and Space switches its visibility, so
    // Cena goes from index 1 to 0 and becomes hidden.
    GuiTest::PressKey(D.GL, Qt::Key_Left);
    GuiTest::PressKey(D.GL, Qt::Key_Space);
    Go(D, LongName);
    Type(D.EDisplayLabel, LongLabel);
    D.BtnOK->setFocus();
    GuiTest::Click(D.BtnOK, D.BtnOK->rect().center());
  };
  ASSERT_TRUE(ExecuteFieldPropsDialog(&Data, nullptr, nullptr, 15));
  // Cena now stands first and pushes Nazwa to index 1. Widths that were not edited are read from
  // the fields themselves, so no default is fixed here.
  const std::vector<TFieldState> Expected = {
      {u"Cena"_qs, u"Cena netto"_qs, u"#,##0.00"_qs, 12, 0, false, taRightJustify},
      {u"Nazwa"_qs, u"Nazwa"_qs, {}, 20, 1, true, taLeftJustify},
      {LongName, LongLabel, {}, Data.FieldByName(LongName)->DisplayWidth(), 2, true, taRightJustify},
      {u"Data"_qs, u"Data"_qs, {}, Data.FieldByName(u"Data"_qs)->DisplayWidth(), 3, true, taLeftJustify},
      {u"SumaCen"_qs, u"SumaCen"_qs, u"0.0"_qs, Data.AggFields()[0]->DisplayWidth(), -1, true, taLeftJustify},
  };
  auto S = State();
  // Overwritten to match the expected entry: the aggregate's index is not part of this check.
  S.back().Index = -1;
  EXPECT_EQ(S, Expected);
}

TEST_F(FieldProps, MovingTheThirdUpTwiceOrdersItFirstAndTheFirstUpDoesNothing) {
  TEPropFields D;
  D.Prepare(&Data, nullptr, TFieldPropsOptions::fromInt(15));
  EXPECT_EQ(Order(D), QStringList({u"Nazwa"_qs, u"Cena"_qs, LongName, u"Data"_qs}));
  EXPECT_FALSE(D.ActionwGore->Enabled());
  // Executed although disabled: on the first row it must leave the order alone.
  D.ActionwGore->Execute();
  EXPECT_EQ(Order(D), QStringList({u"Nazwa"_qs, u"Cena"_qs, LongName, u"Data"_qs}));
  // Starts at index 2, so two moves bring it to 0. The moved row has to stay current, or the
  // second move would act on another field.
  Go(D, LongName);
  D.ActionwGore->Execute();
  D.ActionwGore->Execute();
  EXPECT_EQ(Order(D), QStringList({LongName, u"Nazwa"_qs, u"Cena"_qs, u"Data"_qs}));
  EXPECT_EQ(D.cdsFields->FieldByName(u"Name"_qs)->AsString(), LongName);
  D.WriteBack();
  EXPECT_EQ(Data.FieldByName(LongName)->Index(), 0);
  EXPECT_EQ(Data.FieldByName(u"Data"_qs)->Index(), 3);
}

TEST_F(FieldProps, FormatBoxByTypeAndTheAggregateLinkedByItsTag) {
  TEPropFields D;
  D.Prepare(&Data, nullptr, TFieldPropsOptions::fromInt(15));
  // Needed because a control reports itself visible only once its window is shown.
  D.show();
  struct TCase {
    QString Field;
    bool FormatBox, Aggregate;
  };
  for (const TCase &C : {TCase{u"Nazwa"_qs, false, false}, TCase{u"Cena"_qs, true, true}, TCase{u"Data"_qs, true, false}}) {
    SCOPED_TRACE(C.Field.toStdString());
    Go(D, C.Field);
    EXPECT_EQ(D.FormatBox->isVisible(), C.FormatBox);
    EXPECT_EQ(D.ActionDisplayFormat->Enabled(), C.FormatBox);
    EXPECT_EQ(D.EFormatAgg->isVisible(), C.Aggregate);
  }
  Go(D, u"Cena"_qs);
  EXPECT_EQ(D.EFormatAgg->text(), u"0.0"_qs);
  D.EFormatAgg->setFocus();
  // The cursor goes to the end so that the typed 0 turns 0.0 into 0.00.
  D.EFormatAgg->end(false);
  GuiTest::PressKey(D.EFormatAgg, 0, Qt::NoModifier, u"0"_qs);
  // Leaving the edit hands its text over before WriteBack reads the list.
  D.GL->setFocus();
  D.WriteBack();
  EXPECT_EQ(static_cast<TAggregateField *>(Data.AggFields()[0])->DisplayFormat(), u"0.00"_qs);
}

TEST_F(FieldProps, TypesKindsAndSizesAreShownByName) {
  TEPropFields D;
  D.Prepare(&Data, nullptr, TFieldPropsOptions::fromInt(15));
  Go(D, u"Nazwa"_qs);
  EXPECT_EQ(D.cdsFields->FieldByName(u"FieldType"_qs)->DisplayText(), u"ftString"_qs);
  EXPECT_EQ(D.cdsFields->FieldByName(u"FieldKind"_qs)->DisplayText(), u"fkData"_qs);
  EXPECT_EQ(D.cdsFields->FieldByName(u"Size"_qs)->DisplayText(), u"20 Bytes"_qs);
  D.cdsFields->SetFiltered(false);
  // A new row has no type, kind or size yet, so each column must show the placeholder; Cancel then
  // drops the row.
  D.cdsFields->Append();
  for (const char16_t *Name : {u"FieldType", u"FieldKind", u"Size"})
    EXPECT_EQ(D.cdsFields->FieldByName(QString::fromUtf16(Name))->DisplayText(), u"(niedostępna)"_qs);
  D.cdsFields->Cancel();
  EXPECT_EQ(D.cdsFields->FieldByName(u"Name"_qs)->Size(), 64) << "as long as the longest name";
}

TEST_F(FieldProps, CheckAllUncheckAllAndInvert) {
  Data.FieldByName(u"Cena"_qs)->SetVisible(false);
  TEPropFields D;
  D.Prepare(&Data, nullptr, TFieldPropsOptions::fromInt(15));
  // Gives one digit per row in list order, 1 for visible. With Cena hidden at the start the list
  // reads 1011, which the inversion turns into 0100.
  auto Visible = [&D] {
    QString S;
    for (D.cdsFields->First(); !D.cdsFields->Eof(); D.cdsFields->Next())
      S += D.cdsFields->FieldByName(u"Visible"_qs)->AsString();
    return S;
  };
  D.ActionToggleAll->Execute();
  EXPECT_EQ(Visible(), u"0100"_qs);
  D.ActionCheckAll->Execute();
  EXPECT_EQ(Visible(), u"1111"_qs);
  D.ActionUnCheckAll->Execute();
  EXPECT_EQ(Visible(), u"0000"_qs);
}

TEST_F(FieldProps, OptionsAsATable) {
  struct TCase {
    int Options;
    bool Visibility, Position, Label, Format, Settings;
  };
  // 15 sets the four low option bits, 4 alone allows only the label, and 0x1000 takes away the
  // settings box while the rest stays allowed.
  for (const TCase &C : {TCase{15, true, true, true, true, true}, TCase{0, false, false, false, false, true},
                         TCase{4, false, false, true, false, true}, TCase{0x1000 | 15, true, true, true, true, false}}) {
    SCOPED_TRACE(C.Options);
    TEPropFields D;
    // A known starting width, so the narrowing without the settings box can be measured.
    D.resize(620, 420);
    D.Prepare(&Data, nullptr, TFieldPropsOptions::fromInt(unsigned(C.Options)));
    D.show();
    // Cena is numeric and not in the first row, so its format and move-up actions are off only
    // when the options forbid them.
    Go(D, u"Cena"_qs);
    EXPECT_EQ(D.CBVisible->isVisible(), C.Visibility && C.Settings);
    EXPECT_EQ(D.EIndex->isEnabled(), C.Position);
    EXPECT_EQ(D.ActionwGore->Enabled(), C.Position);
    EXPECT_EQ(D.EDisplayLabel->isEnabled(), C.Label);
    EXPECT_EQ(D.ActionDisplayFormat->Enabled(), C.Format);
    EXPECT_EQ(D.SettingsBox->isVisible(), C.Settings);
    EXPECT_EQ(D.width() < 620, !C.Settings);
    EXPECT_EQ(D.GL->GetIndicators().Contains(ikCheck), C.Visibility);
    const QString Before = D.cdsFields->FieldByName(u"Visible"_qs)->AsString();
    // Space must change the row only when visibility may be edited.
    GuiTest::PressKey(D.GL, Qt::Key_Space);
    EXPECT_EQ(D.cdsFields->FieldByName(u"Visible"_qs)->AsString() != Before, C.Visibility);
  }
}

TEST_F(FieldProps, TheInfoWindowListsTheCurrentRow) {
  TEPropFields D;
  D.Prepare(&Data, nullptr, TFieldPropsOptions::fromInt(15));
  Go(D, u"Nazwa"_qs);
  D.ActionInfo->Execute();
  EXPECT_TRUE(D.RecordWindow->isVisible());
  // Column 1 holds the shown value; the row is looked up by field, so the test does not depend on
  // the order of the lines.
  EXPECT_EQ(D.RecordWindow->Grid()->Cells(1, D.RecordWindow->Grid()->RowOfField(D.cdsFields->FieldByName(u"Size"_qs))),
            u"20 Bytes"_qs);
  D.RecordWindow->hide();
}

TEST_F(FieldProps, FindAFieldInTheListAndFindNext) {
  TEPropFields D;
  D.Prepare(&Data, nullptr, TFieldPropsOptions::fromInt(15));
  struct Case {
    TJSearchAction *Action;
    const char *Name, *Caption, *Keys;
  };
  const Case Cases[] = {{D.XEditFind1, "XEditFind1", "&Znajdź pole... ", "Ctrl+F"},
                        {D.XEditFindNext1, "XEditFindNext1", "Znajdź następny ...", "F3"}};
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Name);
    EXPECT_EQ(C.Action->objectName(), QLatin1String(C.Name));
    EXPECT_EQ(C.Action->Caption(), QString::fromUtf8(C.Caption));
    EXPECT_EQ(C.Action->ShortCut(), QKeySequence(QLatin1String(C.Keys)));
    EXPECT_TRUE(D.actions().contains(C.Action)) << "the shortcut works in the whole dialog";
  }
  ShowActive(D);
  D.GL->setFocus();
  QApplication::processEvents();
  // Stops here if the list lacks the focus, so a focus problem is not mistaken for a failed
  // search.
  ASSERT_EQ(QApplication::focusWidget(), D.GL);
  // Searches for dat, which matches Data despite the letter case, then closes the search form with
  // Escape.
  Driver->Script = [](TForm &Form) {
    Form.findChild<QLineEdit *>(u"edFindText"_qs)->setText(u"dat"_qs);
    GuiTest::Click(Form.findChild<QPushButton *>(u"btFindNext"_qs), {5, 5});
    GuiTest::PressKey(GuiTest::FocusIn(Form), Qt::Key_Escape);
  };
  D.cdsFields->First();
  ASSERT_TRUE(D.XEditFind1->Execute());
  EXPECT_EQ(D.cdsFields->FieldByName(u"Name"_qs)->AsString(), u"Data"_qs);
  EXPECT_TRUE(Driver->Boxes.empty());
  // Find next goes on after it: nothing more, so the message and the first row.
  ShowActive(D);
  D.GL->setFocus();
  QApplication::processEvents();
  ASSERT_TRUE(D.XEditFindNext1->Execute());
  // Must hold before the first box is read below.
  ASSERT_EQ(Driver->Boxes.size(), 1u);
  EXPECT_EQ(Driver->Boxes[0].Text, u"Text not found: \"dat\""_qs);
  EXPECT_EQ(D.cdsFields->FieldByName(u"Name"_qs)->AsString(), u"Nazwa"_qs);
  D.hide();
}

// Visibility is the list shell's tag: its tool switches "Visible", the all-rows actions
// keep the current row, and OK writes what the tags say.
TEST_F(FieldProps, VisibilityIsTheListShellsTag) {
  TEPropFields D;
  D.Prepare(&Data, nullptr, TFieldPropsOptions::fromInt(15));
  ASSERT_NE(D.Shell, nullptr);
  EXPECT_EQ(D.Shell->GetDataSet(), D.cdsFields);
  EXPECT_EQ(D.Shell->TagFieldName, u"Visible"_qs);
  Go(D, u"Cena"_qs);
  // Cena goes to 0 here, back to 1 with the first toggle and to 0 again with the second, so the
  // tool and the dialog change the same value.
  D.Shell->TagTool()->UntagRecord(false);
  EXPECT_EQ(D.cdsFields->FieldByName(u"Visible"_qs)->AsInteger(), 0);
  D.ToggleVisible();
  EXPECT_EQ(D.cdsFields->FieldByName(u"Visible"_qs)->AsInteger(), 1);
  D.ToggleVisible();
  // Whatever the rows held before, checking all, inverting and unchecking all ends with every
  // listed field hidden, which WriteBack must then carry over.
  for (TActionCore *A : {D.ActionToggleAll, D.ActionCheckAll, D.ActionToggleAll, D.ActionUnCheckAll}) {
    A->Execute();
    EXPECT_EQ(D.cdsFields->FieldByName(u"Name"_qs)->AsString(), u"Cena"_qs) << "the position is kept";
  }
  D.WriteBack();
  for (int I = 0; I < Data.FieldCount(); ++I)
    EXPECT_FALSE(Data.Fields()[I]->Visible()) << Data.Fields()[I]->FieldName().toStdString();
  EXPECT_TRUE(Data.AggFields()[0]->Visible()) << "the aggregate row is filtered out and left alone";
}
