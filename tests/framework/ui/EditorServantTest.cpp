// The document editor servants over temporary files: the seven actions and
// their images, new, open, save and save as through the file dialogs (answered
// by the modal driver), the permission events and the client notifications,
// the recent files with their menu, extra menus and string lists, short-cuts
// pressed on a host form, copying dialog settings between action sets, and
// Assign; the statement servant's dialogs, modification flag and field list
// built from the statement alone.

#include "ErrorOf.h"
#include "UiTestSupport.h"

#include "framework/controls/JAction.h"
#include "framework/core/JClasses.h"
#include "framework/core/JmStoreUtils.h"
#include "framework/data/JSQB.h"
#include "framework/data/JSQD.h"
#include "framework/ui/JmAppUtils.h"
#include "framework/ui/JmAppUtilsSQL.h"
#include "platform/gui/PopupMenu.h"
#include "platform/rtl/Exception.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Qt's own entry for a key that may be a short-cut (what a real key press goes through).
bool qt_sendShortcutOverrideEvent(QObject *o, ulong timestamp, int k, Qt::KeyboardModifiers mods,
                                  const QString &text, bool autorep, ushort count);

namespace {

using namespace GuiTest;

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
// Image indexes 100 + the key's place in Keys; records the actions handed over.
class TKeyedAppModule : public IAppModule {
public:
  QStringList Keys{u"NEW"_qs, u"OPEN"_qs, u"SAVE"_qs, u"SAVE_AS"_qs, u"PROPS"_qs, u"REFRESH_EXPL"_qs, u"UNDO"_qs};
  QStringList Applied;
    void LoadCores(const QString &FileName) override {}
    void LoadImages(const QString &FileName) override {}
    int GetImageIndex(int SizeIndex, const QString &Key) override { return SizeIndex == 0 ? Keys.indexOf(Key) + 100 : -1; }
    void GetIcon(int SizeIndex, const QString &Key, TIcon &Icon) override {}
    void GetIconByIndex(int SizeIndex, int Index, TIcon &Icon) override {}
    void GetBitmap(int SizeIndex, const QString &Key, QPixmap &Bitmap) override {}
    void GetBitmapByIndex(int SizeIndex, int Index, QPixmap &Bitmap) override {}
    void SetActionImage(QObject *Action) override {}
    TImageList *GetImageList16() override { return nullptr; }
    TImageList *GetImageList24() override { return nullptr; }
    TImageList *GetImageList32() override { return nullptr; }
    TImageList *GetImageList48() override { return nullptr; }
    TClientDataSet *GetCores() override { return nullptr; }
    void ApplyCoreToAction(QObject *Action) override {
    Applied << QString::fromLatin1(Action->metaObject()->className()) + u' ' + qobject_cast<TAction *>(Action)->Caption();
  }
    void ApplyCoresToActionList(QObject *ActionList) override {}
    bool GetCoreCaption(const QString &CoreId, QString &Text) override { return false; }
    bool GetCoreImageKey(const QString &CoreId, QString &Text) override { return false; }
    bool GetCoreHint(const QString &CoreId, QString &Text) override { return false; }
    bool GetCoreBitmap(const QString &CoreId, int SizeIndex, QPixmap &Bitmap) override { return false; }
    bool GetCoreIcon(const QString &CoreId, int SizeIndex, TIcon &Icon) override { return false; }
    bool ApplyCoreToForm(const QString &CoreId, QWidget *Form) override { return false; }
    bool IsCoreVisible(const QString &CoreId, int Kind) override { return false; }
    bool IsCoreEnabled(const QString &CoreId) override { return false; }
    void SetCoresData(const Variant &DataPacket) override {}
    void BuildTree(const Variant &DataPacket) override {}
    TClientDataSet *GetTreeView() override { return nullptr; }
    void AddActor(QObject *Actor) override {}
    void RemoveActor(QObject *Actor) override {}
    void ExecuteCore(QObject *Sender, const QString &CoreId) override {}
    void ExecuteCoreEx(QObject *Sender, const Variant &CoreId, const Variant &Param) override {}
    void NotifyCoreChanged() override {}
    void GetCurrentCore(QString &Text) override {}
    void FilterTreeClone(TClientDataSet *DataSet, const QString &ExtraFilter) override {}
    TClientDataSet *CreateTreeClone(const QString &ExtraFilter) override { return nullptr; }
    void ExportCoreTree(TXmlDocument &Document, TClientDataSet *DataSet, const QString &RootId) override {}
    void ApplyAccessLevels() override {}
};
#pragma GCC diagnostic pop

// Records what a servant tells it and answers with Answer.
class TRecordingClient : public QObject, public IEditorServantClient {
public:
  QStringList Calls;
  bool Answer = true;
  bool EditorFileAction(TEditorServant *, bool Before, TAction *Action) override {
    Calls << (Before ? u"before "_qs : u"after "_qs) + Action->Caption();
    return Answer;
  }
  void EditorNotify(TEditorServant *, const QString &Text) override { Calls << u"text "_qs + Text; }
};

// Counts the calls of the operations the actions run.
class TCountingServant : public TEditorServant {
public:
  using TEditorServant::TEditorServant;
  int Saves = 0, Refreshes = 0, Properties = 0;
  bool Modified = true;
  bool IsModified() override { return Modified; }
  bool SaveCurrentFile() override {
    ++Saves;
    return true;
  }
  bool RefreshDocument() override {
    ++Refreshes;
    return true;
  }
  bool ShowProperties() override {
    ++Properties;
    return true;
  }
};

class EditorServants : public UiFixture {
protected:
  void SetUp() override {
    JmStoreUtilsInitialization();
    ASSERT_TRUE(Dir.isValid());
  }
  void TearDown() override {
    AppModule = nullptr;
    JmStoreUtilsFinalization();
  }
  QString Path(const QString &Name) const { return Dir.filePath(Name); }
  // A statement document saved under Name with that title.
  QString SavedDocument(const QString &Name, const QString &Title) {
    TSQD Doc;
    Doc.Properties()->Title = Title;
    Doc.SetSQLText(u"SELECT '"_qs + Title + u"'"_qs);
    Doc.SaveToFile(Path(Name));
    return Path(Name);
  }

  QTemporaryDir Dir;
  TDriverScope Driver;
};

TEST_F(EditorServants, ActionsInCreationOrderWithAndWithoutImages) {
  const struct {
    const char *Caption, *Hint, *ShortCut, *Class;
  } Expected[] = {
      {"Nowy", "Tworzenie pliku ...", "", "TAction"},
      {"Otwórz", "Otwórz plik ...", "", "TFileOpenAction"},
      {"Zapisz", "Zapisywanie pliku ...", "Ctrl+S", "TAction"},
      {"Zapisz jako ...", "Zapisywanie pliku pod inną nazwą...", "", "TFileSaveAsAction"},
      {"Właściwości", "Właściwości", "", "TAction"},
      {"Odśwież", "Odśwież zawartość ...", "F5", "TAction"},
      {"Cofnij", "Cofnij zmianę ...", "Ctrl+Backspace", "TGUIPresentAction"},
  };
  auto Module = std::make_shared<TKeyedAppModule>();
  for (const bool WithModule : {false, true}) {
    SCOPED_TRACE(WithModule);
    AppModule = WithModule ? Module : nullptr;
    TEditorServant S;
    const std::vector<TAction *> Actions = S.Actions();
    ASSERT_EQ(Actions.size(), std::size(Expected));
    for (size_t I = 0; I < Actions.size(); ++I) {
      SCOPED_TRACE(Expected[I].Caption);
      EXPECT_EQ(Actions[I]->Caption(), QString::fromUtf8(Expected[I].Caption));
      EXPECT_EQ(Actions[I]->Hint(), QString::fromUtf8(Expected[I].Hint));
      EXPECT_EQ(Actions[I]->ShortCut().toString(), QString::fromUtf8(Expected[I].ShortCut));
      EXPECT_STREQ(Actions[I]->metaObject()->className(), Expected[I].Class);
      EXPECT_EQ(Actions[I]->parent(), &S);
      EXPECT_EQ(Actions[I]->ImageIndex(), WithModule ? 100 + int(I) : -1);
    }
    EXPECT_EQ(S.UndoAction()->GUIPresentType(), vptUndo);
    EXPECT_EQ(S.GetFileName(), u"Nowy"_qs);
  }
  EXPECT_EQ(Module->Applied, QStringList{u"TGUIPresentAction Cofnij"_qs});
}

TEST_F(EditorServants, NewOpenSaveAndSaveAsOverFiles) {
  TSQLCustomDesignEditorServant S;
  TSQD Doc;
  S.SetDocument(&Doc);
  TRecordingClient Client;
  S.RegisterClient(&Client);
  QStringList Events;
  bool AllowOpen = true;
  S.OnNew = [&](TEditorServant *, bool &) { Events << u"new "_qs + S.GetFileName(); };
  S.OnOpen = [&](TEditorServant *, bool &Allow) {
    Events << u"open "_qs + Doc.Properties()->Title;
    Allow = AllowOpen;
  };
  S.OnSave = [&](TEditorServant *, bool &) { Events << u"save "_qs + QFileInfo(S.GetFileName()).fileName(); };
  EXPECT_EQ(S.GetFileName(), u"Nowy.SQL"_qs);
  EXPECT_EQ(S.OpenAction()->Dialog()->Filter, u"Pliki SQL|*.sql"_qs);
  EXPECT_EQ(S.SaveAsAction()->Dialog()->DefaultExt, u"SQL"_qs);

  // New: the document's own new state, the name "Nowy", both notifications.
  Doc.Properties()->Title = u"stary"_qs;
  S.NewAction()->Execute();
  EXPECT_EQ(Doc.Properties()->Title, u"Nowe zestawienie SQD"_qs);
  EXPECT_EQ(S.GetFileName(), u"Nowy"_qs);
  EXPECT_EQ(Client.Calls, (QStringList{u"before Nowy"_qs, u"after Nowy"_qs}));

  // Save of a new document asks for a name; cancelled, nothing is written.
  Client.Calls.clear();
  S.SaveAction()->Execute();
  ASSERT_EQ(Driver->FileDialogs.size(), 1u);
  EXPECT_TRUE(Driver->FileDialogs[0].Save);
  EXPECT_EQ(Driver->FileDialogs[0].FileName, u"Nowy"_qs);
  EXPECT_EQ(Driver->FileDialogs[0].Filter, u"Pliki SQL|*.sql"_qs);
  EXPECT_FALSE(QFile::exists(u"Nowy"_qs));
  EXPECT_EQ(Client.Calls, QStringList());
  // Answered, the document is written under the chosen name.
  Driver->FileName = Path(u"pierwszy.sqd"_qs);
  S.SaveAction()->Execute();
  EXPECT_EQ(S.GetFileName(), Path(u"pierwszy.sqd"_qs));
  EXPECT_EQ(S.SaveAsAction()->Dialog()->FileName, S.GetFileName());
  TSQD Check;
  Check.LoadFromFile(Path(u"pierwszy.sqd"_qs));
  EXPECT_EQ(Check.Properties()->Title, u"Nowe zestawienie SQD"_qs);
  EXPECT_EQ(Client.Calls, (QStringList{u"before Zapisz"_qs, u"after Zapisz"_qs}));
  // A named document is saved where it is, without a dialog.
  Doc.Properties()->Title = u"drugi stan"_qs;
  S.SaveAction()->Execute();
  EXPECT_EQ(Driver->FileDialogs.size(), 2u);
  Check.LoadFromFile(Path(u"pierwszy.sqd"_qs));
  EXPECT_EQ(Check.Properties()->Title, u"drugi stan"_qs);
  // Save as: the dialog shows the current name; the chosen one becomes current.
  Driver->FileName = Path(u"kopia.sqd"_qs);
  S.SaveAsAction()->Execute();
  ASSERT_EQ(Driver->FileDialogs.size(), 3u);
  EXPECT_EQ(Driver->FileDialogs[2].FileName, Path(u"pierwszy.sqd"_qs));
  EXPECT_EQ(S.GetFileName(), Path(u"kopia.sqd"_qs));
  EXPECT_TRUE(QFile::exists(Path(u"kopia.sqd"_qs)));

  // Open through the dialog: read, then asked, then in the recent files.
  const QString Other = SavedDocument(u"inny.sqd"_qs, u"inny"_qs);
  Driver->FileName = Other;
  EXPECT_TRUE(S.ExecuteOpenDialog());
  EXPECT_FALSE(Driver->FileDialogs.back().Save);
  EXPECT_EQ(Doc.Properties()->Title, u"inny"_qs);
  EXPECT_EQ(S.GetFileName(), Other);
  // Saved files enter the recent files too.
  const QStringList Recent{Other, Path(u"kopia.sqd"_qs), Path(u"pierwszy.sqd"_qs)};
  EXPECT_EQ(S.RecentFiles()->Files(), Recent);
  // A name that does not exist changes nothing.
  EXPECT_FALSE(S.OpenFile(Path(u"brak.sqd"_qs)));
  EXPECT_EQ(S.GetFileName(), Other);
  // A refused open: the document is read and the name taken, the recent files stay.
  AllowOpen = false;
  EXPECT_FALSE(S.OpenFile(Path(u"kopia.sqd"_qs)));
  EXPECT_EQ(Doc.Properties()->Title, u"drugi stan"_qs);
  EXPECT_EQ(S.GetFileName(), Path(u"kopia.sqd"_qs));
  EXPECT_EQ(S.RecentFiles()->Files(), Recent);
  AllowOpen = true;
  // A file that does not read: the error reaches the caller, the document and
  // the name stay, so a save cannot write over the damaged file.
  QFile Damaged(Path(u"zly.sqd"_qs));
  ASSERT_TRUE(Damaged.open(QIODevice::WriteOnly));
  Damaged.write("<FORM><TSQD><Properties>");
  Damaged.close();
  const QStringList EventsBefore = Events;
  EXPECT_TRUE(ErrorOf<EReadError>([&] { S.OpenFile(Path(u"zly.sqd"_qs)); }).contains(u"zly.sqd"_qs));
  EXPECT_EQ(S.GetFileName(), Path(u"kopia.sqd"_qs));
  EXPECT_EQ(Doc.Properties()->Title, u"drugi stan"_qs);
  EXPECT_EQ(Events, EventsBefore);
  EXPECT_EQ(Events, (QStringList{u"new Nowy"_qs, u"save pierwszy.sqd"_qs, u"save pierwszy.sqd"_qs,
                                 u"save kopia.sqd"_qs, u"open inny"_qs, u"open drugi stan"_qs}));

  // Without a document open and save answer False without events.
  S.SetDocument(nullptr);
  Events.clear();
  EXPECT_FALSE(S.OpenFile(Other));
  EXPECT_FALSE(S.SaveCurrentFile());
  EXPECT_EQ(Events, QStringList());
}

TEST_F(EditorServants, RecentFilesMenusAndLists) {
  TEditorServant S;
  QStringList Files;
  for (int I = 0; I < 12; ++I)
    Files << SavedDocument(QStringLiteral("plik%1 & co.sqd").arg(I), QString::number(I));
  TMenuItem Recent, Extra;
  auto *Gone = new TMenuItem;
  TStringList Names;
  S.RecentFiles()->SetRecentMenu(&Recent);
  S.AddRecentTarget(&Extra);
  S.AddRecentTarget(Gone);
  S.AddRecentTarget(&Names);
  int Changes = 0;
  S.OnRecentListChanged = [&](TEditorServant *, TRecentFiles *List) {
    EXPECT_EQ(List, S.RecentFiles());
    ++Changes;
  };
  QStringList Opened;
  S.OnOpen = [&](TEditorServant *, bool &) { Opened << QFileInfo(S.GetFileName()).fileName(); };
  for (const QString &F : Files)
    ASSERT_TRUE(S.OpenFile(F));
  EXPECT_EQ(Changes, 12);
  // Most recent first, at most ten; the same file again moves to the front.
  QStringList Expected;
  for (int I = 11; I >= 2; --I)
    Expected << Files[I];
  EXPECT_EQ(S.RecentFiles()->Files(), Expected);
  ASSERT_TRUE(S.OpenFile(Files[5]));
  Expected.removeAll(Files[5]);
  Expected.prepend(Files[5]);
  EXPECT_EQ(S.RecentFiles()->Files(), Expected);
  EXPECT_EQ(Names.ToStringList(), Expected);
  for (TMenuItem *M : {&Recent, &Extra, Gone}) {
    ASSERT_EQ(M->Count(), 10);
    for (int I = 0; I < 10; ++I) {
      EXPECT_EQ(M->Items(I)->Hint(), Expected[I]);
      EXPECT_EQ(M->Items(I)->Caption(), QString(Expected[I]).replace(u"&"_qs, u"&&"_qs));
      EXPECT_EQ(M->Items(I)->Checked(), I == 0) << I;
    }
  }
  // A destroyed menu leaves the targets.
  EXPECT_EQ(S.RecentTargetCount(), 3);
  delete Gone;
  EXPECT_EQ(S.RecentTargetCount(), 2);
  S.UpdateRecentTargets();

  // Clicking the current file does nothing; another one opens it, also from a copy.
  Opened.clear();
  Recent.Items(0)->Click();
  EXPECT_EQ(Opened, QStringList());
  Extra.Items(3)->Click();
  EXPECT_EQ(Opened, QStringList{QFileInfo(Expected[3]).fileName()});
  EXPECT_EQ(S.GetFileName(), Expected[3]);
  EXPECT_TRUE(Recent.Items(0)->Checked());
  EXPECT_EQ(Recent.Items(0)->Hint(), Expected[3]);

  // Without a recent menu the list grows but nothing else is told.
  S.RecentFiles()->SetRecentMenu(nullptr);
  const int Before = Changes;
  ASSERT_TRUE(S.OpenFile(Files[0]));
  EXPECT_EQ(S.RecentFiles()->Files().first(), Files[0]);
  EXPECT_EQ(Changes, Before);
  EXPECT_EQ(Names.Strings(0), Expected[3]);
  S.RemoveRecentTarget(&Names);
  EXPECT_EQ(S.RecentTargetCount(), 1);

  // Copied items clicked after their servant went do nothing.
  TMenuItem Outer, Menu;
  auto Gone2 = std::make_unique<TEditorServant>();
  Gone2->RecentFiles()->SetRecentMenu(&Menu);
  Gone2->AddRecentTarget(&Outer);
  Gone2->AddRecentFile(Files[1]);
  ASSERT_EQ(Outer.Count(), 1);
  Gone2.reset();
  Outer.Items(0)->Click();
  Menu.Items(0)->Click();
}

// Every open by name (the open dialog, the recent menu, a name given at the start) runs
// the descendant's OpenCurrentFile, where its whole open road is: the recent menu went
// round it to the bare read, so a statement chosen there was never built. An open that
// raises gives the former name back whichever way it came. A file saved under another
// name is the one the recent files name next.
TEST_F(EditorServants, EveryOpenByNameRunsTheDescendantsOpenAndSaveAsNamesTheSavedFile) {
  class TRoadServant : public TSQLCustomDesignEditorServant {
  public:
    QStringList Opens;
    bool Fail = false;
    bool OpenCurrentFile() override {
      Opens << QFileInfo(GetFileName()).fileName();
      if (Fail)
        throw Exception(u"nieczytelny"_qs);
      return TSQLCustomDesignEditorServant::OpenCurrentFile();
    }
  } S;
  TSQD Doc;
  S.SetDocument(&Doc);
  TMenuItem Recent;
  S.RecentFiles()->SetRecentMenu(&Recent);
  const QString A = SavedDocument(u"a.sqd"_qs, u"a"_qs), B = SavedDocument(u"b.sqd"_qs, u"b"_qs);
  const struct {
    const char *Way;
    std::function<void()> Open;
  } Ways[] = {
      {"open dialog", [&] {
         Driver->FileName = A;
         S.OpenAction()->Execute();
       }},
      {"recent menu", [&] {
         ASSERT_EQ(Recent.Items(1)->Hint(), A);
         Recent.Items(1)->Click();
       }},
      {"name given", [&] { S.OpenDocument(A); }},
  };
  for (const auto &W : Ways) {
    SCOPED_TRACE(W.Way);
    ASSERT_TRUE(S.OpenFile(B));
    if (S.RecentFiles()->Files().value(1) != A)
      S.RecentFiles()->SetFiles({B, A});
    S.UpdateRecentTargets();
    S.Opens.clear();
    W.Open();
    EXPECT_EQ(S.Opens, QStringList{u"a.sqd"_qs});
    EXPECT_EQ(Doc.Properties()->Title, u"a"_qs);
    EXPECT_EQ(S.GetFileName(), A);
    EXPECT_EQ(S.RecentFiles()->Files().value(0), A);
    // Raising: the name shown before stays current.
    ASSERT_TRUE(S.OpenFile(B));
    S.Fail = true;
    EXPECT_THROW(W.Open(), Exception);
    S.Fail = false;
    EXPECT_EQ(S.GetFileName(), B);
  }
  // A missing file changes nothing, by any way.
  S.Opens.clear();
  EXPECT_FALSE(S.OpenDocument(Path(u"brak.sqd"_qs)));
  Driver->FileName = Path(u"brak.sqd"_qs);
  S.OpenAction()->Execute();
  EXPECT_EQ(S.Opens, QStringList());
  EXPECT_EQ(S.GetFileName(), B);

  // Save as: the new file leads the recent files and is checked in the menu; the next
  // save writes it.
  Driver->FileName = Path(u"kopia.sqd"_qs);
  S.SaveAsAction()->Execute();
  EXPECT_EQ(S.GetFileName(), Path(u"kopia.sqd"_qs));
  EXPECT_EQ(S.RecentFiles()->Files().value(0), Path(u"kopia.sqd"_qs));
  ASSERT_GT(Recent.Count(), 0);
  EXPECT_EQ(Recent.Items(0)->Hint(), Path(u"kopia.sqd"_qs));
  EXPECT_TRUE(Recent.Items(0)->Checked());
  Doc.Properties()->Title = u"po zmianie"_qs;
  S.SaveAction()->Execute();
  TSQD Check;
  Check.LoadFromFile(Path(u"kopia.sqd"_qs));
  EXPECT_EQ(Check.Properties()->Title, u"po zmianie"_qs);
  Check.LoadFromFile(B);
  EXPECT_EQ(Check.Properties()->Title, u"b"_qs);
  // A save as that fails (no such folder) keeps naming the file the document is in.
  const QStringList RecentBefore = S.RecentFiles()->Files();
  Driver->FileName = Path(u"brak/nowy.sqd"_qs);
  EXPECT_THROW(S.SaveAsAction()->Execute(), Exception);
  EXPECT_EQ(S.GetFileName(), Path(u"kopia.sqd"_qs));
  EXPECT_EQ(S.SaveAsAction()->Dialog()->FileName, Path(u"kopia.sqd"_qs));
  EXPECT_EQ(S.RecentFiles()->Files(), RecentBefore);
}

TEST_F(EditorServants, ShortCutsOnAHostForm) {
  TCountingServant S;
  QWidget Host;
  for (TAction *A : S.Actions())
    Host.addAction(A);
  Host.resize(200, 100);
  Host.show();
  QApplication::setActiveWindow(&Host);
  Host.setFocus();
  auto Press = [&](int Key, Qt::KeyboardModifiers Mods) {
    if (!qt_sendShortcutOverrideEvent(&Host, 0, Key, Mods, QString(), false, 1))
      PressKey(&Host, Key, Mods);
    QApplication::processEvents();
  };
  Press(Qt::Key_S, Qt::ControlModifier);
  Press(Qt::Key_F5, Qt::NoModifier);
  Press(Qt::Key_F5, Qt::NoModifier);
  EXPECT_EQ(S.Saves, 1);
  EXPECT_EQ(S.Refreshes, 2);
  // The save action follows IsModified in the update pass.
  S.Modified = false;
  S.SaveAction()->Update();
  EXPECT_FALSE(S.SaveAction()->Enabled());
  Press(Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(S.Saves, 1);
  S.Modified = true;
  S.SaveAction()->Update();
  Press(Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(S.Saves, 2);
  S.PropertiesAction()->trigger();
  EXPECT_EQ(S.Properties, 1);
}

TEST_F(EditorServants, CopyDialogSettingsBetweenActionSets) {
  TSQBDesignEditorServant From;
  TEditorServant To;
  From.OpenAction()->Dialog()->Options = ofFileMustExist;
  for (size_t I = 0; I < From.Actions().size(); ++I)
    TEditorServant::CopyDialogSettings(From.Actions()[I], To.Actions()[I]);
  for (size_t I = 0; I < From.Actions().size(); ++I) {
    EXPECT_EQ(To.Actions()[I]->Caption(), From.Actions()[I]->Caption());
    EXPECT_EQ(To.Actions()[I]->ShortCut(), From.Actions()[I]->ShortCut());
  }
  EXPECT_EQ(To.OpenAction()->Dialog()->Filter, u"Pliki SQB|*.sqb|Pliki SQD|*.sqd"_qs);
  EXPECT_EQ(To.OpenAction()->Dialog()->DefaultExt, u"SQB"_qs);
  EXPECT_EQ(To.OpenAction()->Dialog()->Options, TOpenOptions(ofFileMustExist));
  EXPECT_EQ(To.SaveAsAction()->Dialog()->Filter, u"Pliki SQB|*.sqb"_qs);
  // The names stay each servant's own.
  EXPECT_EQ(To.GetFileName(), u"Nowy"_qs);
  // The handlers come along: the copied save-as runs the source servant.
  const QString Target = Path(u"z_kopii.sqb"_qs);
  TSQB Statement;
  From.SetSQB(&Statement);
  Driver->FileName = Target;
  To.SaveAsAction()->Execute();
  EXPECT_EQ(From.GetFileName(), Target);
  EXPECT_TRUE(QFile::exists(Target));
  // Open and save-as do not share dialog settings.
  TEditorServant Third;
  TEditorServant::CopyDialogSettings(From.OpenAction(), Third.SaveAsAction());
  EXPECT_EQ(Third.SaveAsAction()->Dialog()->Filter, QString());
  EXPECT_EQ(Third.SaveAsAction()->Caption(), u"Otwórz"_qs);
}

TEST_F(EditorServants, AssignTakesNameRecentFilesAndStatement) {
  TSQBDesignEditorServant From, To;
  TSQB A, B;
  From.SetSQB(&A);
  To.SetSQB(&B);
  A.ChangeSQLText(u"SELECT 1"_qs);
  const QString F1 = SavedDocument(u"a.sqd"_qs, u"a"_qs), F2 = SavedDocument(u"b.sqd"_qs, u"b"_qs);
  From.RecentFiles()->SetFiles({F1, F2});
  From.SetFileName(Path(u"c.sqb"_qs));
  To.RecentFiles()->SetFiles({F2});
  To.Assign(&From);
  EXPECT_EQ(To.GetFileName(), Path(u"c.sqb"_qs));
  EXPECT_EQ(To.RecentFiles()->Files(), (QStringList{Path(u"c.sqb"_qs), F1, F2}));
  EXPECT_EQ(B.GetSQLText(), u"SELECT 1\r\n"_qs);
  EXPECT_EQ(From.RecentFiles()->Files(), (QStringList{F1, F2}));
  // A new document's name is no recent file.
  TEditorServant Fresh, Plain;
  Plain.Assign(&Fresh);
  EXPECT_EQ(Plain.GetFileName(), u"Nowy"_qs);
  EXPECT_EQ(Plain.RecentFiles()->Files(), QStringList());
}

TEST_F(EditorServants, StatementServantWithoutAConnection) {
  class TCounting : public TSQBDesignEditorServant {
  public:
    int Changes = 0;
    void StatementChanged() override { ++Changes; }
  } S;
  EXPECT_EQ(S.GetFileName(), u"Nowy.SQB"_qs);
  EXPECT_EQ(S.OpenAction()->Dialog()->Filter, u"Pliki SQB|*.sqb|Pliki SQD|*.sqd"_qs);
  EXPECT_EQ(S.SaveAsAction()->Dialog()->Filter, u"Pliki SQB|*.sqb"_qs);
  EXPECT_TRUE(S.IsModified());
  EXPECT_TRUE(S.HasPivotDefinition(true));
  EXPECT_FALSE(S.HasPivotDefinition(false));

  TSQB Statement;
  S.SetSQB(&Statement);
  S.SetSQB(&Statement);
  EXPECT_EQ(S.Changes, 1);
  EXPECT_EQ(S.Document(), &Statement);
  EXPECT_FALSE(S.HasPivotDefinition(true));
  Statement.ViewDimCollection()->Add()->SetFieldName(u"k"_qs);
  EXPECT_TRUE(S.HasPivotDefinition(false));
  S.SetModified(false);
  EXPECT_FALSE(Statement.GetPivotFlag());
  EXPECT_FALSE(S.IsModified());
  S.SetModified(true);
  EXPECT_TRUE(S.IsModified());

  // A statement file opened: read, the list made from its own definitions
  // and field properties (sorted, each name once), no re-run pending.
  TSQB Saved;
  Saved.SetTitle(u"zapisany"_qs);
  for (const char *Name : {"kwota", "data", "Region"})
    Saved.FieldDefsCollection()->Add()->SetFieldName(QString::fromLatin1(Name));
  for (const char *Name : {"id", "kwota"})
    Saved.Fields()->Add()->SetFieldName(QString::fromLatin1(Name));
  Saved.SaveToFile(Path(u"z.sqb"_qs));
  EXPECT_TRUE(S.OpenFile(Path(u"z.sqb"_qs)));
  EXPECT_EQ(Statement.Title(), u"zapisany"_qs);
  EXPECT_EQ(S.Changes, 2);
  EXPECT_EQ(S.FieldNames()->ToStringList(), (QStringList{u"data"_qs, u"id"_qs, u"kwota"_qs, u"Region"_qs}));
  EXPECT_FALSE(S.IsModified());
  // A change of the SQL told by a client rebuilds the list.
  Statement.FieldDefsCollection()->Add()->SetFieldName(u"nowe"_qs);
  S.NotifyClients(u"Sql"_qs);
  EXPECT_EQ(S.FieldNames()->Count(), 5);
  Statement.FieldDefsCollection()->Add()->SetFieldName(u"inne"_qs);
  S.NotifyClients(u"SQLX"_qs);
  EXPECT_EQ(S.FieldNames()->Count(), 5);
}

} // namespace
