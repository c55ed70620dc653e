/*
 * Edits the dictionary of a translation service through two filtered clones: one shows
 * translations from the base language into others, the other the base language's key values. New
 * entries are typed into a one-row work table, shared by the wizard and the new-entry panel, and
 * Translate carries that row into the translations clone. Changes to the work row drive the
 * current language, the current context and the search in the list. Edits gather in the
 * dictionary's change log until SaveChanges applies them or CancelChanges drops them.
 * RefreshEditor fills the language list and starts an empty work row, so it has to run before the
 * wizard is used.
 */
#include "framework/ui/FR_TranslateEditor.h"

#include "framework/controls/JDBGridEH.h"
#include "framework/controls/JDBGridEHColumns.h"
#include "framework/core/JClasses.h"
#include "framework/core/JSysUtils.h"
#include "framework/ui/JAppLanguagesDB.h"
#include "platform/data/FilterExpression.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/FieldDataLink.h"
#include "platform/data/FieldDefs.h"
#include "platform/data/Fields.h"
#include "platform/dbgui/DBLookupList.h"
#include "platform/gui/Action.h"
#include "platform/gui/ActionList.h"
#include "platform/gui/Color.h"
#include "platform/gui/PageControl.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/TextCompare.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString BaseLanguage = QStringLiteral("pl");
const QString FieldGUID = QStringLiteral("GUID");
const QString FieldContext = QStringLiteral("context");
const QString FieldFromLang = QStringLiteral("from_lang");
const QString FieldToLang = QStringLiteral("to_lang");
const QString FieldFromStr = QStringLiteral("fromstr");
const QString FieldToStr = QStringLiteral("tostr");
const QString FieldLangId = QStringLiteral("Lang_Id");
const QString FieldLangName = QStringLiteral("Name");
const QString FieldFromLangName = QStringLiteral("from_lang_name");
const QString FieldToLangName = QStringLiteral("to_lang_name");
const QString IndexFromStr = QStringLiteral("ixFromStr");
// A list without the focus is painted grey.
constexpr TColor GridIdleColor = TColor(0xDFDFDF);

TClientDataSet *AsClientDataSet(TDataSet *D, const char *What) {
  // The cast gives null both for a missing data set and for one of another class, so the two cases
  // raise the same error.
  auto *C = qobject_cast<TClientDataSet *>(D);
  if (!C)
    throw Exception(QStringLiteral("The translation service gives no %1 as a client data set")
                        .arg(QString::fromLatin1(What)));
  return C;
}

// A clone of Source with its own fields, a language-name lookup for each
// language column, its filter and its case-insensitive index on fromstr.
void MakeDictionaryClone(TClientDataSet *Clone, TClientDataSet *Source, TDataSet *Languages, const QString &Filter) {
  // The data fields are created by hand so that the two lookup fields can stand beside them before
  // the cursor opens.
  Clone->FieldDefs().Assign(Source->FieldDefs());
  for (int I = 0; I < Clone->FieldDefs().Count(); ++I)
    Clone->FieldDefs()[I]->CreateField(Clone);
  const std::pair<QString, QString> Lookups[] = {{FieldFromLangName, FieldFromLang}, {FieldToLangName, FieldToLang}};
  for (const auto &[Name, Key] : Lookups) {
    auto *F = new TStringField(Clone);
    F->SetFieldName(Name);
    F->SetSize(60);
    // A lookup field stores nothing: it takes the code in Key, finds the row with that Lang_Id in
    // Languages and shows its Name. Languages must therefore outlive the clone.
    F->SetFieldKind(fkLookup);
    F->SetLookupDataSet(Languages);
    F->SetKeyFields(Key);
    F->SetLookupKeyFields(FieldLangId);
    F->SetLookupResultField(FieldLangName);
    F->SetDataSet(Clone);
  }
  // The clone shares the rows and the change log of Source but has its own cursor. Index and
  // filter are set after this call, since cloning with a reset clears such settings.
  Clone->CloneCursor(Source, true);
  Clone->AddIndex(IndexFromStr, FieldFromStr, ixCaseInsensitive);
  Clone->SetIndexName(IndexFromStr);
  Clone->SetFilter(Filter);
  Clone->SetFiltered(true);
  Clone->First();
}

void AddColumn(TCustomDBGridEH *Grid, const QString &Field, const QString &Title, int Width = 0,
               bool AutoFit = true) {
  TColumnEH *C = Grid->Columns()->Add();
  C->SetFieldName(Field);
  C->Title()->SetCaption(Title);
  // Zero leaves the grid's own default width in place.
  if (Width > 0)
    C->SetWidth(Width);
  C->SetAutoFitColWidth(AutoFit);
}

} // namespace

TFRTranslateEditor::TFRTranslateEditor(std::shared_ptr<IAppLanguages> Service, QWidget *Parent)
    : QWidget(Parent), FService(std::move(Service)) {
  setObjectName(QStringLiteral("FRTranslateEditor"));
  if (!FService)
    throw Exception(QStringLiteral("The translation editor needs a translation service"));
  // The order matters: actions and pages use the data sources, the buttons on the pages need the
  // actions, and the grids are filled in only after the pages have created them. The first
  // language is set last, because SetCurrentLang reaches into the language list.
  BuildData();
  BuildActions();
  BuildPages();
  BuildGrids();
  // The dictionary's current row gives the first target language.
  if (!FCdsTranslate->IsEmpty())
    SetCurrentLang(FCdsTranslate->FieldByName(FieldToLang)->AsString());
  connect(qApp, &QApplication::focusChanged, this, &TFRTranslateEditor::FocusChanged);
}

TFRTranslateEditor::~TFRTranslateEditor() {
  // Controls, then sources, then the clones: all before the service, which
  // may own the dictionary and the languages the clones look up, is released.
  FLinks.clear();
  // The links are gone by now because their handlers write to the edits and labels that are
  // deleted with the pages.
  delete FPages;
  for (TDataSource *S : {FdsTranslate, FdsKeyValues, FdsWork, FdsLangWork})
    delete S;
  for (TClientDataSet *D : {FCdsTranslate, FcdsKeyValues, FCdsTranslateWork, FcdsLangWork})
    delete D;
}

void TFRTranslateEditor::BuildData() {
  // The result is dropped; the call is made for its effect on the service, before the data sets
  // are asked for, so it has to stay first.
  FService->TranslateTo(QStringLiteral("a"), QStringLiteral("en"), 0);
  FDictionary = AsClientDataSet(FService->GetTranslationsDataSet(), "translations data set");
  FLanguages = FService->GetLanguagesDataSet();
  if (!FLanguages)
    throw Exception(QStringLiteral("The translation service gives no languages data set"));

  FCdsTranslateWork = new TClientDataSet(nullptr);
  FCdsTranslateWork->setParent(this);
  FCdsTranslateWork->SetName(QStringLiteral("CdsTranslateWork"));
  FCdsTranslateWork->FieldDefs().Add(FieldContext, ftInteger);
  FCdsTranslateWork->FieldDefs().Add(FieldFromLang, ftString, 10);
  FCdsTranslateWork->FieldDefs().Add(FieldToLang, ftString, 10);
  FCdsTranslateWork->FieldDefs().Add(FieldFromStr, ftString, 255);
  FCdsTranslateWork->FieldDefs().Add(FieldToStr, ftString, 255);
  FCdsTranslateWork->CreateDataSet();
  // The work table is scratch space, so it keeps no change log and its edits never count as
  // unsaved changes.
  FCdsTranslateWork->SetLogChanges(false);

  FcdsLangWork = new TClientDataSet(nullptr);
  FcdsLangWork->setParent(this);
  FcdsLangWork->SetName(QStringLiteral("cdsLangWork"));
  FcdsLangWork->FieldDefs().Add(FieldLangId, ftString, 10);
  FcdsLangWork->FieldDefs().Add(FieldLangName, ftString, 60);
  FcdsLangWork->CreateDataSet();
  FcdsLangWork->SetLogChanges(false);
  // Hides the row with an empty id that RefreshEditor puts at the start, so the list offers only
  // real languages.
  FcdsLangWork->SetFilter(QStringLiteral("%1<>''").arg(FieldLangId));
  FcdsLangWork->SetFiltered(true);

  FCdsTranslate = new TClientDataSet(nullptr);
  FCdsTranslate->setParent(this);
  FCdsTranslate->SetName(QStringLiteral("CdsTranslate"));
  // With "pl" as the base, this clone takes the rows from pl to another language, and the next one
  // those from pl to pl. Rows with a different source language appear in neither.
  MakeDictionaryClone(FCdsTranslate, FDictionary, FLanguages,
                      QStringLiteral("%1=%2 and %3<>%2").arg(FieldFromLang, QuoteFilterText(BaseLanguage), FieldToLang));
  FcdsKeyValues = new TClientDataSet(nullptr);
  FcdsKeyValues->setParent(this);
  FcdsKeyValues->SetName(QStringLiteral("cdsKeyValues"));
  MakeDictionaryClone(FcdsKeyValues, FDictionary, FLanguages,
                      QStringLiteral("%1=%2 and %3=%2").arg(FieldFromLang, QuoteFilterText(BaseLanguage), FieldToLang));

  FdsTranslate = new TDataSource(nullptr);
  FdsTranslate->setParent(this);
  FdsTranslate->SetDataSet(FCdsTranslate);
  FdsKeyValues = new TDataSource(nullptr);
  FdsKeyValues->setParent(this);
  FdsKeyValues->SetDataSet(FcdsKeyValues);
  FdsWork = new TDataSource(nullptr);
  FdsWork->setParent(this);
  FdsWork->SetDataSet(FCdsTranslateWork);
  FdsLangWork = new TDataSource(nullptr);
  FdsLangWork->setParent(this);
  FdsLangWork->SetDataSet(FcdsLangWork);

  // The handlers are attached last, when the tables they touch have been created.
  FdsWork->OnDataChange = [this](TObject *, TField *Field) { WorkChanged(Field); };
  // Reacts when the language of a row is edited, not when the user moves to another row, since a
  // move reports no field.
  FdsTranslate->OnDataChange = [this](TObject *, TField *Field) {
    if (Field && Field->FieldName() == FieldToLang && !Field->AsString().isEmpty())
      SetCurrentLang(Field->AsString());
  };
}

void TFRTranslateEditor::BuildActions() {
  FActions = new TActionList(this);
  auto Make = [this](const char *Name, const QString &Caption, TNotifyEvent Execute) {
    auto *A = new TAction(this);
    A->setObjectName(QLatin1String(Name));
    A->SetCaption(Caption);
    A->OnExecute = std::move(Execute);
    // The shortcut works only while the focus is inside this editor, so two editors in one window
    // do not compete for it.
    A->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(A);
    FActions->AddAction(A);
    return A;
  };
  FactSave = Make("actSave", QStringLiteral("Zapisz w bazie"), [this](TObject *) { SaveChanges(); });
  FactSave->SetShortCut(QKeySequence(Qt::CTRL | Qt::Key_F9));
  // A row still being edited counts: the save posts it first.
  FactSave->OnUpdate = [this](TObject *) {
    FactSave->SetEnabled(FDictionary->ChangeCount() > 0 || FCdsTranslate->State() != dsBrowse ||
                         FcdsKeyValues->State() != dsBrowse);
  };
  FactCancelChanges = Make("actCancelChanges", QStringLiteral("Anuluj zmiany"), [this](TObject *) { CancelChanges(); });
  FactNew = Make("actNew", QStringLiteral("Nowe ..."), [this](TObject *) { StartWork(QString(), QString()); });
  // The key's value becomes both the text to translate and the first draft of the translation.
  // With no key rows, the work starts empty.
  FactTranslateKey = Make("actTranslateKey", QStringLiteral("Tłumacz wartość klucza"), [this](TObject *) {
    const QString Value = FcdsKeyValues->IsEmpty() ? QString() : FcdsKeyValues->FieldByName(FieldToStr)->AsString();
    StartWork(Value, Value);
  });
  FactTranslateKey->OnUpdate = [this](TObject *) {
    // The actions are created before the pages, hence the test of FPages.
    FactTranslateKey->SetEnabled(FPages && FPages->ActivePage() == FtsKeyValues);
  };
  FactPropose = Make("actPropose", QStringLiteral(">"), [this](TObject *) { Propose(TProposeFrom::Button); });
  FactTranslate = Make("actTranslate", QStringLiteral("Tłumacz"), [this](TObject *) { Translate(); });
  FactCancel = Make("actCancel", QStringLiteral("Anuluj"), [this](TObject *) { Cancel(); });
  FactBack = Make("actBack", QStringLiteral("< &Wróć"), [this](TObject *) {
    FPages->SetActivePage(FtsWizard1);
    FedFrom->setFocus();
  });
  // The proposal is fetched before the page changes, so the translation edit is already filled
  // when it appears. Coming from here, Propose leaves the translation alone if it finds nothing.
  FactNext = Make("actNext", QStringLiteral("Następna >"), [this](TObject *) {
    Propose(TProposeFrom::NextPage);
    FPages->SetActivePage(FtsWizard2);
    FedTo->setFocus();
  });
  FactAddTranslation = Make("actAddTranslation", QStringLiteral("Dodaj..."), [this](TObject *) {
    FpnlNew->show();
    FedNewFrom->setFocus();
  });
  FactAddKeyValue = Make("actAddKeyValue", QStringLiteral("Dodaj..."), [this](TObject *) {
    // Both languages are set to the base, as the filter of this clone demands. The row is left
    // open for the user to fill in, and SaveChanges posts it if nothing else has. An empty context
    // gives 0, because toInt returns 0 for text that is not a number.
    FcdsKeyValues->Append();
    FcdsKeyValues->FieldByName(FieldGUID)->SetAsString(NewGUIDString());
    FcdsKeyValues->FieldByName(FieldContext)->SetAsInteger(FCurrentContext.toInt());
    FcdsKeyValues->FieldByName(FieldFromLang)->SetAsString(BaseLanguage);
    FcdsKeyValues->FieldByName(FieldToLang)->SetAsString(BaseLanguage);
    FGridKeyValues->setFocus();
  });
}

QToolButton *TFRTranslateEditor::ActionButton(const char *Name, TAction *Action, QWidget *Parent) {
  auto *B = new QToolButton(Parent);
  B->setObjectName(QLatin1String(Name));
  B->setDefaultAction(Action);
  B->setToolButtonStyle(Qt::ToolButtonTextOnly);
  B->setMinimumWidth(75);
  return B;
}

// Connects an edit with a field of the work row in both directions: the link copies the field into
// the edit, and typing writes each change straight back. Edits on the same field, such as those of
// the wizard and the new-entry panel, therefore show the same text.
QLineEdit *TFRTranslateEditor::WorkEdit(const char *Name, const QString &FieldName, QWidget *Parent) {
  auto *E = new QLineEdit(Parent);
  E->setObjectName(QLatin1String(Name));
  if (FieldName == FieldContext)
    E->setValidator(new QIntValidator(E));
  auto Link = std::make_unique<TFieldDataLink>();
  TFieldDataLink *L = Link.get();
  L->SetDataSource(FdsWork);
  L->SetFieldName(FieldName);
  L->OnDataChange = [E, L] {
    const QString Text = L->Field() ? L->Field()->AsString() : QString();
    // Setting the text moves the cursor to the end, so it is skipped when nothing differs;
    // otherwise typing in the middle of a text would throw the cursor about.
    if (E->text() != Text)
      E->setText(Text);
  };
  // The signal textEdited comes only from the user, not from setText, so the link's own updates do
  // not loop back here.
  connect(E, &QLineEdit::textEdited, E, [this, E, L, FieldName](const QString &Text) {
    if (!L->Field())
      return;
    EditWork();
    try {
      // An emptied context becomes null and not an unreadable number; Translate later stores null
      // as 0.
      if (FieldName == FieldContext && Text.isEmpty())
        L->Field()->Clear();
      else
        L->Field()->SetAsString(Text);
    } catch (const Exception &) {
      // A value the field refuses leaves the field as it was.
      E->setText(L->Field()->AsString());
    }
  });
  // The handler was attached after the source and the field were set, so it is called once to show
  // the present value.
  L->OnDataChange();
  FLinks.push_back(std::move(Link));
  return E;
}

// The pages are added in a fixed order, because ShowMode hides and shows tabs by index: 0 for
// translations, 1 for key values, 2 and 3 for the two wizard pages.
void TFRTranslateEditor::BuildPages() {
  auto *Layout = new QVBoxLayout(this);
  Layout->setContentsMargins(0, 0, 0, 0);
  Layout->setSpacing(2);

  FpnlTools = new QWidget(this);
  FpnlTools->setObjectName(QStringLiteral("pnlTools"));
  auto *Tools = new QHBoxLayout(FpnlTools);
  Tools->setContentsMargins(2, 2, 2, 0);
  Tools->addWidget(ActionButton("btSave", FactSave, FpnlTools));
  Tools->addWidget(ActionButton("btCancelChanges", FactCancelChanges, FpnlTools));
  Tools->addWidget(ActionButton("btNew", FactNew, FpnlTools));
  Tools->addWidget(ActionButton("btTranslateKey", FactTranslateKey, FpnlTools));
  Tools->addStretch();
  Layout->addWidget(FpnlTools);

  FPages = new TPageControl(this);
  FPages->setObjectName(QStringLiteral("PageControl"));
  Layout->addWidget(FPages, 1);

  // "Tłumaczenia": the list, the current row and the hidden new-entry panel.
  FtsTranslations = new QWidget;
  FtsTranslations->setObjectName(QStringLiteral("tsTranslations"));
  auto *T = new QVBoxLayout(FtsTranslations);
  T->setContentsMargins(2, 2, 2, 2);
  FGridTranslate = new TDBGridEH(FtsTranslations);
  FGridTranslate->setObjectName(QStringLiteral("GridTranslate"));
  T->addWidget(FGridTranslate, 1);
  FpnlCurrent = new QWidget(FtsTranslations);
  FpnlCurrent->setObjectName(QStringLiteral("pnlCurrent"));
  auto *C = new QHBoxLayout(FpnlCurrent);
  C->setContentsMargins(0, 0, 0, 0);
  FlblCurrentFrom = new QLabel(FpnlCurrent);
  FlblCurrentFrom->setObjectName(QStringLiteral("lblCurrentFrom"));
  FlblCurrentTo = new QLabel(FpnlCurrent);
  FlblCurrentTo->setObjectName(QStringLiteral("lblCurrentTo"));
  C->addWidget(FlblCurrentFrom, 1);
  C->addWidget(FlblCurrentTo, 1);
  C->addWidget(ActionButton("btAddTranslation", FactAddTranslation, FpnlCurrent));
  T->addWidget(FpnlCurrent);
  for (auto [Label, Name] : {std::pair{FlblCurrentFrom, FieldFromStr}, std::pair{FlblCurrentTo, FieldToStr}}) {
    auto Link = std::make_unique<TFieldDataLink>();
    TFieldDataLink *L = Link.get();
    L->SetDataSource(FdsTranslate);
    L->SetFieldName(Name);
    // The label is copied into a plain variable because a C++17 lambda cannot capture a structured
    // binding.
    QLabel *Target = Label;
    L->OnDataChange = [Target, L] { Target->setText(L->Field() ? L->Field()->AsString() : QString()); };
    L->OnDataChange();
    FLinks.push_back(std::move(Link));
  }
  FpnlNew = new QWidget(FtsTranslations);
  FpnlNew->setObjectName(QStringLiteral("pnlNew"));
  auto *N = new QHBoxLayout(FpnlNew);
  N->setContentsMargins(0, 0, 0, 0);
  // These edits work on the same row as the wizard, so the panel and the wizard need no copying
  // between them.
  FedNewLang = WorkEdit("edNewLang", FieldToLang, FpnlNew);
  FedNewLang->setMaximumWidth(40);
  FedNewFrom = WorkEdit("edNewFrom", FieldFromStr, FpnlNew);
  FedNewTo = WorkEdit("edNewTo", FieldToStr, FpnlNew);
  FedNewContext = WorkEdit("edNewContext", FieldContext, FpnlNew);
  FedNewContext->setMaximumWidth(50);
  N->addWidget(FedNewLang);
  N->addWidget(FedNewFrom, 1);
  N->addWidget(ActionButton("btPropose", FactPropose, FpnlNew));
  N->addWidget(FedNewTo, 1);
  N->addWidget(FedNewContext);
  N->addWidget(ActionButton("btNewTranslate", FactTranslate, FpnlNew));
  T->addWidget(FpnlNew);
  FpnlNew->hide();
  FPages->AddPage(FtsTranslations, QStringLiteral("Tłumaczenia"));

  // "Słowa kluczowe".
  FtsKeyValues = new QWidget;
  FtsKeyValues->setObjectName(QStringLiteral("tsKeyValues"));
  auto *K = new QVBoxLayout(FtsKeyValues);
  K->setContentsMargins(2, 2, 2, 2);
  FGridKeyValues = new TDBGridEH(FtsKeyValues);
  FGridKeyValues->setObjectName(QStringLiteral("GridKeyValues"));
  K->addWidget(FGridKeyValues, 1);
  auto *KB = new QHBoxLayout;
  KB->addStretch();
  KB->addWidget(ActionButton("btAddKeyValue", FactAddKeyValue, FtsKeyValues));
  K->addLayout(KB);
  FPages->AddPage(FtsKeyValues, QStringLiteral("Słowa kluczowe"));

  // The wizard: the target language and the text, then its translation.
  FtsWizard1 = new QWidget;
  FtsWizard1->setObjectName(QStringLiteral("tsWizard1"));
  auto *W1 = new QVBoxLayout(FtsWizard1);
  W1->setContentsMargins(6, 6, 6, 6);
  FlbLanguages = new TDBLookupListBox(FtsWizard1);
  FlbLanguages->setObjectName(QStringLiteral("lbLanguages"));
  FlbLanguages->SetListSource(FdsLangWork);
  FlbLanguages->SetKeyField(FieldLangId);
  FlbLanguages->SetListField(FieldLangName);
  FlbLanguages->SetVisibleRows(5);
  FlbLanguages->OnChange = [this](TObject *) {
    // FSettingLang is above zero while code moves the selection, so only a choice made by the user
    // changes the language.
    if (FSettingLang == 0 && FlbLanguages->HasSelection())
      SetCurrentLang(FlbLanguages->KeyValue().AsString());
  };
  W1->addWidget(FlbLanguages, 1);
  W1->addWidget(new QLabel(QStringLiteral("Wyrażenie do tłumaczenia"), FtsWizard1));
  FedFrom = WorkEdit("edFrom", FieldFromStr, FtsWizard1);
  W1->addWidget(FedFrom);
  auto *B1 = new QHBoxLayout;
  B1->addStretch();
  B1->addWidget(ActionButton("btNext", FactNext, FtsWizard1));
  B1->addWidget(ActionButton("btCancel", FactCancel, FtsWizard1));
  W1->addLayout(B1);
  FPages->AddPage(FtsWizard1, QStringLiteral("Wyrażenie"));

  FtsWizard2 = new QWidget;
  FtsWizard2->setObjectName(QStringLiteral("tsWizard2"));
  auto *W2 = new QVBoxLayout(FtsWizard2);
  W2->setContentsMargins(6, 6, 6, 6);
  W2->addWidget(new QLabel(QStringLiteral("...tłumaczenie"), FtsWizard2));
  FedTo = WorkEdit("edTo", FieldToStr, FtsWizard2);
  W2->addWidget(FedTo);
  W2->addWidget(new QLabel(QStringLiteral("kontekst"), FtsWizard2));
  FedContext = WorkEdit("edContext", FieldContext, FtsWizard2);
  W2->addWidget(FedContext);
  W2->addStretch();
  auto *B2 = new QHBoxLayout;
  B2->addStretch();
  B2->addWidget(ActionButton("btBack", FactBack, FtsWizard2));
  B2->addWidget(ActionButton("btTranslate", FactTranslate, FtsWizard2));
  W2->addLayout(B2);
  FPages->AddPage(FtsWizard2, QStringLiteral("Tłumaczenie"));
}

void TFRTranslateEditor::BuildGrids() {
  FGridTranslate->SetDataSource(FdsTranslate);
  AddColumn(FGridTranslate, FieldFromStr, QStringLiteral("Wyrażenie do tłumaczenia"));
  // This column keeps its 60 pixels while the others are fitted to the grid's width.
  AddColumn(FGridTranslate, FieldToLangName, QStringLiteral("na język ..."), 60, false);
  AddColumn(FGridTranslate, FieldContext, QStringLiteral("kontekst"), 90);
  AddColumn(FGridTranslate, FieldToStr, QStringLiteral("...tłumaczenie"));
  FGridKeyValues->SetDataSource(FdsKeyValues);
  AddColumn(FGridKeyValues, FieldFromStr, QStringLiteral("Szukane wyrażenie (klucz)"));
  AddColumn(FGridKeyValues, FieldContext, QStringLiteral("kontekst"), 90);
  // AddColumn takes 0 as "no width given", so at least 1 is passed: an editor 400 wide gives 330,
  // one 50 wide gives 1.
  AddColumn(FGridKeyValues, FieldToStr, QStringLiteral("...wartość klucza"), std::max(1, width() - 70));
  for (TCustomDBGridEH *G : {FGridTranslate, FGridKeyValues}) {
    G->SetAutoFitColWidths(true);
    // The grids start in the idle colour because neither has the focus yet; entering and leaving
    // then switch it.
    G->SetColor(GridIdleColor);
    G->OnEnter = [G](TObject *) { G->SetColor(clWindow); };
    G->OnExit = [G](TObject *) { G->SetColor(GridIdleColor); };
  }
}

// --- state -----------------------------------------------------------------

void TFRTranslateEditor::SetCurrentLang(const QString &Value) {
  // This test also ends the loop between this method and WorkChanged: writing the language into
  // the work row calls back with the same value, which returns here. FCurrentLang must therefore
  // be assigned before the row is written.
  if (Value == FCurrentLang)
    return;
  FCurrentLang = Value;
  if (FCdsTranslateWork->Active() && !FCdsTranslateWork->IsEmpty() && WorkText(FieldToLang) != Value) {
    EditWork();
    FCdsTranslateWork->FieldByName(FieldToLang)->SetAsString(Value);
  }
  ++FSettingLang;
  // The counter goes down again even if an exception leaves the method; otherwise the language
  // list would ignore the user from then on.
  TScopeExit Done([this] { --FSettingLang; });
  // A language that is not in the list leaves the selection as it is, though it still becomes the
  // current one.
  if (FcdsLangWork->Active() && FcdsLangWork->Locate(FieldLangId, Variant(Value), {}))
    FlbLanguages->SetKeyValue(Variant(Value));
}

void TFRTranslateEditor::SetCurrentContext(const QString &Value) { FCurrentContext = Value; }

QString TFRTranslateEditor::WorkText(const QString &FieldName) const {
  return FCdsTranslateWork->FieldByName(FieldName)->AsString();
}

void TFRTranslateEditor::EditWork() {
  // Only a row at rest is opened; one already being edited or inserted keeps its state and what
  // was typed.
  if (FCdsTranslateWork->State() == dsBrowse)
    FCdsTranslateWork->Edit();
}

void TFRTranslateEditor::WorkChanged(TField *Field) {
  // Without a field the event is not about a single value, and there is nothing to take over. An
  // empty language or a null context is also passed over below, so the last good value stays
  // current.
  if (!Field)
    return;
  const QString Name = Field->FieldName();
  if (Name == FieldFromStr)
    FindPartial(Field->AsString());
  else if (Name == FieldToLang && !Field->AsString().isEmpty())
    SetCurrentLang(Field->AsString());
  else if (Name == FieldContext && !Field->IsNull())
    SetCurrentContext(Field->AsString());
}

// Rebuilds the language list from the service, keeps the current language if it is still there,
// starts an empty work row and returns to the editor's own mode. If the languages are not open,
// the list stays without visible rows.
void TFRTranslateEditor::RefreshEditor() {
  FcdsLangWork->EmptyDataSet();
  FcdsLangWork->AppendRecord({Variant(QString()), Variant(QStringLiteral("Wszystkie"))});
  const bool Active = FLanguages->Active();
  if (Active) {
    TField *Id = FLanguages->FieldByName(FieldLangId);
    TField *Name = FLanguages->FieldByName(FieldLangName);
    // This moves the cursor of the service's own data set and leaves it at the end.
    for (FLanguages->First(); !FLanguages->Eof(); FLanguages->Next())
      FcdsLangWork->AppendRecord({Variant(Id->AsString()), Variant(Name->AsString())});
  }
  ++FSettingLang;
  {
    TScopeExit Done([this] { --FSettingLang; });
    // The first listed language replaces a current one that is empty or no longer offered.
    if (FCurrentLang.isEmpty() || !FcdsLangWork->Locate(FieldLangId, Variant(FCurrentLang), {}))
      FcdsLangWork->First();
  }
  if (!FcdsLangWork->IsEmpty())
    SetCurrentLang(FcdsLangWork->FieldByName(FieldLangId)->AsString());
  ++FSettingLang;
  {
    TScopeExit Done([this] { --FSettingLang; });
    // Needed as well as the call above: if the language has not changed, SetCurrentLang returns
    // early and the rebuilt list would show no selection.
    FlbLanguages->SetKeyValue(Variant(FCurrentLang));
  }
  StartWork(QString(), QString());
  ShowMode(QStringLiteral("New"));
  // StartWork has opened the wizard, so the lasting mode is shown again; if FMode is "New", the
  // wizard stays.
  ShowMode(FMode);
}

void TFRTranslateEditor::StartWork(const QString &FromText, const QString &ToText) {
  // An open row is dropped first, so that half-typed values are not carried into the new work.
  if (FCdsTranslateWork->State() != dsBrowse)
    FCdsTranslateWork->Cancel();
  FCdsTranslateWork->EmptyDataSet();
  FCdsTranslateWork->Append();
  // An empty context is stored as 0, the same number that FindTranslation makes of it when it
  // searches.
  if (FCurrentContext.isEmpty())
    FCdsTranslateWork->FieldByName(FieldContext)->SetAsInteger(0);
  else
    FCdsTranslateWork->FieldByName(FieldContext)->SetAsString(FCurrentContext);
  FCdsTranslateWork->FieldByName(FieldFromLang)->SetAsString(BaseLanguage);
  FCdsTranslateWork->FieldByName(FieldToLang)->SetAsString(FCurrentLang);
  // Writing the source text also runs WorkChanged, so the translations list moves to a matching
  // entry before the wizard appears.
  FCdsTranslateWork->FieldByName(FieldFromStr)->SetAsString(FromText);
  FCdsTranslateWork->FieldByName(FieldToStr)->SetAsString(ToText);
  // The table then holds exactly one posted row, which the linked edits and Translate rely on.
  FCdsTranslateWork->Post();
  ShowMode(QStringLiteral("New"));
}

void TFRTranslateEditor::ShowMode(const QString &Value) {
  // FShownMode is what is on screen now, while FMode is the mode to return to; the wizard can be
  // shown for a while without changing FMode.
  FShownMode = Value;
  const bool New = Value == QLatin1String("New");
  if (FBottomBox)
    FBottomBox->setVisible(!New);
  FpnlTools->setVisible(!New);
  FPages->SetTabVisible(0, !New);
  FPages->SetTabVisible(1, !New);
  // The wizard tabs stay hidden in every mode, so its pages are reached through code and the Back
  // and Next actions, not by clicking a tab.
  FPages->SetTabVisible(2, false);
  FPages->SetTabVisible(3, false);
  QWidget *Focus;
  if (New) {
    FPages->SetActivePage(FtsWizard1);
    Focus = FedFrom;
  } else if (Value == QLatin1String("Keys")) {
    FPages->SetActivePage(FtsKeyValues);
    Focus = FGridKeyValues;
  } else {
    // A mode that is neither "New" nor "Keys" shows the translations.
    FPages->SetActivePage(FtsTranslations);
    Focus = FGridTranslate;
  }
  Focus->setFocus();
}

// --- finding and proposing -------------------------------------------------

bool TFRTranslateEditor::FindTranslation(const QString &Text, const QString &Language, const QString &Context,
                                         int Options) {
  // An open row is posted before the search moves the cursor away from it. On success the clone
  // stands on the row found, and the callers read or edit that current row.
  if (FCdsTranslate->State() != dsBrowse)
    FCdsTranslate->Post();
  const QString Fields = FieldToLang + u';' + FieldContext + u';' + FieldFromStr;
  // The values stand in the same order as the names in Fields, and the two must be changed
  // together.
  const Variant Values = VarArrayOf({Variant(Language), Variant(Context.toInt()), Variant(Text)});
  // The exact search goes first so that a looser hit cannot win: with both "Domek" and "Dom"
  // stored, "Dom" finds its own entry even when partial matches are allowed. Options of 0 means
  // exact only.
  return FCdsTranslate->Locate(Fields, Values, {}) ||
         (Options != 0 && FCdsTranslate->Locate(Fields, Values, TLocateOptions(Options)));
}

bool TFRTranslateEditor::FindPartial(const QString &Text) {
  TClientDataSet *D = FCdsTranslate;
  // A row being edited is left alone, because moving the cursor would end the edit while the user
  // types elsewhere.
  if (Text.isEmpty() || D->State() != dsBrowse || D->IsEmpty())
    return false;
  auto StartsWith = [D, &Text] {
    // Compares only as many characters as were typed, ignoring case: "dom" accepts "Domek".
    return WideCompareText(D->FieldByName(FieldFromStr)->AsString().left(Text.size()), Text) == 0;
  };
  // The index orders texts ignoring letter case: the first text at or after
  // Text starts with it when any does, unless the collation's order puts a
  // text with that start elsewhere; then every row is read.
  const TBookmark Start = D->GetBookmark();
  D->FindNearest({Variant(Text)});
  if (StartsWith())
    return true;
  // Going back first means that a failed full search leaves the list on the row where it was.
  D->GotoBookmark(Start);
  return D->Locate(FieldFromStr, Variant(Text), TLocateOptions(loCaseInsensitive | loPartialKey));
}

bool TFRTranslateEditor::FromEditFocused() const {
  QWidget *W = QApplication::focusWidget();
  return W == FedFrom || W == FedNewFrom;
}

void TFRTranslateEditor::Propose(TProposeFrom From) {
  // Posting takes in what was typed, and the row is opened again at once so that the proposal can
  // be written to it. It stays open afterwards; Translate posts it.
  if (FCdsTranslateWork->State() != dsBrowse)
    FCdsTranslateWork->Post();
  FCdsTranslateWork->Edit();
  const QString Text = WorkText(FieldFromStr);
  // An exact entry is preferred, then one that differs in case or only begins with the text. Its
  // translation replaces whatever was in the work row.
  if (FindTranslation(Text, FCurrentLang, FCurrentContext, loCaseInsensitive | loPartialKey))
    FCdsTranslateWork->FieldByName(FieldToStr)->SetAsString(FCdsTranslate->FieldByName(FieldToStr)->AsString());
  else if (From != TProposeFrom::NextPage && FromEditFocused())
    FCdsTranslateWork->FieldByName(FieldToStr)->SetAsString(QStringLiteral("?"));
}

void TFRTranslateEditor::FocusChanged(QWidget *Old, QWidget *Now) {
  // Entering a translation edit from its source edit proposes a translation.
  if ((Now == FedTo || Now == FedNewTo) && (Old == FedFrom || Old == FedNewFrom))
    Propose(TProposeFrom::ToStrEdit);
}

// --- applying --------------------------------------------------------------

void TFRTranslateEditor::Translate() {
  // Carries the work row into the dictionary clone, as a change to the entry it finds or as a new
  // one. The row is posted first so that the last typed values are read.
  if (FCdsTranslateWork->State() != dsBrowse)
    FCdsTranslateWork->Post();
  const bool New = FShownMode == QLatin1String("New") || FMode == QLatin1String("New");
  const QString From = WorkText(FieldFromStr);
  const QString To = WorkText(FieldToStr);
  // Partial matches are not allowed here, unlike in Propose: "dom" may update "Dom" but must not
  // overwrite "Domek", so it gets an entry of its own.
  if (FindTranslation(From, FCurrentLang, FCurrentContext, loCaseInsensitive)) {
    FCdsTranslate->Edit();
    // Outside the "New" mode the stored translation is kept and the row is only opened, for the
    // user to change in the grid.
    if (New)
      FCdsTranslate->FieldByName(FieldToStr)->SetAsString(To);
  } else {
    FCdsTranslate->Append();
    FCdsTranslate->FieldByName(FieldGUID)->SetAsString(NewGUIDString());
    TField *Context = FCdsTranslateWork->FieldByName(FieldContext);
    FCdsTranslate->FieldByName(FieldContext)->SetAsInteger(Context->IsNull() ? 0 : Context->AsInteger());
    FCdsTranslate->FieldByName(FieldFromLang)->SetAsString(BaseLanguage);
    FCdsTranslate->FieldByName(FieldToLang)->SetAsString(FCurrentLang);
    FCdsTranslate->FieldByName(FieldFromStr)->SetAsString(From);
    FCdsTranslate->FieldByName(FieldToStr)->SetAsString(To);
  }
  // In the other modes the row stays open for further editing, and SaveChanges posts it later.
  if (New)
    FCdsTranslate->Post();
  FpnlNew->hide();
  FpnlCurrent->show();
  FPages->SetActivePage(FtsTranslations);
  // Leaves the wizard for the editor's own mode, which also decides the page that is finally
  // shown.
  ShowMode(FMode);
  if (OnTranslate)
    OnTranslate(this);
}

// The work row and the dictionary are left as they are; the next StartWork clears the row.
void TFRTranslateEditor::Cancel() {
  ShowMode(FMode);
  if (OnCancel)
    OnCancel(this);
}

bool TFRTranslateEditor::SaveChanges() {
  // Open rows are posted first, since they enter the change log only then, and the count below
  // would miss them. The result is true when there was nothing to save as well as after a
  // successful save.
  for (TClientDataSet *D : {FCdsTranslate, FcdsKeyValues})
    if (D->State() != dsBrowse)
      D->Post();
  // Runs only while changes are pending.
  if (FDictionary->ChangeCount() == 0)
    return true;
  QString Error;
  if (ApplyTranslationChanges(FDictionary, Error))
    return true;
  ShowDictionaryError(Error);
  return false;
}

void TFRTranslateEditor::CancelChanges() {
  // Open rows are cancelled before the log is undone, so that a later post cannot bring them back.
  // The undo covers both pages, because the clones share the dictionary's log.
  for (TClientDataSet *D : {FCdsTranslate, FcdsKeyValues})
    if (D->State() != dsBrowse)
      D->Cancel();
  FDictionary->CancelUpdates();
}
