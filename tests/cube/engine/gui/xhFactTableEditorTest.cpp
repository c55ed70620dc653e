// The fact-table editor driven offscreen with real clicks and keys: edits,
// deletions and insertions reach the application as the edit-result set, its
// handler writes them to the "database" (the fact data set) and the cube
// reads them back; Cancel, a form left out, a failed post and failing
// handlers change nothing.

#include "cube/engine/DrillCube.h"
#include "cube/engine/FactTableEditorDriver.h"

#include <QLineEdit>
#include <QScrollBar>

namespace {

class FactTableEditor : public GuiTest::Fixture {};

// The records of a data set as "tag kind: Id Amount".
QStringList ResultRows(TxhMemoDataSet &DS) {
  QStringList Out;
  for (DS.First(); !DS.Eof(); DS.Next())
    Out << QStringLiteral("%1 %2: %3 %4")
               .arg(DS.RecordTag(DS.RecNo() - 1))
               .arg(DS.FieldByName(u"$UpdateKind"_qs)->AsInteger())
               .arg(DS.FieldByName(u"Id"_qs)->AsWideString(), DS.FieldByName(u"Amount"_qs)->AsWideString());
  return Out;
}

// Applies an edit-result set to the fact data set by the original keys, as
// an application writes it to its database.
void ApplyToFacts(TDrillCube &F, TxhMemoDataSet &Result) {
  TDatasetArray &Kept = *F.Cube->SourceRows();
  for (Result.First(); !Result.Eof(); Result.Next()) {
    const int Kind = Result.FieldByName(u"$UpdateKind"_qs)->AsInteger();
    const int32_t Tag = Result.RecordTag(Result.RecNo() - 1);
    if (Kind != 1) {
      Kept.GoToRecord(Tag);
      ASSERT_TRUE(F.Facts->Locate(u"Id"_qs, Kept.AsInteger(Kept.IndexOfField(u"Id"_qs)), {}));
    }
    if (Kind == 2) {
      F.Facts->Delete();
      continue;
    }
    if (Kind == 1)
      F.Facts->Append();
    else
      F.Facts->Edit();
    for (int I = 0; I < F.Facts->FieldCount(); ++I) {
      TField *To = F.Facts->Fields()[I];
      To->SetValue(Result.FieldByName(To->FieldName())->Value());
    }
    F.Facts->Post();
  }
}

double TotalAmount(TDrillCube &F) {
  double V = 0;
  F.View->GetCellValue(nullptr, nullptr, 2, stSum, sstValue, V);
  return V;
}

TEST_F(FactTableEditor, EditsReachTheApplicationInOrderAndTheCubeReadsThemBack) {
  TDrillCube F;
  const int Row = F.Row(u"Total"_qs), Col = F.Col(u"Total"_qs);
  ASSERT_GE(Row, 0);
  ASSERT_GE(Col, 0);
  std::vector<QString> Events;
  F.View->OnGetFactTableEditor = [&](TObject *Sender, TOnGetFactTableEditorEventArgs &Args) {
    EXPECT_EQ(Sender, &F.Grid);
    ASSERT_TRUE(qobject_cast<TFactTableEditor *>(Args.Editor));
    EXPECT_EQ(Args.Editor->windowTitle(), u"Fact Table Editor"_qs);
    WhenShown(Args.Editor, [](TEditorDriver &D) {
      // Records: Id 1..4 in fact-row order; Amount 10, 20, 30, 40.
      D.Type(0, u"Amount"_qs, u"11"_qs);
      D.Type(2, u"Qty"_qs, u"6"_qs); // moving to another row posted the first change
      D.Type(2, u"Amount"_qs, u"33"_qs);
      D.ClickCell(3, u"Id"_qs);
      D.Navigate(TNavigateBtn::nbDelete);
      D.Navigate(TNavigateBtn::nbInsert);
      const int New = D.CurrentRow();
      for (auto [Field, Text] : {std::pair{u"Id"_qs, u"5"_qs}, {u"Region"_qs, u"N"_qs}, {u"Year"_qs, u"2024"_qs},
                                 {u"Weight"_qs, u"2"_qs}, {u"Qty"_qs, u"1"_qs}, {u"Price"_qs, u"1"_qs},
                                 {u"Amount"_qs, u"5"_qs}})
        D.Type(New, Field, Text);
      // Ok posts the pending insert.
      D.Press(D.Form->btnOk);
    });
  };
  F.View->OnEditFactTable = [&](TObject *Sender, TOnEditFactTableEventArgs &Args) {
    EXPECT_EQ(Sender, &F.Grid);
    EXPECT_EQ(Args.DataRow, Row);
    EXPECT_EQ(Args.DataCol, Col);
    EXPECT_EQ(Args.GridRow, 7);
    EXPECT_EQ(Args.SummaryInfo, F.View->SummarySettings()->Items(0));
    ASSERT_EQ(Args.DataSet, F.View->EditResultDataSet());
    // The deleted record, the two changed ones, the inserted one; Id 2 was not touched.
    EXPECT_EQ(ResultRows(*Args.DataSet),
              (QStringList{u"3 2: 4 40"_qs, u"0 0: 1 11"_qs, u"2 0: 3 33"_qs, u"-1 1: 5 5"_qs}));
    EXPECT_EQ(Args.DataSet->FieldByName(u"Note"_qs)->DisplayLabel(), u"Note"_qs);
    ApplyToFacts(F, *Args.DataSet);
    Args.Result = true;
    Events.push_back(u"edit"_qs);
  };
  EXPECT_EQ(TotalAmount(F), 100.0);
  EXPECT_TRUE(F.View->EditFactTable(7, 9, Row, Col));
  EXPECT_EQ(Events.size(), 1u);
  EXPECT_EQ(F.View->EditResultDataSet(), nullptr);
  EXPECT_EQ(Ints(*F.View->DeletedRows()), std::vector<int32_t>{3});
  EXPECT_EQ(Ints(*F.View->PostedRows()), (std::vector<int32_t>{0, 2}));
  // The cube read the facts again: 11 + 20 + 33 + 5.
  EXPECT_EQ(F.Cube->FactTable()->Count(), 4);
  EXPECT_EQ(TotalAmount(F), 69.0);
}

// Cancel, a handler that leaves out the form, and a handler that does not
// accept: nothing is re-read; a calculated summary or a cube that cannot be
// edited opens nothing.
TEST_F(FactTableEditor, WithoutAcceptanceNothingIsReadAgain) {
  struct TCase {
    const char *Name;
    std::function<void(TDrillCube &, TOnGetFactTableEditorEventArgs &)> GetEditor;
    bool Accept;
    bool EditFired;
  } Cases[] = {
      {"Cancel",
       [](TDrillCube &, TOnGetFactTableEditorEventArgs &Args) {
         WhenShown(Args.Editor, [](TEditorDriver &D) {
           D.Type(0, u"Amount"_qs, u"99"_qs);
           D.Press(D.Form->btnCancel);
         });
       },
       true, false},
      {"Editor nil", [](TDrillCube &, TOnGetFactTableEditorEventArgs &Args) { Args.Editor = nullptr; }, true, false},
      {"handler does not accept",
       [](TDrillCube &, TOnGetFactTableEditorEventArgs &Args) {
         WhenShown(Args.Editor, [](TEditorDriver &D) { D.Press(D.Form->btnOk); });
       },
       false, true},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Name);
    TDrillCube F;
    const TFactTable *Facts = F.Cube->FactTable();
    bool Fired = false;
    F.View->OnGetFactTableEditor = [&](TObject *, TOnGetFactTableEditorEventArgs &Args) { C.GetEditor(F, Args); };
    F.View->OnEditFactTable = [&](TObject *, TOnEditFactTableEventArgs &Args) {
      Fired = true;
      Args.Result = C.Accept;
    };
    EXPECT_FALSE(F.View->EditFactTable(0, 0, F.Row(u"N"_qs), F.Col(u"2023"_qs)));
    EXPECT_EQ(Fired, C.EditFired);
    EXPECT_EQ(F.Cube->FactTable(), Facts);
    EXPECT_EQ(TotalAmount(F), 100.0);
  }
  TDrillCube F;
  bool Asked = false;
  F.View->OnGetFactTableEditor = [&](TObject *, TOnGetFactTableEditorEventArgs &) { Asked = true; };
  TSummaryInfo *Calc = F.View->SummarySettings()->Add();
  Calc->SetDisplayName(u"twice"_qs);
  Calc->SetFieldName(u"twice"_qs);
  Calc->InitFormats();
  Calc->SetFormula(u"\"Amount\" * 2"_qs);
  int CalcColumn = -1;
  for (size_t I = 0; I < F.View->DataColumns().size(); ++I)
    if (F.View->DataColumns()[I]->SummaryIndex() == 3)
      CalcColumn = int(I);
  ASSERT_GE(CalcColumn, 0);
  EXPECT_FALSE(F.View->EditFactTable(0, 0, 0, CalcColumn));
  EXPECT_FALSE(F.View->EditFactTable(0, 0, -1, 0));
  TDrillCube Plain(false);
  Plain.View->OnGetFactTableEditor = F.View->OnGetFactTableEditor;
  EXPECT_FALSE(Plain.View->EditFactTable(0, 0, 0, 0));
  EXPECT_FALSE(Asked);
}

// Ok posts first: a post that fails is reported and the dialog stays open.
TEST_F(FactTableEditor, AFailedPostKeepsTheDialogOpen) {
  TDrillCube F;
  QStringList Reported;
  const TExceptionHandler Old =
      SetApplicationExceptionHandler([&](const std::exception &E) { Reported << QString::fromUtf8(E.what()); });
  bool StillOpen = false;
  F.View->OnGetFactTableEditor = [&](TObject *, TOnGetFactTableEditorEventArgs &Args) {
    Args.DataSet->BeforePost = [](TDataSet *) { throw Exception(u"The server refused the row"_qs); };
    WhenShown(Args.Editor, [&](TEditorDriver &D) {
      D.Type(0, u"Amount"_qs, u"12"_qs);
      D.Press(D.Form->btnOk);
      StillOpen = D.Form->isVisible();
      D.Press(D.Form->btnCancel);
    });
  };
  bool Fired = false;
  F.View->OnEditFactTable = [&](TObject *, TOnEditFactTableEventArgs &) { Fired = true; };
  EXPECT_FALSE(F.View->EditFactTable(0, 0, F.Row(u"N"_qs), F.Col(u"2023"_qs)));
  SetApplicationExceptionHandler(Old);
  EXPECT_TRUE(StillOpen);
  EXPECT_FALSE(Fired);
  EXPECT_EQ(Reported, QStringList{u"The server refused the row"_qs});
}

// A handler that fails, or a re-read that fails, passes out of the dialog;
// the cube keeps its facts and the view its layout and hidden members.
TEST_F(FactTableEditor, FailingHandlersAndReadsPassOnAndChangeNothing) {
  struct TCase {
    const char *Name;
    std::function<void(TDrillCube &, TOnEditFactTableEventArgs &)> Handler;
    QString Error;
  } Cases[] = {
      {"handler", [](TDrillCube &, TOnEditFactTableEventArgs &) { throw Exception(u"Lock wait timeout"_qs); },
       u"Lock wait timeout"_qs},
      {"re-read",
       [](TDrillCube &F, TOnEditFactTableEventArgs &Args) {
         F.Cube->BeforeReadFactTable = [](TObject *, TDataSet *, int &) { throw Exception(u"Connection lost"_qs); };
         Args.Result = true;
       },
       u"Connection lost"_qs},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Name);
    TDrillCube F;
    F.View->MoveDim(2, dgRow, 1); // Weight under Region
    F.View->ExpandNode(NodeAt(F.View->RowTree(), u"N"_qs), false);
    F.View->HideNode(NodeAt(F.View->ColumnTree(), u"2024"_qs));
    const QString Rows = DumpTree(F.View->RowTree()), Cols = DumpTree(F.View->ColumnTree());
    const TFactTable *Facts = F.Cube->FactTable();
    F.View->OnGetFactTableEditor = [](TObject *, TOnGetFactTableEditorEventArgs &Args) {
      WhenShown(Args.Editor, [](TEditorDriver &D) {
        D.Type(0, u"Amount"_qs, u"12"_qs);
        D.Press(D.Form->btnOk);
      });
    };
    F.View->OnEditFactTable = [&](TObject *, TOnEditFactTableEventArgs &Args) { C.Handler(F, Args); };
    EXPECT_EQ(ErrorOf([&] { F.View->EditFactTable(0, 0, 0, 0); }), C.Error);
    EXPECT_EQ(F.View->EditResultDataSet(), nullptr);
    EXPECT_EQ(F.Cube->FactTable(), Facts);
    EXPECT_TRUE(F.Cube->Active());
    EXPECT_EQ(DumpTree(F.View->RowTree()), Rows);
    EXPECT_EQ(DumpTree(F.View->ColumnTree()), Cols);
  }
}

// The grid and the navigator follow a data set larger than the grid shows.
TEST_F(FactTableEditor, GridAndNavigatorFollowTheDataSet) {
  TxhMemoDataSet DS;
  DS.FieldDefs().Add(u"N"_qs, ftInteger);
  DS.FieldDefs().Add(u"Name"_qs, ftWideString, 5);
  DS.SetIncCapacity(64);
  DS.Open();
  for (int I = 1; I <= 40; ++I)
    DS.AppendRecord({I, QStringLiteral("r%1").arg(I)});
  DS.First();
  TFactTableEditor Form;
  Form.SetDataSet(&DS);
  Form.show();
  QCoreApplication::processEvents();
  TEditorDriver D{&Form};
  TDBNavigator &Nav = *Form.Navigator;
  // The rows are the window the grid has room for; the scroll bar spans every record.
  const int Window = D.View()->model()->rowCount({});
  ASSERT_GT(Window, 2);
  ASSERT_LT(Window, 40);
  auto *Bar = Form.Grid->ScrollBar();
  ASSERT_TRUE(Bar);
  EXPECT_EQ(Bar->maximum(), 39);
  EXPECT_FALSE(Nav.Button(TNavigateBtn::nbPrior)->isEnabled());
  EXPECT_FALSE(Nav.Button(TNavigateBtn::nbPost)->isEnabled());
  Bar->setValue(30);
  EXPECT_EQ(DS.RecNo(), 31);
  EXPECT_EQ(D.View()->model()->index(D.CurrentRow(), 0).data().toString(), u"31"_qs);
  GuiTest::PressKey(D.View(), Qt::Key_End, Qt::ControlModifier);
  EXPECT_EQ(DS.RecNo(), 40);
  EXPECT_FALSE(Nav.Button(TNavigateBtn::nbNext)->isEnabled());
  D.Navigate(TNavigateBtn::nbFirst);
  EXPECT_EQ(DS.RecNo(), 1);
  EXPECT_EQ(Bar->value(), 0);
  // An editor takes no more than the field holds; Escape drops a pending edit.
  GuiTest::PressKey(D.View(), Qt::Key_Right);
  GuiTest::PressKey(D.View(), Qt::Key_F2);
  auto *Line = qobject_cast<QLineEdit *>(Form.Grid->Editor());
  ASSERT_TRUE(Line);
  EXPECT_EQ(Line->maxLength(), 5);
  Line->setText(u"toolong"_qs);
  GuiTest::PressKey(Line, Qt::Key_Return);
  QCoreApplication::processEvents(); // the editor commits by a queued call
  EXPECT_EQ(DS.State(), dsEdit);
  EXPECT_EQ(DS.FieldByName(u"Name"_qs)->AsWideString(), u"toolo"_qs);
  EXPECT_TRUE(Nav.Button(TNavigateBtn::nbPost)->isEnabled());
  GuiTest::PressKey(D.View(), Qt::Key_Escape);
  EXPECT_EQ(DS.State(), dsBrowse);
  EXPECT_EQ(DS.FieldByName(u"Name"_qs)->AsWideString(), u"r1"_qs);
  // Down moves the data set; Insert inserts, Escape cancels it.
  GuiTest::PressKey(D.View(), Qt::Key_Down);
  EXPECT_EQ(DS.RecNo(), 2);
  GuiTest::PressKey(D.View(), Qt::Key_Insert);
  EXPECT_EQ(DS.State(), dsInsert);
  EXPECT_EQ(D.View()->model()->headerData(D.CurrentRow(), Qt::Vertical).toString(), u"*"_qs);
  GuiTest::PressKey(D.View(), Qt::Key_Escape);
  EXPECT_EQ(DS.RecordCount(), 40);
  GuiTest::SaveScreenshot(&Form, u"FactTableEditor"_qs);
  Form.SetDataSet(nullptr);
  EXPECT_EQ(D.View()->model()->rowCount({}), 0);
  EXPECT_FALSE(Nav.Button(TNavigateBtn::nbFirst)->isEnabled());
}

} // namespace

// The editor's loop sees the cube closed, its facts refreshed or the view destroyed with
// its grid: the editor ends as Cancel at once, a click on OK afterwards does nothing and
// the application hears of no edit.
TEST_F(FactTableEditor, EndsAsCancelWhenTheCubeOrTheViewGoes) {
  enum class TChange { Closed, Refreshed, ViewDestroyed };
  for (const TChange C : {TChange::Closed, TChange::Refreshed, TChange::ViewDestroyed}) {
    SCOPED_TRACE(int(C));
    TDrillCube F;
    bool Fired = false, ShownAfterChange = true;
    F.View->OnGetFactTableEditor = [&](TObject *, TOnGetFactTableEditorEventArgs &Args) {
      WhenShown(Args.Editor, [&](TEditorDriver &D) {
        D.Type(0, u"Amount"_qs, u"99"_qs);
        switch (C) {
        case TChange::Closed: F.Cube->SetActive(false); break;
        case TChange::Refreshed: F.Cube->NotifyDataChanged(); break;
        case TChange::ViewDestroyed:
          delete F.View;
          F.View = nullptr;
          break;
        }
        ShownAfterChange = D.Form->isVisible();
        GuiTest::Click(D.Form->btnOk, D.Form->btnOk->rect().center());
        if (D.Form->isVisible())
          D.Form->SetModalResult(mrAbort);
      });
    };
    F.View->OnEditFactTable = [&](TObject *, TOnEditFactTableEventArgs &Args) {
      Fired = true;
      Args.Result = true;
    };
    const int Row = F.Row(u"N"_qs), Col = F.Col(u"2023"_qs);
    EXPECT_FALSE(F.View->EditFactTable(0, 0, Row, Col));
    EXPECT_FALSE(ShownAfterChange);
    EXPECT_FALSE(Fired);
  }
}
