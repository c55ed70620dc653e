/*
 * Checks how BuildTree joins tree records with the cores they name, and how clones of the tree are
 * named and filtered. Image rows and cores go in first, since the build looks up both for
 * captions, hints and picture indexes. The tests then walk cdsTV, the filtered view and further
 * clones record by record. TreePacket turns short row structs into the packet that BuildTree
 * reads.
 */
#include "AppModuleSupport.h"

#include <QFile>
#include <QTemporaryDir>

using namespace AppModuleTest;

namespace {

class AppModuleTree : public Fixture {
protected:
  // Loads an image table written to a temporary file.
  void LoadImageRows(const std::vector<TImageRow> &Rows) {
    // A failed ASSERT here leaves this helper but not the calling test, so a caller that needs the
    // pictures has to check an index itself.
    const QString Path = Dir.filePath(QStringLiteral("Images.xml"));
    QFile File(Path);
    ASSERT_TRUE(File.open(QIODevice::WriteOnly | QIODevice::Truncate));
    File.write(ImagesPacket(Rows).toUtf8());
    // Closed before the load, so that the module reads the complete file and not a part still held
    // in the buffer.
    File.close();
    Module->LoadImages(Path);
  }
  QTemporaryDir Dir;
};

// The defaults describe a visible, enabled record, so a test names only what differs. The field
// order matches the columns in TreePacket.
struct TTreeRow {
  QString Id = {};
  QString ParentId = {};
  QString CoreId = {};
  QString Caption = {};
  QString ImageKey = {};
  QString HintHelp = {};
  int Active = 1;
  int UnVisible = 0;
  int Disabled = 0;
  int Tag = 0;
};

QString TreePacket(const std::vector<TTreeRow> &Rows) {
  std::vector<std::vector<Variant>> Values;
  // A hint left out is a null QString and leaves the field unset, while "" is written as an empty
  // text.
  for (const TTreeRow &R : Rows)
    Values.push_back({R.Id, R.ParentId, R.CoreId, R.Caption, R.ImageKey, R.HintHelp.isNull() ? Variant() : Variant(R.HintHelp),
                      R.Active, R.UnVisible, R.Disabled, R.Tag});
  return PacketOf({{"Id", ftString, 20},
                   {"ParentId", ftString, 20},
                   {"Core_Id", ftString, 50},
                   {"Caption", ftString, 100},
                   {"Img_Id", ftString, 50},
                   {"HintHelp", ftMemo, 0},
                   {"Active", ftInteger, 0},
                   {"UnVisible", ftInteger, 0},
                   {"Disabled", ftInteger, 0},
                   {"Tag", ftInteger, 0}},
                  Values);
}

} // namespace

TEST_F(AppModuleTree, TreeRecordsTakeCaptionsHintsAndImagesFromTheirCores) {
  // ONLY16 has no 32-pixel picture: a tree record falls back to its own key for it.
  LoadImageRows({{"G", "BOTH", {IconBytes(16, Qt::red), {}, IconBytes(32, Qt::red), {}}},
                 {"G", "ONLY16", {IconBytes(16, Qt::green), {}, {}, {}}},
                 {"G", "OWN", {IconBytes(16, Qt::blue), {}, IconBytes(32, Qt::blue), {}}}});
  // The expected indexes are read from the module and not written as numbers. Sorted by key, the
  // 16-pixel list holds BOTH 0, ONLY16 1, OWN 2 and the 32-pixel list BOTH 0, OWN 1.
  const int Both16 = Module->GetImageIndex(0, QStringLiteral("BOTH")), Only16 = Module->GetImageIndex(0, QStringLiteral("ONLY16"));
  const int Own16 = Module->GetImageIndex(0, QStringLiteral("OWN")), Own32 = Module->GetImageIndex(2, QStringLiteral("OWN"));
  const int Both32 = Module->GetImageIndex(2, QStringLiteral("BOTH"));
  // Stops if the image table did not load; with each index at -1 the fallback cases below would
  // prove nothing.
  ASSERT_GE(Only16, 0);
  SetCores({{"K1", "Z rdzenia", "Podpowiedź rdzenia", "BOTH", 1, 0, 0, 0, 0},
            {"K2", "Drugi", "Hint 2", "ONLY16", 0, 1, 0, 0, 0}});
  // The rows are given out of Id order on purpose. Record d names a core that does not exist and a
  // picture that does not exist, so it keeps its own caption and gets no index.
  Module->BuildTree(TreePacket({{"c", "", "", "Bez rdzenia", "OWN", ""},
                                {"a", "", "K1", "stary", "OWN", ""},
                                {"b", "", "K2", "stary", "OWN", "własna"},
                                {"d", "", "K9", "Nieznany", "NIE_MA", ""}}));
  // Record b shows the mix: caption and 16-pixel picture come from K2, its own hint stays because
  // it is not empty, and the 32-pixel picture is its own, OWN at 1. IdnExtra counts from 0 in Id
  // order, not in packet order.
  const struct {
    const char *Id;
    const char *Caption;
    const char *HintHelp;
    int Index16;
    int Index32;
    int UnVisible;
    int Disabled;
    int IdnExtra;
  } Expected[] = {
      {"a", "Z rdzenia", "Podpowiedź rdzenia", Both16, Both32, 0, 1, 0},
      {"b", "Drugi", "własna", Only16, Own32, 1, 0, 1},
      {"c", "Bez rdzenia", "", Own16, Own32, 0, 0, 2},
      {"d", "Nieznany", "", -1, -1, 0, 0, 3},
  };
  TClientDataSet *Tree = Module->cdsTV;
  EXPECT_EQ(Tree->RecordCount(), 4);
  Tree->First();
  for (const auto &E : Expected) {
    SCOPED_TRACE(E.Id);
    ASSERT_FALSE(Tree->Eof());
    EXPECT_EQ(Tree->FieldByName(QStringLiteral("Id"))->AsString(), QString::fromLatin1(E.Id)) << "ordered by Id";
    EXPECT_EQ(Tree->FieldByName(QStringLiteral("Caption"))->AsString(), QString::fromUtf8(E.Caption));
    EXPECT_EQ(Tree->FieldByName(QStringLiteral("HintHelp"))->AsString(), QString::fromUtf8(E.HintHelp));
    // Reads an unset field as -1, so a record without a picture passes whether its index is null
    // or -1.
    const auto IndexOf = [&](const char *Name) {
      TField *F = Tree->FieldByName(QString::fromLatin1(Name));
      return F->IsNull() ? -1 : F->AsInteger();
    };
    EXPECT_EQ(IndexOf("ImageIndex16"), E.Index16);
    EXPECT_EQ(IndexOf("ImageIndex32"), E.Index32);
    EXPECT_EQ(Tree->FieldByName(QStringLiteral("UnVisible"))->AsInteger(), E.UnVisible);
    EXPECT_EQ(Tree->FieldByName(QStringLiteral("Disabled"))->AsInteger(), E.Disabled);
    EXPECT_EQ(Tree->FieldByName(QStringLiteral("IdnExtra"))->AsInteger(), E.IdnExtra);
    Tree->Next();
  }
  EXPECT_EQ(Tree->FieldByName(QStringLiteral("Caption"))->DisplayLabel(), QStringLiteral("Zestaw"));
  // The visible clone: active, shown and enabled records only.
  TClientDataSet *View = Module->GetTreeView();
  // Records a and b were shown and enabled in the packet. They drop out because Disabled came from
  // K1 and UnVisible from K2, so the filter works on the joined values.
  QStringList Ids;
  for (View->First(); !View->Eof(); View->Next())
    Ids << View->FieldByName(QStringLiteral("Id"))->AsString();
  EXPECT_EQ(Ids, (QStringList{"c", "d"}));
}

TEST_F(AppModuleTree, ClonesAreNamedInTurnAndFilteredByTheirExtraText) {
  // With no cores, the flags written in the rows decide alone what the filters let through.
  SetCores({});
  Module->BuildTree(TreePacket({{"1", "", "", "a", "", "", 1, 0, 0, 1},
                                {"2", "", "", "b", "", "", 1, 0, 0, 2},
                                {"3", "", "", "c", "", "", 0, 0, 0, 1},
                                {"4", "", "", "d", "", "", 1, 0, 1, 1}}));
  // The order of the cases counts, because the number in the name goes up with each clone. Tag = 1
  // fits records 1, 3 and 4, but 3 is inactive and 4 disabled, which leaves one; without extra
  // text, records 1 and 2 remain.
  const struct {
    QString Extra;
    QString Name;
    QString Filter;
    int Count;
  } Cases[] = {
      {"Tag = 1", "CDSTVClone1", "((Active = 1) AND (UnVisible = 0) AND (Disabled = 0))AND (Tag = 1)", 1},
      {"", "CDSTVClone2", "((Active = 1) AND (UnVisible = 0) AND (Disabled = 0))", 2},
      {"Tag > 5", "CDSTVClone3", "((Active = 1) AND (UnVisible = 0) AND (Disabled = 0))AND (Tag > 5)", 0},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Name.toStdString());
    // The clone is owned by the module, as checked below, so the test does not delete it.
    TClientDataSet *Clone = Module->CreateTreeClone(C.Extra);
    EXPECT_EQ(Clone->Name(), C.Name);
    EXPECT_EQ(Clone->Owner(), Module.get());
    // The filter text is compared exactly, including the missing space before the second part's
    // AND.
    EXPECT_EQ(Clone->Filter(), C.Filter);
    EXPECT_TRUE(Clone->Filtered());
    int Count = 0;
    for (Clone->First(); !Clone->Eof(); Clone->Next())
      ++Count;
    EXPECT_EQ(Count, C.Count);
  }
  Module->FilterTreeClone(nullptr, QStringLiteral("x")); // nothing to do
}
