// The sort dialog reading damaged index definitions: field lists with runs of ";",
// blanks and unknown names never crash it; it lists exactly the known names, each once,
// in their first order, and its sort text names only them.

#include "ControlsTestSupport.h"
#include "MutateText.h"

#include "framework/controls/E_SortDB.h"
#include "framework/data/JDBSortAgent.h"
#include "platform/data/Fields.h"
#include "platform/data/IndexDefs.h"
#include "platform/data/TestDataSet.h"

#include <map>
#include <random>

namespace {

// A data set publishing index definitions and a current index name as plain values,
// whatever fields they name (a client data set would refuse to build such an index).
class TPublishingDataSet : public TTestDataSet {
  Q_OBJECT
  Q_PROPERTY(TIndexDefs *IndexDefs READ IndexDefs)
  Q_PROPERTY(QString IndexName READ IndexName WRITE SetIndexName)

public:
  TIndexDefs *IndexDefs() const { return FDefs.get(); }
  QString IndexName() const { return FIndexName; }
  void SetIndexName(const QString &Value) { FIndexName = Value; }

private:
  std::unique_ptr<TIndexDefs> FDefs = std::make_unique<TIndexDefs>(this);
  QString FIndexName;
};

} // namespace

TEST(SortDialogFuzz, MutatedIndexFieldLists) {
  GuiTest::App();
  TPublishingDataSet Data;
  const QStringList Names = {u"Kod"_qs, u"Nazwa"_qs, u"Cena"_qs, u"Data"_qs};
  for (const QString &N : Names)
    Data.FieldDefs().Add(N, N == u"Nazwa"_qs ? ftString : ftInteger, N == u"Nazwa"_qs ? 20 : 0);
  Data.Open();
  const char *const Seeds[] = {"Kod;Nazwa", "Cena ; Data", "Nazwa;;Kod", "Data", " Kod ;Cena;Nazwa;Data"};
  const char *const Inserts[] = {";", ";;;", " ", "  ", "Brak", "kod", "=1", "Nazwa", "\t", "Cena;"};
  std::mt19937 Rng(20261213);
  int Listed = 0;
  for (int Round = 0; Round < 1500; ++Round) {
    const QString Fields = MutateText(QString::fromLatin1(Seeds[Round % std::size(Seeds)]), Rng, Inserts, u";"_qs, 60);
    const QString Desc = MutateText(u"Nazwa"_qs, Rng, Inserts, u" "_qs, 20);
    SCOPED_TRACE(Fields.toStdString() + " / " + Desc.toStdString());
    Data.IndexDefs()->Clear();
    const QString IndexName = QStringLiteral("X%1").arg(Round);
    TIndexDef *Def = Data.IndexDefs()->AddIndexDef();
    Def->SetName(IndexName);
    Def->SetFields(Fields);
    Def->SetDescFields(Desc);
    // The reference: the known names (letter case aside, as the data set finds fields)
    // in their first order.
    QStringList Expected;
    std::map<QString, bool> Seen;
    for (const QString &Part : Fields.split(u';')) {
      const QString Name = Part.trimmed();
      for (const QString &N : Names)
        if (N.compare(Name, Qt::CaseInsensitive) == 0 && !Seen[N]) {
          Seen[N] = true;
          Expected << N;
        }
    }
    Data.SetIndexName(IndexName);
    TESortDB Dialog;
    ASSERT_TRUE(Dialog.Prepare(&Data));
    QStringList Got;
    for (const TField *F : Dialog.SortFields())
      Got << F->FieldName();
    EXPECT_EQ(Got, Expected);
    Listed += Got.size();
    const QString Text = Dialog.SortText();
    for (const QString &Entry : Text.split(u';', Qt::SkipEmptyParts))
      EXPECT_TRUE(Expected.contains(Entry.left(Entry.size() - 2)) &&
                  (Entry.endsWith(u"=0"_qs) || Entry.endsWith(u"=1"_qs)))
          << Entry.toStdString();
  }
  EXPECT_GT(Listed, 1000);
}

#include "E_SortDBFuzzTest.moc"
