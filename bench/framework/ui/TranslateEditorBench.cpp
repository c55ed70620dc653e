// Typing into the translation editor's source-text edit over a dictionary of
// 100,000 rows: each key writes the work row, moves the translation list to
// the first text starting with what was typed (letter case ignored) and
// repaints the list, which must fit in one frame (16 ms). Beside it, a plain
// Locate (partial, case ignored) on the same client data set: what a search
// through every row costs for one key.
//
//   TypeIntoFromEdit        four keys of a word: the edit, the positioning, the repaint
//   PlainLocate             the same four starts, each by Locate on the editor's own clone
//   TypeIntoFromEdit/fresh  the first word typed in a fresh process
// Items are keys (items_per_second: keys a second). Target: under 16 ms a key.
// Run: build/bench/framework/ui/bench_framework_ui --benchmark_filter=Type\|Locate

#include "bench/BenchSize.h"
#include "bench/FreshProcess.h"
#include "bench/framework/ui/BenchApp.h"

#include "framework/core/JClasses.h"
#include "framework/ui/FR_TranslateEditor.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Fields.h"
#include "platform/gui/GuiEnums.h"
#include "platform/rtl/TextCompare.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <memory>
#include <random>

namespace {

const int Rows = int(BenchSize(100000, 500));

// A dictionary held in memory: the editor's service without a server.
class TMemoryLanguages : public TAppLanguagesPersist {
public:
  TMemoryLanguages() {
    FLanguages.FieldDefs().Add(QStringLiteral("Lang_Id"), ftString, 10);
    FLanguages.FieldDefs().Add(QStringLiteral("Name"), ftString, 60);
    FLanguages.CreateDataSet();
    FLanguages.AppendRecord({Variant(QStringLiteral("de")), Variant(QStringLiteral("niemiecki"))});
    FLanguages.AppendRecord({Variant(QStringLiteral("en")), Variant(QStringLiteral("angielski"))});
    TFieldDefs &D = FTranslations.FieldDefs();
    D.Add(QStringLiteral("GUID"), ftString, 38);
    D.Add(QStringLiteral("context"), ftInteger);
    D.Add(QStringLiteral("from_lang"), ftString, 10);
    D.Add(QStringLiteral("to_lang"), ftString, 10);
    D.Add(QStringLiteral("fromstr"), ftString, 255);
    D.Add(QStringLiteral("tostr"), ftString, 255);
    FTranslations.CreateDataSet();
    FTranslations.SetLogChanges(false);
    std::mt19937 Random(7);
    static const char16_t Letters[] = u"aąbcćdeęfghijklłmnńoóprsśtuwyzźż";
    const int LetterCount = int(std::size(Letters)) - 1;
    for (int I = 0; I < Rows; ++I) {
      QString Word;
      const int Length = 4 + int(Random() % 9);
      for (int L = 0; L < Length; ++L) {
        QChar C(Letters[Random() % LetterCount]);
        Word += L == 0 && Random() % 2 ? C.toUpper() : C;
      }
      Words << Word;
      FTranslations.AppendRecord({Variant(QStringLiteral("{%1}").arg(I, 8, 10, QLatin1Char('0'))), Variant(0),
                                  Variant(QStringLiteral("pl")), Variant(I % 2 ? QStringLiteral("en") : QStringLiteral("de")),
                                  Variant(Word), Variant(Word.toUpper())});
    }
  }
  TDataSet *GetLanguagesDataSet() override { return &FLanguages; }
  TDataSet *GetTranslationsDataSet() override { return &FTranslations; }

  QStringList Words;

private:
  TClientDataSet FLanguages;
  TClientDataSet FTranslations;
};

struct TEditorBench {
  std::shared_ptr<TMemoryLanguages> Service = std::make_shared<TMemoryLanguages>();
  std::unique_ptr<TFRTranslateEditor> Editor;
  QLineEdit *Edit = nullptr;
  QWidget *Grid = nullptr;

  TEditorBench() {
    BenchApp();
    Editor = std::make_unique<TFRTranslateEditor>(Service);
    Editor->SetMode(QStringLiteral("Browse"));
    Editor->resize(610, 360);
    Editor->show();
    Editor->RefreshEditor();
    Editor->findChild<QToolButton *>(QStringLiteral("btAddTranslation"))->click();
    Edit = Editor->findChild<QLineEdit *>(QStringLiteral("edNewFrom"));
    Grid = Editor->findChild<QWidget *>(QStringLiteral("GridTranslate"));
    QApplication::processEvents();
  }

  // Types the first letters of Word key by key, each key's repaint done; True
  // when the list ends on a text with that start.
  bool TypeWord(const QString &Word, int Keys) {
    Edit->setFocus();
    Edit->selectAll();
    SendKey(Qt::Key_Backspace, QString());
    for (int I = 0; I < Keys; ++I) {
      SendKey(0, Word.mid(I, 1));
      QApplication::processEvents();
      Grid->repaint();
    }
    const QString Start = Word.left(Keys);
    return WideCompareText(Editor->CdsTranslate()->FieldByName(QStringLiteral("fromstr"))->AsString().left(Keys),
                           Start) == 0;
  }

  void SendKey(int Key, const QString &Text) {
    QKeyEvent Press(QEvent::KeyPress, Key, Qt::NoModifier, Text);
    QApplication::sendEvent(Edit, &Press);
    QKeyEvent Release(QEvent::KeyRelease, Key, Qt::NoModifier, Text);
    QApplication::sendEvent(Edit, &Release);
  }
};

constexpr int KeysPerWord = 4;

void BM_TypeIntoFromEdit(benchmark::State &State) {
  TEditorBench B;
  int Wrong = 0;
  int Next = 0;
  for (auto _ : State) {
    const QString &Word = B.Service->Words[(Next++ * 7919) % Rows];
    Wrong += B.TypeWord(Word, KeysPerWord) ? 0 : 1;
  }
  if (Wrong)
    State.SkipWithError("the list did not end on a text with the typed start");
  State.SetItemsProcessed(State.iterations() * KeysPerWord);
}
BENCHMARK(BM_TypeIntoFromEdit)->Unit(benchmark::kMillisecond)->Repetitions(BenchSmoke() ? 1 : 5);

void BM_PlainLocate(benchmark::State &State) {
  TEditorBench B;
  TClientDataSet *D = B.Editor->CdsTranslate();
  int Wrong = 0;
  int Next = 0;
  for (auto _ : State) {
    const QString &Word = B.Service->Words[(Next++ * 7919) % Rows];
    for (int K = 1; K <= KeysPerWord; ++K)
      Wrong += D->Locate(QStringLiteral("fromstr"), Variant(Word.left(K)),
                         TLocateOptions(loCaseInsensitive | loPartialKey))
                   ? 0
                   : 1;
  }
  if (Wrong)
    State.SkipWithError("Locate missed a text that is there");
  State.SetItemsProcessed(State.iterations() * KeysPerWord);
}
BENCHMARK(BM_PlainLocate)->Unit(benchmark::kMillisecond)->Repetitions(BenchSmoke() ? 1 : 5);

KELMO_FRESH_BENCHMARK(BM_TypeIntoFromEdit, [](TFreshTimer &Timer) {
  TEditorBench B;
  const QString Word = B.Service->Words[Rows / 3];
  Timer.Start();
  const bool Right = B.TypeWord(Word, KeysPerWord);
  Timer.Stop();
  Timer.Items = KeysPerWord;
  if (!Right)
    Timer = TFreshTimer();
});

} // namespace
