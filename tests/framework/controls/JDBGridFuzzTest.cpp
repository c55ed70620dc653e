// Seeded mutation test of the list grid's texts: aggregate link lines with their
// separators cut, doubled and moved, quotes, NULs and huge lines, and typed search
// texts of every kind. A footer is the text of the last line naming its field (checked
// against a plain map of the lines), a classic search receives the typed text
// unchanged, the search boxes take any text; never a crash or a hang. Runs under the
// sanitizers too (tools/sanitize-tests).

#include "GridListTestSupport.h"
#include "MutateText.h"

#include "framework/data/JDBSortAgent.h"

#include <QPainter>
#include <map>
#include <random>

namespace {

const QString Pieces[] = {QStringLiteral(";"), QStringLiteral("'"), QStringLiteral("\""), QStringLiteral("KWOTA"),
                          QStringLiteral("kwota"), QStringLiteral("AggA"), QStringLiteral("AggB"),
                          QStringLiteral("ILE"), QString(QChar(0)), QStringLiteral("\r\n"), QStringLiteral(" "),
                          QStringLiteral("ż"), QString(QChar(0xD800)), QStringLiteral("%s"), QStringLiteral("\\")};

QString Mutate(QString S, std::mt19937 &Rng) {
  for (uint32_t Count = 1 + RandomBelow(Rng, 3); Count > 0; --Count) {
    const qsizetype At = RandomBelow(Rng, S.size() + 1);
    switch (RandomBelow(Rng, 5)) {
    case 0: S.insert(At, Pieces[RandomBelow(Rng, std::size(Pieces))]); break;
    case 1: S.remove(At, 1 + RandomBelow(Rng, 6)); break;
    case 2: S.truncate(RandomBelow(Rng, S.size() + 1)); break;
    case 3: S.insert(At, S.mid(RandomBelow(Rng, S.size()), 1 + RandomBelow(Rng, 10))); break;
    case 4: S.insert(At, QString(1 + RandomBelow(Rng, 3), u';')); break;
    }
  }
  return S;
}

class GridListFuzz : public GridListFixture {
protected:
  void MakeFooterData() {
    Client->FieldDefs().Add(QStringLiteral("KWOTA"), ftFloat);
    Client->FieldDefs().Add(QStringLiteral("ILE"), ftInteger);
    Client->FieldDefs().Add(QStringLiteral("AggA"), ftFloat);
    Client->FieldDefs().Add(QStringLiteral("AggB"), ftFloat);
    Client->CreateDataSet();
    Client->AppendRecord({Variant(1.5), Variant(2), Variant(12.5), Variant(1234.25)});
  }
};

// The footer the lines give a field: the text after "<field>;" of the last line that
// starts so (letter case aside), when it names a field of the data set.
QString ExpectedFooter(const QStringList &Lines, const QString &Field, TDataSet *D) {
  std::map<int, QString> ByLine;
  for (int I = 0; I < Lines.size(); ++I)
    if (Lines[I].startsWith(Field + u';', Qt::CaseInsensitive))
      ByLine[I] = Lines[I].mid(Field.size() + 1);
  if (ByLine.empty())
    return {};
  TField *Agg = D->FindField(ByLine.rbegin()->second);
  return Agg ? Agg->DisplayText() : QString();
}

TEST_F(GridListFuzz, AggregateLinkLines) {
  MakeFooterData();
  MakeList();
  List->SetFooterRowCount(1);
  const QStringList Seeds{QStringLiteral("KWOTA;AggA"), QStringLiteral("KWOTA;AggB"), QStringLiteral("ILE;AggA"),
                          QStringLiteral("kwota;AggB"), QStringLiteral("ILE;"), QStringLiteral(";AggA")};
  std::mt19937 Rng(20261213);
  QImage Image(200, 20, QImage::Format_ARGB32_Premultiplied);
  for (int Round = 0; Round < 400; ++Round) {
    SCOPED_TRACE(Round);
    QStringList Lines;
    for (uint32_t N = RandomBelow(Rng, 6); N > 0; --N)
      Lines << Mutate(Seeds[RandomBelow(Rng, Seeds.size())], Rng);
    if (Round % 50 == 0)
      Lines << QStringLiteral("KWOTA;") + QString(1 << 20, u';');
    List->SetAggLinks(Lines);
    for (int C = 0; C < List->Columns()->Count(); ++C) {
      TColumnEH *Column = List->Columns()->Items(C);
      // The text goes through the column's format, so only its presence is compared.
      const QString Expected = ExpectedFooter(Lines, Column->FieldName(), Client);
      const QString Got = List->FooterText(Column);
      EXPECT_EQ(Got.isEmpty(), Expected.isEmpty()) << Column->FieldName().toStdString();
      QPainter P(&Image);
      List->Canvas().SetPainter(&P);
      List->DrawFooterCell(Column, TRect{0, 0, 200, 20});
      List->Canvas().SetPainter(nullptr);
    }
    if (Round % 40 == 0)
      GuiTest::Grab(List);
  }
}

TEST_F(GridListFuzz, TypedSearchTexts) {
  auto Gui = std::make_shared<TRecordingDbGuiSupport>();
  TServiceScope<IDbGuiSupport> Scope(DbGuiSupport, Gui);
  MakeClient(30);
  MakeList();
  List->SetOptions(List->Options() & ~TDBGridOptions(dgEditing));
  List->SortAgent()->SetDataSet(Client);
  List->SortAgent()->SortByFields(QStringLiteral("NAME"), TSortDirection::Ascending, false);
  const QStringList Seeds{QStringLiteral("a"), QStringLiteral("N01"), QStringLiteral("'; DROP TABLE x; --"),
                          QStringLiteral("\"\""), QStringLiteral("%s%%"), QStringLiteral("żółć")};
  std::mt19937 Rng(4242);
  for (int Round = 0; Round < 300; ++Round) {
    SCOPED_TRACE(Round);
    QString Text = Mutate(Seeds[RandomBelow(Rng, Seeds.size())], Rng);
    const TGridSearchMode Mode = TGridSearchMode(RandomBelow(Rng, 3));
    List->Search()->SetFieldName(Round % 7 == 0 ? Mutate(QStringLiteral("NAME"), Rng) : QStringLiteral("NAME"));
    List->Search()->SetSearchMode(Mode);
    if (List->Search()->SearchMode() == gsmdFind) {
      if (Round % 60 == 0)
        Text += QString(1 << 20, u';');
      const size_t Before = Gui->Searches.size();
      List->SearchText(Text);
      ASSERT_EQ(Gui->Searches.size(), Before + 1);
      EXPECT_EQ(Gui->Searches.back().Text, Text);
    } else {
      List->SearchText(Text.left(60));
      List->SetFocus();
    }
    QApplication::processEvents();
  }
  EXPECT_TRUE(Shown.Errors.isEmpty()) << Shown.Errors.join(QLatin1Char('\n')).left(500).toStdString();
}

} // namespace
