#pragma once
// The translation editor: a frame over the dictionary of a translation service
// (its translations and languages data sets, both client data sets). Three
// modes, given as texts: "New" (a two-page wizard adding one translation out
// of Polish), "Browse" (the translations out of Polish) and "Keys" (the key
// values: Polish to Polish). The frame works on clones of the dictionary, so
// every change stays pending in the dictionary's change log until "Zapisz w
// bazie" sends it in one transaction or "Anuluj zmiany" drops it.
//
// Typing in a source-text edit moves the translation list to the first text
// that starts with it, ignoring letter case, through a case-insensitive index
// on "fromstr" (a search through every row only when the index order cannot
// answer, so a long dictionary keeps up with the keys).

#include "platform/classes/Object.h"

#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

class IAppLanguages;
class QLabel;
class QLineEdit;
class QToolButton;
class TAction;
class TActionList;
class TClientDataSet;
class TCustomDBGridEH;
class TDBLookupListBox;
class TDataSet;
class TDataSource;
class TField;
class TFieldDataLink;
class TPageControl;

class TFRTranslateEditor : public QWidget {
  Q_OBJECT

public:
  // Raises Exception when the service lacks either data set or they are no
  // client data sets.
  TFRTranslateEditor(std::shared_ptr<IAppLanguages> Service, QWidget *Parent = nullptr);
  ~TFRTranslateEditor() override;

  TClientDataSet *Dictionary() const { return FDictionary; }
  TClientDataSet *CdsTranslate() const { return FCdsTranslate; }
  TClientDataSet *cdsKeyValues() const { return FcdsKeyValues; }
  TClientDataSet *CdsTranslateWork() const { return FCdsTranslateWork; }
  TClientDataSet *cdsLangWork() const { return FcdsLangWork; }

  const QString &CurrentLang() const { return FCurrentLang; }
  // The work row takes it as its target language, the language list moves to it.
  void SetCurrentLang(const QString &Value);
  const QString &CurrentContext() const { return FCurrentContext; }
  void SetCurrentContext(const QString &Value);
  // "New", "Browse" or "Keys": the mode the frame returns to.
  const QString &Mode() const { return FMode; }
  void SetMode(const QString &Value) { FMode = Value; }
  // The mode shown now.
  const QString &ShownMode() const { return FShownMode; }
  // The dialog's box of buttons, hidden in "New" mode (may be nil).
  void SetBottomBox(QWidget *Value) { FBottomBox = Value; }

  // The language list anew, the current language chosen, a new work row, then Mode.
  void RefreshEditor();
  // A new work row (one at a time) with these texts, in "New" mode.
  void StartWork(const QString &FromText, const QString &ToText);
  // Shows the pages of a mode.
  void ShowMode(const QString &Value);
  // The dictionary clone on the translation of Text for Language and Context
  // (exact, else as Options allow: loCaseInsensitive, loPartialKey).
  bool FindTranslation(const QString &Text, const QString &Language, const QString &Context, int Options);
  // The translation list on the first text starting with Text, letter case
  // ignored; False (list unmoved) when none does.
  bool FindPartial(const QString &Text);
  // Sends the pending changes; on failure shows the server's message and
  // answers False, the changes kept.
  bool SaveChanges();
  void CancelChanges();

  TAction *actSave() const { return FactSave; }
  TAction *actCancelChanges() const { return FactCancelChanges; }
  TAction *actNew() const { return FactNew; }
  TAction *actTranslateKey() const { return FactTranslateKey; }
  TAction *actPropose() const { return FactPropose; }
  TAction *actTranslate() const { return FactTranslate; }
  TAction *actCancel() const { return FactCancel; }
  TAction *actBack() const { return FactBack; }
  TAction *actNext() const { return FactNext; }
  TAction *actAddTranslation() const { return FactAddTranslation; }
  TAction *actAddKeyValue() const { return FactAddKeyValue; }

  TPageControl *Pages() const { return FPages; }
  TCustomDBGridEH *GridTranslate() const { return FGridTranslate; }
  TCustomDBGridEH *GridKeyValues() const { return FGridKeyValues; }
  TDBLookupListBox *lbLanguages() const { return FlbLanguages; }

  TNotifyEvent OnTranslate;
  TNotifyEvent OnCancel;

private:
  enum class TProposeFrom { Button, ToStrEdit, NextPage };

  void BuildData();
  void BuildPages();
  void BuildActions();
  void BuildGrids();
  QLineEdit *WorkEdit(const char *Name, const QString &FieldName, QWidget *Parent);
  QToolButton *ActionButton(const char *Name, TAction *Action, QWidget *Parent);
  void Propose(TProposeFrom From);
  void Translate();
  void Cancel();
  void WorkChanged(TField *Field);
  void FocusChanged(QWidget *Old, QWidget *Now);
  bool FromEditFocused() const;
  QString WorkText(const QString &FieldName) const;
  void EditWork();

  std::shared_ptr<IAppLanguages> FService;
  TClientDataSet *FDictionary = nullptr;
  TDataSet *FLanguages = nullptr;
  TClientDataSet *FCdsTranslate = nullptr;
  TClientDataSet *FcdsKeyValues = nullptr;
  TClientDataSet *FCdsTranslateWork = nullptr;
  TClientDataSet *FcdsLangWork = nullptr;
  TDataSource *FdsTranslate = nullptr;
  TDataSource *FdsKeyValues = nullptr;
  TDataSource *FdsWork = nullptr;
  TDataSource *FdsLangWork = nullptr;
  std::vector<std::unique_ptr<TFieldDataLink>> FLinks;

  QString FCurrentLang;
  QString FCurrentContext;
  QString FMode = QStringLiteral("New");
  QString FShownMode;
  QWidget *FBottomBox = nullptr;
  int FSettingLang = 0;

  TActionList *FActions = nullptr;
  TAction *FactSave = nullptr, *FactCancelChanges = nullptr, *FactNew = nullptr, *FactTranslateKey = nullptr,
          *FactPropose = nullptr, *FactTranslate = nullptr, *FactCancel = nullptr, *FactBack = nullptr,
          *FactNext = nullptr, *FactAddTranslation = nullptr, *FactAddKeyValue = nullptr;

  QWidget *FpnlTools = nullptr;
  TPageControl *FPages = nullptr;
  QWidget *FtsTranslations = nullptr, *FtsKeyValues = nullptr, *FtsWizard1 = nullptr, *FtsWizard2 = nullptr;
  TCustomDBGridEH *FGridTranslate = nullptr;
  TCustomDBGridEH *FGridKeyValues = nullptr;
  QWidget *FpnlCurrent = nullptr;
  QWidget *FpnlNew = nullptr;
  QLabel *FlblCurrentFrom = nullptr, *FlblCurrentTo = nullptr;
  QLineEdit *FedNewLang = nullptr, *FedNewFrom = nullptr, *FedNewTo = nullptr, *FedNewContext = nullptr;
  QLineEdit *FedFrom = nullptr, *FedTo = nullptr, *FedContext = nullptr;
  TDBLookupListBox *FlbLanguages = nullptr;
};
