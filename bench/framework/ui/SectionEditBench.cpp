// The section frames of an input form with 200 editors (10 sections of 20, the editor
// kinds in turn) built over a client data set, beside the floor: the same number of
// plain Qt widgets of the same classes' bases, with their caption labels, made in one
// panel and placed (no data links, no form). Both check their answer: the frames hold
// every editor bound to its field, the floor every widget.
//
//   SectionFramesBuild       10 frames built, bound to the open data set, and deleted
//   PlainWidgetsFloor        the 200 widgets and labels made, placed and deleted
//   SectionFramesBuild/fresh the first build in a fresh process
// Target: 100 ms for the frames.
// Run: build/bench/framework/ui/bench_framework_ui --benchmark_filter=Section\|PlainWidgets

#include "BenchApp.h"
#include "bench/BenchSize.h"
#include "bench/FreshProcess.h"

#include "framework/ui/FR_SectionEdit.h"
#include "framework/ui/JXML_Forms.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Fields.h"
#include "platform/dbgui/DBCtrls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <memory>

namespace section_edit_bench {

const int Sections = 10;
const int PerSection = 20;
const int Expected = Sections * PerSection;

// The kinds that make a data-aware editor, in turn.
const TEditDataType Kinds[] = {edtSimpleEdit, edtMemo,     edtComboValues, edtCheckBox,  edtDatePicker,
                               edtRadioPanel, edtList,     edtDBText,      edtListValues, edtSimpleEdit};

QString FieldName(int S, int E) { return QStringLiteral("Pole_%1_%2").arg(S).arg(E); }

struct TFormAndData {
  TXMLForm Form;
  TComponent Owner;
  TClientDataSet *Data = new TClientDataSet(&Owner);

  TFormAndData() {
    for (int S = 0; S < Sections; ++S) {
      TSectionItem *Section = Form.Sections()->Add();
      Section->SetTitle(QStringLiteral("Sekcja %1").arg(S + 1));
      for (int E = 0; E < PerSection; ++E) {
        const TEditDataType Kind = Kinds[E % std::size(Kinds)];
        Data->FieldDefs().Add(FieldName(S, E), Kind == edtMemo ? ftMemo : ftString, Kind == edtMemo ? 0 : 40);
        TRepFieldPropsItem *Field = Form.Fields()->FPC()->Add();
        Field->SetFieldName(FieldName(S, E));
        Field->SetDisplayLabel(QStringLiteral("Wartość %1").arg(E));
        Field->SetListValues(QStringLiteral("a;b;c;d"));
        Field->SetListItems(QStringLiteral("Alfa;Beta;Gamma;Delta"));
        TEditFieldItem *Editor = Section->Fields()->Add();
        Editor->SetFieldName(FieldName(S, E));
        Editor->SetEditDataType(Kind);
        Editor->SetLeft(144);
        Editor->SetTop(-1);
        Editor->SetWidth(160);
      }
    }
    Data->CreateDataSet();
    Data->Append();
    for (int S = 0; S < Sections; ++S)
      for (int E = 0; E < PerSection; ++E)
        Data->FieldByName(FieldName(S, E))->SetAsString(QStringLiteral("b"));
    Data->Post();
  }
};

TFormAndData &Shared() {
  static TFormAndData F;
  return F;
}

// Builds the frames in Parent; answers the editors bound to a field.
int BuildFrames(QWidget &Parent, TFormAndData &F) {
  int Bound = 0;
  for (int S = 0; S < Sections; ++S) {
    auto *Frame = new TFRSectionEdit(&Parent);
    Frame->Form = &F.Form;
    Frame->SetDataSet(F.Data);
    Frame->Build(0, 0, nullptr, F.Form.Sections()->GetItem(S));
    for (QWidget *W : Frame->findChildren<QWidget *>())
      if (TDBFieldControl *C = DBFieldControlOf(W); C && C->Field())
        ++Bound;
  }
  return Bound;
}

void BM_SectionFramesBuild(benchmark::State &State) {
  BenchApp();
  TFormAndData &F = Shared();
  int Wrong = 0;
  for (auto _ : State) {
    QWidget Parent;
    // The hidden binding edits of the list kinds count once per frame.
    Wrong += BuildFrames(Parent, F) >= Expected ? 0 : 1;
  }
  if (Wrong)
    State.SkipWithError("a frame lacks bound editors");
  State.SetItemsProcessed(State.iterations() * Expected);
}
BENCHMARK(BM_SectionFramesBuild)->Unit(benchmark::kMillisecond)->Repetitions(BenchSmoke() ? 1 : 5);

void BM_PlainWidgetsFloor(benchmark::State &State) {
  BenchApp();
  int Wrong = 0;
  for (auto _ : State) {
    QWidget Parent;
    int Made = 0;
    for (int S = 0; S < Sections; ++S) {
      auto *Panel = new QWidget(&Parent);
      for (int E = 0; E < PerSection; ++E) {
        QWidget *W = nullptr;
        switch (E % 4) {
        case 0: W = new QLineEdit(QStringLiteral("b"), Panel); break;
        case 1: W = new QPlainTextEdit(QStringLiteral("b"), Panel); break;
        case 2: {
          auto *C = new QComboBox(Panel);
          C->addItems({QStringLiteral("Alfa"), QStringLiteral("Beta"), QStringLiteral("Gamma"), QStringLiteral("Delta")});
          W = C;
          break;
        }
        default: W = new QCheckBox(QStringLiteral("Wartość"), Panel); break;
        }
        W->setGeometry(144, 20 + 41 * E, 160, 21);
        auto *L = new QLabel(QStringLiteral("Wartość %1").arg(E), Panel);
        L->setGeometry(144, 4 + 41 * E, 160, 16);
        ++Made;
      }
    }
    Wrong += Made == Expected ? 0 : 1;
  }
  if (Wrong)
    State.SkipWithError("the floor lacks widgets");
  State.SetItemsProcessed(State.iterations() * Expected);
}
BENCHMARK(BM_PlainWidgetsFloor)->Unit(benchmark::kMillisecond)->Repetitions(BenchSmoke() ? 1 : 5);

KELMO_FRESH_BENCHMARK(BM_SectionFramesBuild, [](TFreshTimer &Timer) {
  BenchApp();
  TFormAndData &F = Shared();
  QWidget Parent;
  Timer.Start();
  const bool Ok = BuildFrames(Parent, F) >= Expected;
  Timer.Stop();
  Timer.Items = Expected;
  if (!Ok)
    Timer = TFreshTimer();
});

} // namespace section_edit_bench
