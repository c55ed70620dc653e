#pragma once
// The search box laid over a grid or a form: the user types, the box lists matching
// rows, and the chosen row is located in a target data set.
//
// Two modes. Incremental: the list is a data set of the host's (usually the target's
// own), ordered by its sort field, and the box completes the typed text from it.
// Similar: each typed text, once it has the minimum length and after a pause of 300 ms,
// runs a query built from a template whose "%s" stands for the text, and the list shows
// the query's rows. The query runs on the program's connection (ConnectSupport).
//
// The typed text enters the template only as the content of a MySQL string literal: it
// is escaped, and the template must hold every "%s" inside a single-quoted literal, with
// no "%" sequence but "%s" and "%%" ("%%" stands for "%"). A template that breaks this
// is refused with an error naming it, before anything is sent. Double-quoted texts are
// refused too: under the ANSI_QUOTES mode they are names, where the escaping does not
// hold.

#include "platform/dbgui/LookupComboBox.h"
#include "platform/classes/Component.h"
#include "platform/data/ClientDataSet.h"
#include "platform/gui/Align.h"

#include <QPointer>
#include <QTimer>
#include <functional>

class TClientDataSet;
class TDataSet;
class TDataSource;
class TJSQLClientDataSet;
class TJcxLookupComboBox;
class QWidget;

enum class TSearchMode : int { Similar = 0, Incremental = 1 };

// The similar query's text: Template with every "%s" replaced by Text, which becomes
// part of the value of the single-quoted literal it stands in, and "%%" by "%". In the
// pattern of a LIKE the text matches itself: its "%", "_" and backslash are no
// wildcards or escapes, and the pattern declares its escape (ESCAPE '!'), so it holds
// under every session mode (PlaceInSQLLikePattern). Raises EDatabaseError naming the
// template when a "%s" is not inside a single-quoted literal, a "%" starts any other
// sequence, or a pattern holding "%s" has an ESCAPE of its own.
QString FormatSimilarSQL(const QString &Template, const QString &Text);
// The check alone: empty when Template may be used, else why not.
QString SimilarTemplateFault(const QString &Template);

class TSearchSimilarIncrementalParams : public TComponent {
  Q_OBJECT

public:
  TSearchSimilarIncrementalParams(TComponent *AOwner, TJcxLookupComboBox *Box);
  ~TSearchSimilarIncrementalParams() override;

  TJcxLookupComboBox *Box() const { return FBox; }
  TSearchMode Mode() const { return FMode; }
  void SetMode(TSearchMode Value) { FMode = Value; }

  QString KeyField;                // incremental mode's key, also located after a choice
  QString ExtraDisplayFields;      // appended to the list fields
  QString SimilarListFields;
  QString SimilarKeyField;         // the similar mode is usable only when it is set
  QString IncrementalListFields;   // when the sort field is not taken
  bool ListBySortField = false;
  QString TargetField;

  TDataSet *ListDataSet() const { return FListDataSet; }
  void SetListDataSet(TDataSet *Value) { FListDataSet = Value; }
  TDataSet *TargetDataSet() const { return FTargetDataSet; }
  TClientDataSet *ExternalQuery() const { return FExternalQuery; }
  void SetExternalQuery(TClientDataSet *Value) { FExternalQuery = Value; }
  TJSQLClientDataSet *OwnQuery() const { return FOwnQuery; }

  // The external query or the own one (attached to the program's connection).
  TClientDataSet *GetQuery();
  // Similar: the query; incremental: the list data set; else Given.
  TDataSet *GetListDataSet(TDataSet *Given = nullptr);
  // The list data source pointed at GetListDataSet.
  TDataSource *GetListSource();
  TDataSource *ListSource() const { return FListSource; }
  QString GetKeyFieldNames() const;
  QString GetListFieldNames() const;
  // Stores them and rebinds the box.
  void SetIncrementalParams(const QString &AKeyField, const QString &AListFields, TDataSet *AListDataSet,
                            const QString &AExtraDisplayFields);
  void SetTarget(const QString &AField, TDataSet *ADataSet);
  // Positions the list data set (and the target) on Value; Found tells whether it was there.
  void LocateChoice(const Variant &Value, bool &Found);

private:
  TJcxLookupComboBox *FBox;
  TSearchMode FMode = TSearchMode::Similar;
  QPointer<TDataSet> FListDataSet;
  QPointer<TDataSet> FTargetDataSet;
  QPointer<TClientDataSet> FExternalQuery;
  TJSQLClientDataSet *FOwnQuery;
  TDataSource *FListSource;
};

class TSearchSimilarPersist : public TSearchSimilarIncrementalParams {
  Q_OBJECT

public:
  using TGetSQLEvent = std::function<void(TObject *Sender, QString &SQL)>;
  using TCustomQueryEvent = std::function<void(TObject *Sender, TDataSet *DataSet, const QString &Text)>;
  static constexpr int SearchDelayMs = 300;

  TSearchSimilarPersist(TComponent *AOwner, TJcxLookupComboBox *Box);

  QString SQLTemplate;
  bool CustomQuery = false;
  TGetSQLEvent OnGetSQL;
  TCustomQueryEvent OnCustomQuery;
  int MinLength = 2;
  bool DelayedSearch = true;

  const QString &SearchText() const { return FSearchText; }
  void SetSearchText(const QString &Text);
  // Runs the search; True when a query ran.
  bool Search();
  // Stops the timer and searches.
  bool RunSearchNow();
  QTimer &Timer() { return FTimer; }

private:
  QString FSearchText;
  QTimer FTimer;
};

class TJcxLookupComboBox : public TLookupComboBox {
  Q_OBJECT

public:
  using TChoiceEvent = std::function<void(TObject *Sender, bool Found, TDataSet *DataSet, const QString &Text)>;

  explicit TJcxLookupComboBox(QWidget *AOwner = nullptr);
  ~TJcxLookupComboBox() override;

  TSearchSimilarPersist *Params() const { return FParams; }
  bool HideOnExit = false;
  bool ClearOnNoMatch = true;
  bool ClearAfterChoice = true;
  bool FocusAfterChoice = true;
  QPointer<QWidget> FocusControl;
  // Hosts the box at its top when set.
  QPointer<QWidget> TopPanel;
  int TabOrder() const { return FTabOrder; }
  void SetTabOrder(int Value) { FTabOrder = Value; }

  int ListColumnWidth() const { return FListColumnWidth; }
  void SetListColumnWidth(int Value);
  // Incremental filtering of the list in incremental mode.
  bool IncrementalFiltering() const { return FIncFiltering; }
  void SetIncrementalFiltering(bool Value);
  bool KeepInSync() const { return FKeepInSync; }
  void SetKeepInSync(bool Value);
  bool ListGridMode() const { return FListGridMode; }
  void SetListGridMode(bool Value);

  const QString &LastSearchText() const { return FLastSearchText; }
  void SetSearchText(const QString &Text);
  const Variant &ChosenValue() const { return FChosenValue; }
  const QString &ChosenText() const { return FChosenText; }
  bool ChoiceFound() const { return FChoiceFound; }
  const QString &NewLookupText() const { return FNewLookupText; }

  // When it differs, the parameters take it and the box rebinds.
  void SetMode(TSearchMode Value);
  // List source, key and list fields from the parameters, then the list settings.
  void Rebind();
  void ApplyBoxListSettings();
  void ShowBox(const QString &Text, QWidget *Parent, int Width, int Top, int Left, int DropDownWidth, TAlign Align);
  // The character as typed on the box.
  void SendChar(QChar Ch);
  // Hides the box when hide-on-exit is set.
  void HideIfAuto();

  TNotifyEvent OnButtonClick;
  TChoiceEvent OnChoice;
  TNotifyEvent OnAfterSearch;

protected:
  void KeyPress(QChar &Key) override;
  void DoExit(QWidget *NewFocus) override;

private:
  void Choose();
  // In incremental mode a single column's drop-down is one pixel wider than the column.
  void FitSingleColumn();

  TSearchSimilarPersist *FParams;
  int FTabOrder = 3;
  int FListColumnWidth = 140;
  bool FIncFiltering = false;
  bool FKeepInSync = false;
  bool FListGridMode = false;
  bool FChoosing = false;
  bool FChoiceFound = false;
  QString FLastSearchText;
  QString FChosenText;
  QString FNewLookupText;
  Variant FChosenValue;
};

// A search box owned by Owner (freed with it) and placed in Parent: hide-on-exit,
// the minimum length (when above 1), the list column width and clear-on-no-match as
// given, its drop-down as wide as the parent. The grid search uses (True, 3, 200, True).
TJcxLookupComboBox *CreateSearchBox(QObject *Owner, QWidget *Parent, bool HideOnExit, int MinLength,
                                    int ListColumnWidth, bool ClearOnNoMatch);
