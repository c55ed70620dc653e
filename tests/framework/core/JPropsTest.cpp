/*
 * Tests the stored component around its property text: identity fields, unlisted keys, events, the
 * initial state, and the exchange with profiles, files and streams. TCountStored is a small real
 * case, one integer property whose value can be followed through the text, while TRawStored passes
 * its Content through unchanged where only the text or its bytes matter. Files are written as
 * Windows-1250 and compared byte by byte. The last test covers TPersistStoreComponent, which
 * writes the object assigned to it as object text and reads that text back into the object set at
 * the time.
 */
#include "StoredTestClasses.h"

#include "SaveRules.h"
#include "SpecialFiles.h"

#include "framework/core/JObjectText.h"
#include "platform/rtl/AnsiCodePage.h"
#include "platform/rtl/Stream.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A file that cannot be opened gives "<missing>", which keeps it apart from an empty file in the
// comparisons.
QByteArray ReadFile(const QString &Name) {
  QFile F(Name);
  return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray("<missing>");
}

// A stored component listing the Count of a grid named Grid1.
struct TCountStored {
  // Declared before S, which points at it, so it is destroyed after S. The struct must not be
  // copied: the S of the copy would still point at the Grid of the source.
  TTextAll Grid;
  TListedStored S;
  TCountStored() {
    Grid.SetName(QStringLiteral("Grid1"));
    S.Target = &Grid;
    S.PropNames = {QStringLiteral("Count")};
  }
};

} // namespace

TEST(StoredComponent, NewComponentIdentity) {
  TStoredComponent S;
  EXPECT_EQ(S.GetStored_Name(), QStringLiteral("<domyślny>"));
  EXPECT_EQ(S.GetStored_Version(), "6.0");
  EXPECT_EQ(S.GetStored_Type(), 3000);
  EXPECT_EQ(S.GetStored_Guid(), "{0}");
  EXPECT_TRUE(S.GetSupportLastUsed());
  // An empty version counts as none, and the getter goes back to 6.0.
  S.SetStored_Version(QString());
  EXPECT_EQ(S.GetStored_Version(), "6.0");
  EXPECT_EQ(S.GetPropsText(), QString()) << "no listed property, no section";
  // Object text: the type always, name and version only when changed, CoreID and Title never.
  S.SetName(QStringLiteral("Stored1"));
  S.SetCoreID(QStringLiteral("core"));
  S.SetTitle(QStringLiteral("title"));
  S.SetDescryption(QStringLiteral("d"));
  EXPECT_EQ(
      ComponentToObjectText(&S, true),
      QStringLiteral("object Stored1: TStoredComponent\r\n  Stored_Type = 3000\r\n  Descryption = 'd'\r\nend\r\n"));
}

TEST(StoredComponent, IdentityComesBeforeTheName) {
  TStoredComponent S;
  S.SetName(QStringLiteral("Stored1"));
  // Object text puts the identifier ahead of the name, so a reader taking the lines in turn has
  // the identifier by the time the name arrives.
  S.SetStored_IdStored(QStringLiteral("ID7"));
  S.SetStored_Name(QStringLiteral("Nazwa"));
  EXPECT_EQ(ComponentToObjectText(&S, true),
            QStringLiteral("object Stored1: TStoredComponent\r\n  Stored_IdStored = 'ID7'\r\n  Stored_Name = "
                           "'Nazwa'\r\n  Stored_Type = 3000\r\nend\r\n"));
  // Texts of the other order read as well.
  TStoredComponent Read;
  Read.SetName(QStringLiteral("Stored1"));
  ObjectTextToComponent(&Read, QStringLiteral("object Stored1: TStoredComponent\r\n  Stored_Name = 'Inna'\r\n"
                                              "  Stored_IdStored = 'ID8'\r\nend\r\n"));
  EXPECT_EQ(Read.GetStored_IdStored(), QStringLiteral("ID8"));
  EXPECT_EQ(Read.GetStored_Name(), QStringLiteral("Inna"));
}

TEST(StoredComponent, UnlistedKeysSurvive) {
  TCountStored C;
  TTextAll &Grid = C.Grid;
  TListedStored &S = C.S;
  // S remembers the text it was given and writes the listed properties into it. Only Grid1_Count
  // changes, from 4 to 5; Other and the section Extra come back as they were.
  S.SetPropsText(QStringLiteral("[StoredSection]\r\nGrid1_Count=4\r\nOther=x\r\n\r\n[Extra]\r\nA=1\r\n"));
  EXPECT_EQ(Grid.Count, 4);
  Grid.Count = 5;
  EXPECT_EQ(S.GetPropsText(),
            QStringLiteral("[StoredSection]\r\nGrid1_Count=5\r\nOther=x\r\n\r\n[Extra]\r\nA=1\r\n\r\n"));
}

TEST(StoredComponent, RawModeKeepsItsText) {
  TRawStored Raw;
  // Neither line is valid ini text, so this would not survive any parsing on the way to Content.
  Raw.SetStoredText(QStringLiteral("anything\r\nat all"));
  EXPECT_EQ(Raw.Content, "anything\r\nat all");
  EXPECT_EQ(Raw.GetStoredText(), "anything\r\nat all");
}

TEST(StoredComponent, EventsAndInitialState) {
  TCountStored C;
  TTextAll &Grid = C.Grid;
  TListedStored &S = C.S;
  QStringList Log;
  S.OnBeforeGetProps = [&](TObject *) { Log << "before get"; };
  S.OnAfterSetProps = [&](TObject *) { Log << "after set"; };
  S.OnAfterRestoreInitialProps = [&](TObject *) { Log << "restored"; };
  S.OnBeforeEditorProps = [&](TObject *) { Log << "editor"; };
  Grid.Count = 1;
  // KeepInitialState is still off, so the grid is not read before the loading and "before get"
  // stays out of the log. The restoring that follows changes nothing and fires no event.
  S.SetStoredText(QStringLiteral("[StoredSection]\r\nGrid1_Count=2\r\n"));
  S.RestoreInitialProps();
  EXPECT_EQ(Grid.Count, 2) << "no initial state was kept";
  EXPECT_EQ(Log, QStringList({"after set"}));

  Log.clear();
  S.KeepInitialState = true;
  // The first load with KeepInitialState saves the current state, Count=2, before it applies 3;
  // that is the one "before get" in the log. The next load, of 4, leaves the saved state alone.
  S.SetStoredText(QStringLiteral("[StoredSection]\r\nGrid1_Count=3\r\n"));
  EXPECT_EQ(Grid.Count, 3);
  S.SetStoredText(QStringLiteral("[StoredSection]\r\nGrid1_Count=4\r\n"));
  S.RestoreInitialProps();
  EXPECT_EQ(Grid.Count, 2) << "the state before the first keeping set";
  // The third "after set" comes from the restoring, which applies the saved text like a normal
  // load and then reports "restored" and "editor".
  EXPECT_EQ(Log, QStringList({"before get", "after set", "after set", "after set", "restored", "editor"}));
  EXPECT_FALSE(S.DoWantEditProfile());
  // The handler answers through its reference arguments: Accept becomes the result of
  // DoWantChoiceProfile and Idn reaches the caller.
  S.OnWantChoiceProfile = [](TObject *, QString &Idn, bool &Accept) {
    Idn = QStringLiteral("p1");
    Accept = true;
  };
  QString Idn;
  EXPECT_TRUE(S.DoWantChoiceProfile(Idn));
  EXPECT_EQ(Idn, "p1");
}

TEST(StoredComponent, ProfileExchange) {
  TCountStored C;
  TTextAll &Grid = C.Grid;
  TListedStored &S = C.S;
  Grid.Count = 6;
  TMemoryProfile Profile;
  // The text of the profile decides the direction. When it is empty the profile receives the state
  // and is saved; when it is filled, as below, it is loaded into the grid and not saved again.
  S.ExchangeWithStore(&Profile);
  EXPECT_EQ(Profile.Saves, 1) << "an empty profile takes the state";
  EXPECT_EQ(Profile.Text, "[StoredSection]\r\nGrid1_Count=6\r\n\r\n");
  Profile.Text = QStringLiteral("[StoredSection]\r\nGrid1_Count=9\r\n");
  S.ExchangeWithStore(&Profile);
  EXPECT_EQ(Grid.Count, 9);
  EXPECT_EQ(Profile.Saves, 1);
  S.SaveToStore(&Profile);
  EXPECT_EQ(Profile.Pending, "[StoredSection]\r\nGrid1_Count=9\r\n\r\n");
  EXPECT_EQ(Profile.Saves, 1) << "the caller saves";
  // A null profile is accepted; the call only has to return.
  S.ExchangeWithStore(nullptr);
}

TEST(StoredComponent, FilesHoldWindows1250Bytes) {
  QTemporaryDir Dir;
  const QString Name = Dir.filePath(QStringLiteral("state.txt"));
  TRawStored S;
  S.Content = QStringLiteral("Zażółć €");
  S.SaveToFile(Name);
  // One byte for each character: in Windows-1250, BF, F3, B3 and E6 are the four Polish letters
  // and 80 is the euro sign.
  EXPECT_EQ(ReadFile(Name), QByteArray("Za\xBF\xF3\xB3\xE6 \x80"));
  TRawStored Back;
  Back.LoadFromFile(Name);
  EXPECT_EQ(Back.Content, S.Content);

  // U+4E00 has no byte in Windows-1250. Saving must fail here, since a substitute character would
  // lose text without notice.
  S.Content = QStringLiteral("bad \u4E00 char");
  // A try block instead of EXPECT_THROW, because the message has to name the character and its
  // code.
  try {
    S.SaveToFile(Name);
    ADD_FAILURE() << "no error";
  } catch (const EConvertError &E) {
    EXPECT_TRUE(E.Message().contains(QStringLiteral("'\u4E00' (U+4E00)"))) << E.Message().toStdString();
  }
  EXPECT_EQ(ReadFile(Name), QByteArray("Za\xBF\xF3\xB3\xE6 \x80")) << "nothing was written";
  EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files), QStringList({"state.txt"})) << "no temporary file is left";
  EXPECT_THROW(S.SaveToFile(Dir.filePath(QStringLiteral("no/such/folder.txt"))), Exception);
  EXPECT_THROW(Back.LoadFromFile(Dir.filePath(QStringLiteral("missing.txt"))), EFOpenError);
}

namespace {

// Saving routine handed to the shared save tests below; Big is passed on to NoiseText, which
// supplies the content.
void SaveStoredComponent(const QString &Path, bool Big) {
  TRawStored S;
  S.Content = SaveRules::NoiseText(Big);
  S.SaveToFile(Path);
}

} // namespace

KELMO_SAVE_RULES_TESTS(StoredComponentSaveRules, SaveStoredComponent)

TEST(StoredComponent, SpecialFilesAreRefusedAtOnce) {
  QTemporaryDir Dir;
  // An empty result means success. Each call loads into a fresh TRawStored, so no state carries
  // over between attempts.
  EXPECT_EQ(SpecialFiles::CheckRefused([](const QString &P) { TRawStored().LoadFromFile(P); },
                                       Dir.filePath(QStringLiteral("state.txt"))),
            QString());
}

TEST(StoredComponent, EmptyStreamClearsAndLoadsNothing) {
  TCountStored C;
  TTextAll &Grid = C.Grid;
  TListedStored &S = C.S;
  Grid.Count = 8;
  TMemoryStream Empty;
  // An empty stream clears the component once but applies nothing, so the grid keeps its 8 and the
  // next text is built from that value.
  S.LoadFromStream(Empty);
  EXPECT_EQ(S.Cleared, 1);
  EXPECT_EQ(Grid.Count, 8);
  EXPECT_EQ(S.GetPropsText(), QStringLiteral("[StoredSection]\r\nGrid1_Count=8\r\n\r\n"));
}

TEST(PersistStoreComponent, ObjectTextOfAnyPersistent) {
  RegisterTextClasses();
  TTextFont Font;
  Font.Color = 0xFF;
  Font.Name = QStringLiteral("Arial");
  TPersistStoreComponent Store;
  Store.SetName(QStringLiteral("Store1"));
  Store.SaveToText();
  EXPECT_TRUE(Store.Text.isEmpty()) << "nothing without an object";
  Store.SetSomeObject(&Font);
  Store.SaveToText();
  // The color 0xFF is written by its name, clRed. Size and style were not changed and are left
  // out.
  EXPECT_EQ(Store.Text, QStringLiteral("object Store1: TPersistStoreComponent\r\n  SomeObject.Color = clRed\r\n"
                                       "  SomeObject.Name = 'Arial'\r\nend\r\n"));
  // The text says SomeObject and does not name the font, so it loads into whichever object is
  // assigned when LoadFromText runs.
  TTextFont Other;
  Store.SetSomeObject(&Other);
  Store.LoadFromText();
  EXPECT_EQ(Other.Color, 0xFF);
  EXPECT_EQ(Other.Name, "Arial");
}
