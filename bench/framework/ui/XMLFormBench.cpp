// An input form of 1,000 editors in 50 sections (with 1,000 field items) written into
// its XML document and read back, beside the floor of the same text: the document alone
// built from and read into its elements (no form). Both check their answer: the text
// read back holds every editor, and the form's own reading gives the same count.
//
//   FormWrite             WriteToXML and the text of the document
//   DocumentWriteFloor    the text of the same document, its elements already made
//   FormRead              the text read into the document, then ReadFromXML
//   DocumentReadFloor     the text read into a document
//   FormRead/fresh        FormRead's first run in a fresh process
// Target: at most 2x the floor each way.
// Run: build/bench/framework/ui/bench_framework_ui --benchmark_filter=Form\|Document

#include "bench/BenchSize.h"
#include "bench/FreshProcess.h"

#include "framework/ui/JXML_Forms.h"

#include <memory>

namespace {

const int Sections = int(BenchSize(50, 5));
const int EditorsPerSection = 20;

void Prepare(TXMLForm &Form) {
  TXmlElement &Root = Form.Document().Root();
  Root.Clear();
  Root.Name = QStringLiteral("FORM");
  Root.Add(QStringLiteral("SETTINGS"));
  Root.Add(QStringLiteral("FIELDS"));
  Root.Add(QStringLiteral("SECTIONS"));
}

// The form the value-entry frame would make for a large data set.
std::unique_ptr<TXMLForm> MakeForm() {
  auto Form = std::make_unique<TXMLForm>();
  Prepare(*Form);
  for (int S = 0; S < Sections; ++S) {
    TSectionItem *Section = Form->Sections()->Add();
    Section->SetSectionType(S % 2 ? sectBox : sectSimple);
    Section->SetTitle(QStringLiteral("Sekcja %1").arg(S + 1));
    for (int E = 0; E < EditorsPerSection; ++E) {
      const QString Name = QStringLiteral("Pole_%1_%2").arg(S).arg(E);
      TRepFieldPropsItem *Field = Form->Fields()->FPC()->Add();
      Field->SetFieldName(Name);
      Field->SetFieldIndex(S * EditorsPerSection + E);
      Field->SetDisplayLabel(QStringLiteral("Wartość %1").arg(E));
      Field->SetDisplayWidth(12);
      Field->SetEditDataType(TEditDataType(E % 16));
      TEditFieldItem *Editor = Section->Fields()->Add();
      Editor->SetFieldName(Name);
      Editor->SetLeft(144);
      Editor->SetTop(16 + 36 * E);
      Editor->SetWidth(E % 3 ? 120 : 60);
      Editor->SetEditDataType(TEditDataType(E % 16));
      Editor->SetDisplayLabel(QStringLiteral("Wartość %1:").arg(E));
    }
  }
  Form->WriteToXML();
  return Form;
}

const QString &FormText() {
  static const QString Text = MakeForm()->Document().SaveToString();
  return Text;
}

int Editors(const TXMLForm &Form) {
  int N = 0;
  for (int S = 0; S < Form.Sections()->Count(); ++S)
    N += Form.Sections()->GetItem(S)->Fields()->Count();
  return N;
}

int EditorElements(const TXmlDocument &Doc) {
  int N = 0;
  const TXmlElement *Sections = Doc.Root().Find(u"SECTIONS");
  for (int S = 0; Sections && S < Sections->Count(); ++S)
    if (const TXmlElement *Editors = Sections->Items(S)->Find(u"EDITFIELDS"))
      N += Editors->Count();
  return N;
}

const int ExpectedEditors = Sections * EditorsPerSection;

void BM_FormWrite(benchmark::State &State) {
  const auto Form = MakeForm();
  int Wrong = 0;
  for (auto _ : State) {
    Form->WriteToXML();
    const QString Text = Form->Document().SaveToString();
    Wrong += Text.size() == FormText().size() ? 0 : 1;
  }
  if (Wrong)
    State.SkipWithError("the written text differs from the form's");
  State.SetItemsProcessed(State.iterations() * ExpectedEditors);
}
BENCHMARK(BM_FormWrite)->Unit(benchmark::kMillisecond)->Repetitions(BenchSmoke() ? 1 : 5);

void BM_DocumentWriteFloor(benchmark::State &State) {
  TXmlDocument Doc;
  Doc.LoadFromString(FormText());
  int Wrong = 0;
  for (auto _ : State)
    Wrong += Doc.SaveToString().size() == FormText().size() ? 0 : 1;
  if (Wrong)
    State.SkipWithError("the written text differs from the form's");
  State.SetItemsProcessed(State.iterations() * ExpectedEditors);
}
BENCHMARK(BM_DocumentWriteFloor)->Unit(benchmark::kMillisecond)->Repetitions(BenchSmoke() ? 1 : 5);

bool ReadForm(TXMLForm &Form) {
  Form.Document().LoadFromString(FormText());
  Form.ReadFromXML();
  return Editors(Form) == ExpectedEditors && Form.Fields()->FPC()->Count() == ExpectedEditors;
}

void BM_FormRead(benchmark::State &State) {
  TXMLForm Form;
  int Wrong = 0;
  for (auto _ : State)
    Wrong += ReadForm(Form) ? 0 : 1;
  if (Wrong)
    State.SkipWithError("the form read back lacks editors");
  State.SetItemsProcessed(State.iterations() * ExpectedEditors);
}
BENCHMARK(BM_FormRead)->Unit(benchmark::kMillisecond)->Repetitions(BenchSmoke() ? 1 : 5);

void BM_DocumentReadFloor(benchmark::State &State) {
  TXmlDocument Doc;
  int Wrong = 0;
  for (auto _ : State) {
    Doc.LoadFromString(FormText());
    Wrong += EditorElements(Doc) == ExpectedEditors ? 0 : 1;
  }
  if (Wrong)
    State.SkipWithError("the document read back lacks editors");
  State.SetItemsProcessed(State.iterations() * ExpectedEditors);
}
BENCHMARK(BM_DocumentReadFloor)->Unit(benchmark::kMillisecond)->Repetitions(BenchSmoke() ? 1 : 5);

KELMO_FRESH_BENCHMARK(BM_FormRead, [](TFreshTimer &Timer) {
  FormText();
  TXMLForm Form;
  Timer.Start();
  const bool Ok = ReadForm(Form);
  Timer.Stop();
  Timer.Items = ExpectedEditors;
  if (!Ok)
    Timer = TFreshTimer();
});

} // namespace
