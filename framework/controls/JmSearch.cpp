/*
 * Drives a lookup box that finds a record in one of two ways. In Similar mode KeyPress works out
 * the new text and passes it to the parameters, whose Search, at once or after a delay, fills a
 * query, by default from an SQL template; in Incremental mode the list shows a data set that is
 * given. Rebind carries source, key and list fields from the parameters into the box and must
 * follow a change of them. Either way the outcome goes through Choose, which has LocateChoice
 * position the data sets and then reports the choice.
 */
#include "framework/controls/JmSearch.h"

#include "framework/core/JSysUtils.h"
#include "framework/data/JDBClient.h"
#include "framework/data/JDBIntf.h"
#include "framework/data/JDBSortAgent.h"
#include "framework/data/JDBUtils.h"
#include "framework/data/JSqlAnalyser.h"
#include "framework/data/JSqlLiteral.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DB.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Fields.h"
#include "platform/dbgui/DBLookupList.h"
#include "platform/rtl/Scope.h"

#include <QScopeGuard>
#include <QToolButton>
#include <algorithm>
#include <set>

// --- the template --------------------------------------------------------------------------------

namespace {

// What the statement walker passes over before a token.
bool SkippedBeforeToken(QChar C) {
  // Must agree with what NextStatementToken passes over: SimilarTemplateFault uses it to find the
  // first character of a token and would otherwise miss the opening quote.
  const char16_t U = C.unicode();
  return U == u' ' || U == u'\t' || U == u'\v' || U == u'\f' || U == 0x00A0 || U == u'\r' || U == u'\n' ||
         U == u'(' || U == u')' || U == u',' || U == u'.';
}

QString Quoted(const QString &Template) { return QLatin1Char('"') + Template + QLatin1Char('"'); }

bool IsWord(QStringView Word, const char *Keyword) {
  return Word.compare(QLatin1String(Keyword), Qt::CaseInsensitive) == 0;
}

bool IsLikePattern(QStringView Template, const std::vector<TSQLTextPart> &Parts, size_t Index) {
  return IsWord(SQLWordBeforePart(Template, Parts, Index), "LIKE");
}

QString Percents(QStringView Piece) { return Piece.toString().replace(QStringLiteral("%%"), QStringLiteral("%")); }

// A part of the template cut at its "%s" into its own source ("%%" read as "%")
// and Text; empty when no "%s" stands in it.
std::vector<TSQLLiteralPiece> CutAtPlaces(QStringView Part, const QString &Text) {
  std::vector<TSQLLiteralPiece> Pieces;
  qsizetype From = 0;
  // Takes two characters at a time from a percent sign on. With the text x, a%%b%sc is cut into
  // a%b, x and c, and only x is marked as inserted text; in %%s the pair is used up first, so no
  // place is found.
  for (qsizetype J = 0; J + 1 < Part.size(); ++J) {
    if (Part[J] != u'%')
      continue;
    if (Part[J + 1] == u's') {
      Pieces.push_back({Percents(Part.mid(From, J - From)), false});
      Pieces.push_back({Text, true});
      From = J + 2;
    }
    ++J;
  }
  if (!Pieces.empty())
    Pieces.push_back({Percents(Part.mid(From)), false});
  return Pieces;
}

} // namespace

// Answers an empty string for a usable template, else the message of the first fault met. Three
// passes: the percent signs and the places of "%s", a walk over the tokens to see which places lie
// in quoted text, then the literals themselves.
QString SimilarTemplateFault(const QString &Template) {
  const qsizetype N = Template.size();
  // Every "%" starts "%s" or "%%".
  std::set<qsizetype> Places;
  for (qsizetype I = 0; I < N; ++I) {
    if (Template[I] != u'%')
      continue;
    // A percent sign at the very end gets a null character here and so counts as a fault: 50% is
    // reported at position 3.
    const QChar Next = I + 1 < N ? Template[I + 1] : QChar();
    if (Next != u's' && Next != u'%')
      return QStringLiteral("The search template %1 holds \"%2\" at position %3; only \"%s\" and \"%%\" may stand there")
          .arg(Quoted(Template), Template.mid(I, 2), QString::number(I + 1));
    if (Next == u's')
      Places.insert(I);
    ++I;
  }
  // Each "%s" inside a single-quoted literal, not right after its escaping backslash.
  std::set<qsizetype> Inside;
  qsizetype Pos = 0;
  int Section = 0;
  QString Token;
  for (;;) {
    // Kept for two things: the token's text starts at or after it, and a call that does not move
    // Pos ends the loop instead of repeating forever.
    const qsizetype Before = Pos;
    int Reported = 0;
    bool Ended = false;
    const int Kind = NextStatementToken(Template, Pos, Token, Section, sdMySQL, Reported, Ended);
    if (Kind == stkEnd || Pos <= Before)
      break;
    // The clause last reported goes back into the next call through Section; Ended sets it back to
    // 0.
    if (Kind >= stkSelect && Kind <= stkForUpdate)
      Section = Kind;
    if (Ended)
      Section = 0;
    qsizetype Start = Before;
    while (Start < Pos && SkippedBeforeToken(Template[Start]))
      ++Start;
    if (Kind != stkValue || Start >= Pos || Template[Start] != u'\'')
      continue;
    for (qsizetype I = Start + 1; I < Pos; ++I) {
      // A backslash uses up the next character, so two backslashes before "%s" are accepted while
      // one is refused. The message counts from 1: a backslash at index 4 puts the place at index
      // 5, reported as 6.
      if (Template[I] == u'\\') {
        if (I + 1 < Pos && Places.count(I + 1))
          return QStringLiteral("The search template %1 has \"%s\" right after a backslash at position %2")
              .arg(Quoted(Template), QString::number(I + 2));
        ++I;
      } else if (Places.count(I)) {
        Inside.insert(I);
      }
    }
  }
  for (qsizetype Place : Places)
    if (!Inside.count(Place))
      return QStringLiteral("The search template %1 has \"%s\" outside a quoted text at position %2")
          .arg(Quoted(Template), QString::number(Place + 1));
  // A literal holding "%s" is closed; a pattern holding it gets the search's own ESCAPE clause.
  const std::vector<TSQLTextPart> Parts = SplitSQLTextParts(Template);
  for (size_t I = 0; I < Parts.size(); ++I) {
    const TSQLTextPart &P = Parts[I];
    const QStringView Literal = QStringView(Template).mid(P.Start, P.Length);
    if (P.Kind != TSQLTextPartKind::Literal || CutAtPlaces(Literal, QString()).empty())
      continue;
    if (!P.Closed)
      return QStringLiteral("The search template %1 has \"%s\" in a quoted text not closed at position %2")
          .arg(Quoted(Template), QString::number(P.Start + 1));
    if (IsLikePattern(Template, Parts, I) && IsWord(SQLWordAfterPart(Template, Parts, I), "ESCAPE"))
      return QStringLiteral("The search template %1 gives the pattern at position %2 an ESCAPE of its own; the search "
                            "declares the escape of the text it puts there")
          .arg(Quoted(Template), QString::number(P.Start + 1));
  }
  return QString();
}

// Raises EDatabaseError for a faulty template, before any SQL is built. With the text 50%, the
// template literal '%s%%' is cut into an empty piece, 50% marked as inserted, and %, so the helper
// can tell the percent sign of the text from the wildcard of the template.
QString FormatSimilarSQL(const QString &Template, const QString &Text) {
  const QString Fault = SimilarTemplateFault(Template);
  if (!Fault.isEmpty())
    throw EDatabaseError(Fault);
  const QStringView T(Template);
  // "%%" is "%" everywhere; "%s" stands only inside single-quoted literals.
  const std::vector<TSQLTextPart> Parts = SplitSQLTextParts(T);
  QString SQL;
  SQL.reserve(Template.size() + Text.size());
  for (size_t I = 0; I < Parts.size(); ++I) {
    const TSQLTextPart &P = Parts[I];
    const QStringView Part = T.mid(P.Start, P.Length);
    const bool Literal = P.Kind == TSQLTextPartKind::Literal && P.Closed; // checked above
    // The quotes come off here and the quote character goes to the helper instead. A part without
    // a place takes the branch below with its quotes on.
    const std::vector<TSQLLiteralPiece> Pieces = Literal ? CutAtPlaces(Part.mid(1, Part.size() - 2), Text)
                                                         : std::vector<TSQLLiteralPiece>();
    if (Pieces.empty()) {
      SQL += Percents(Part);
      continue;
    }
    // In a LIKE pattern the text matches itself: its "%" and "_" are no wildcards.
    AppendSQLPart(SQL, IsLikePattern(T, Parts, I) ? PlaceInSQLLikePattern(u'\'', Pieces)
                                                  : PlaceInSQLLiteral(u'\'', Pieces));
  }
  return SQL;
}

// --- the parameters ------------------------------------------------------------------------------

TSearchSimilarIncrementalParams::TSearchSimilarIncrementalParams(TComponent *AOwner, TJcxLookupComboBox *Box)
    : TComponent(AOwner), FBox(Box), FOwnQuery(new TJSQLClientDataSet(this)), FListSource(new TDataSource(this)) {
  FOwnQuery->SetName(QStringLiteral("SimilarQuery"));
  GetQuery();
}

TSearchSimilarIncrementalParams::~TSearchSimilarIncrementalParams() = default;

// An external query comes back untouched. The own query follows the current connection and is
// closed before the switch, so any call may drop its rows when the connection has changed.
TClientDataSet *TSearchSimilarIncrementalParams::GetQuery() {
  if (FExternalQuery)
    return FExternalQuery;
  if (ConnectSupport) {
    TMySQLConnection *Connection = ConnectSupport->GetConnection();
    if (FOwnQuery->SQLConnection() != Connection) {
      FOwnQuery->Close();
      FOwnQuery->SetSQLConnection(Connection);
    }
  }
  return FOwnQuery;
}

TDataSet *TSearchSimilarIncrementalParams::GetListDataSet(TDataSet *Given) {
  switch (FMode) {
  case TSearchMode::Similar: return GetQuery();
  case TSearchMode::Incremental: return FListDataSet;
  }
  return Given;
}

TDataSource *TSearchSimilarIncrementalParams::GetListSource() {
  TDataSet *DS = GetListDataSet();
  if (FListSource->DataSet() != DS)
    FListSource->SetDataSet(DS);
  return FListSource;
}

QString TSearchSimilarIncrementalParams::GetKeyFieldNames() const {
  return FMode == TSearchMode::Similar ? SimilarKeyField : KeyField;
}

QString TSearchSimilarIncrementalParams::GetListFieldNames() const {
  QString Fields;
  if (FMode == TSearchMode::Similar) {
    Fields = SimilarListFields;
  } else {
    // With ListBySortField the list shows the field it is sorted on; when no sort names a field,
    // the fixed list fields stand in.
    if (ListBySortField && FListDataSet)
      Fields = ExtractFirstFieldName(SortAgentFor(FListDataSet)->GetSortFieldOrIndexFieldNames());
    if (Fields.isEmpty())
      Fields = IncrementalListFields;
  }
  return JoinNonEmpty(Fields, ExtraDisplayFields, QStringLiteral(";"));
}

void TSearchSimilarIncrementalParams::SetIncrementalParams(const QString &AKeyField, const QString &AListFields,
                                                           TDataSet *AListDataSet,
                                                           const QString &AExtraDisplayFields) {
  KeyField = AKeyField;
  IncrementalListFields = AListFields;
  FListDataSet = AListDataSet;
  ExtraDisplayFields = AExtraDisplayFields;
  // Last, because Rebind reads the four values set above.
  if (FBox)
    FBox->Rebind();
}

void TSearchSimilarIncrementalParams::SetTarget(const QString &AField, TDataSet *ADataSet) {
  TargetField = AField;
  FTargetDataSet = ADataSet;
}

namespace {

bool HasValue(const Variant &V) { return !VarIsNull(V) && !VarIsEmpty(V); }

// The current record when its field's text is the value's (letter case aside), else
// the located one; the data set's controls rest meanwhile.
bool PositionOn(TDataSet *DS, const QString &FieldName, const Variant &Value) {
  if (!DS || !DS->Active() || FieldName.isEmpty())
    return false;
  TField *F = DS->FindField(FieldName);
  // Spares the search when the record is already right. A current record abc therefore also serves
  // for the value ABC, before Locate with its empty options is asked.
  if (F && !DS->IsEmpty() && F->AsString().compare(VarToStr(Value), Qt::CaseInsensitive) == 0)
    return true;
  TControlsScope Controls(*DS);
  return DS->Locate(FieldName, Value, {});
}

} // namespace

void TSearchSimilarIncrementalParams::LocateChoice(const Variant &Value, bool &Found) {
  Found = false;
  if (FMode == TSearchMode::Incremental) {
    if (!KeyField.isEmpty())
      Found = HasValue(Value) && PositionOn(FListDataSet, KeyField, Value);
  } else if (FMode == TSearchMode::Similar) {
    TClientDataSet *Q = GetQuery();
    Found = HasValue(Value) && !SimilarKeyField.isEmpty() && Q->Active() && Q->Locate(SimilarKeyField, Value, {}) &&
            !VarToStr(Value).isEmpty();
  }
  // The target only follows: its own result is dropped, so Found speaks for the list alone.
  if (Found && FTargetDataSet && FTargetDataSet->Active() && !TargetField.isEmpty())
    PositionOn(FTargetDataSet, TargetField, Value);
}

// --- the similar search ----------------------------------------------------------------------------

TSearchSimilarPersist::TSearchSimilarPersist(TComponent *AOwner, TJcxLookupComboBox *Box)
    : TSearchSimilarIncrementalParams(AOwner, Box) {
  FTimer.setInterval(SearchDelayMs);
  QObject::connect(&FTimer, &QTimer::timeout, this, [this] {
    if (!DelayedSearch)
      return;
    // Stopped first, so one start leads to one search even if the search runs an event loop.
    FTimer.stop();
    // Nothing above the event loop can take the error: it is shown like any other.
    try {
      Search();
    } catch (...) {
      ApplicationHandleException();
    }
  });
}

void TSearchSimilarPersist::SetSearchText(const QString &Text) {
  if (Text == FSearchText)
    return;
  FSearchText = Text;
  // The text is kept even when too short, and a timer started for a longer text may still run;
  // that is why Search tests the length again.
  if (FSearchText.size() < MinLength)
    return;
  if (DelayedSearch)
    FTimer.start();
  else
    Search();
}

bool TSearchSimilarPersist::RunSearchNow() {
  FTimer.stop();
  return Search();
}

// Answers whether a query ran, not whether it found rows. The SQL comes from the template when
// there is one, else from OnGetSQL; with CustomQuery neither is asked and the handler fills the
// query.
bool TSearchSimilarPersist::Search() {
  if (FSearchText.size() < MinLength)
    return false;
  QString SQL;
  if (!CustomQuery) {
    if (!SQLTemplate.isEmpty())
      SQL = FormatSimilarSQL(SQLTemplate, FSearchText);
    else if (OnGetSQL)
      OnGetSQL(this, SQL);
    if (SQL.isEmpty())
      return false;
  }
  TJcxLookupComboBox *B = Box();
  TClientDataSet *Q = GetQuery();
  TDataSource *Source = ListSource();
  bool Ran = false;
  bool HadRows = false;
  {
    if (B)
      B->BeginUpdate();
    Source->SetDataSet(Q);
    Source->SetEnabled(false);
    // Ends with the inner block, so source and box are live again before the list is dropped down,
    // and also when Open raises.
    auto Back = qScopeGuard([&] {
      Source->SetEnabled(true);
      if (B)
        B->EndUpdate();
    });
    if (CustomQuery) {
      if (OnCustomQuery) {
        OnCustomQuery(this, Q, FSearchText);
        Ran = true;
      }
    } else {
      if (Q->Active())
        Q->Close();
      Q->SetCommandText(SQL);
      Q->Open();
      Ran = true;
    }
    HadRows = Ran && DataSetHasRecords(Q);
  }
  if (B) {
    if (DelayedSearch) {
      B->CloseUp(false, false);
      // Reached with an empty text only when MinLength is 0 or less.
      if (FSearchText.isEmpty())
        B->SetEditValue(Variant::Null());
      else
        B->LookupText(FSearchText);
      // 3 rows give a list of 3, 500 rows one of 20; without rows the former height stays.
      if (HadRows)
        B->SetDropDownRows(std::min(Q->RecordCount(), 20));
      B->DropDown();
    }
    if (B->OnAfterSearch)
      B->OnAfterSearch(B);
  }
  return Ran;
}

// --- the box ---------------------------------------------------------------------------------------

TJcxLookupComboBox::TJcxLookupComboBox(QWidget *AOwner)
    : TLookupComboBox(AOwner), FParams(new TSearchSimilarPersist(Component(), this)) {
  SetButtonVisible(0, false);
  const int Ellipsis = AddButton(TEditButtonKind::bkEllipsis);
  SetButtonVisible(Ellipsis, false);
  OnEditButtonClick = [this](TObject *, int) {
    if (OnButtonClick)
      OnButtonClick(this);
  };
  setGeometry(48, 344, 305, height());
  SetDropDownAutoSize(false);
  SetDropDownListStyle(TDropDownListStyle::lsEditList);
  SetDropDownRows(20);
  // The qualified call sets the box alone; the own setter would also store the value as the wish
  // for Incremental mode.
  TLookupComboBox::SetIncrementalFiltering(false);
  SetGridLines(false);
  SetSorted(true);
  SetCaseSensitiveSearch(false);
  OnEditValueChanged = [this](TObject *) { Choose(); };
  OnCloseUp = [this](TObject *, bool Accepted) {
    // An accepted row changed the edit value, which chose already.
    if (!Accepted)
      Choose();
  };
  OnNewLookupDisplayText = [this](TObject *, const QString &Text) { FNewLookupText = Text; };
}

TJcxLookupComboBox::~TJcxLookupComboBox() = default;

void TJcxLookupComboBox::SetListColumnWidth(int Value) {
  FListColumnWidth = Value;
  ApplyBoxListSettings();
}

// The wish is stored and takes effect only in Incremental mode; ApplyBoxListSettings switches
// filtering off in the other.
void TJcxLookupComboBox::SetIncrementalFiltering(bool Value) {
  FIncFiltering = Value;
  ApplyBoxListSettings();
}

void TJcxLookupComboBox::SetKeepInSync(bool Value) {
  FKeepInSync = Value;
  ApplyBoxListSettings();
}

void TJcxLookupComboBox::SetListGridMode(bool Value) {
  FListGridMode = Value;
  ApplyBoxListSettings();
}

void TJcxLookupComboBox::SetMode(TSearchMode Value) {
  if (Value == FParams->Mode())
    return;
  FParams->SetMode(Value);
  Rebind();
}

void TJcxLookupComboBox::Rebind() {
  BeginUpdate();
  auto Unlock = qScopeGuard([this] { EndUpdate(); });
  SetListSource(FParams->GetListSource());
  SetKeyFieldNames(FParams->GetKeyFieldNames());
  SetListFieldNames(FParams->GetListFieldNames());
  ApplyBoxListSettings();
  // The guard serves only for an exception. EndUpdate has to run before FitSingleColumn, which
  // does nothing while an update is open.
  Unlock.dismiss();
  EndUpdate();
  FitSingleColumn();
}

void TJcxLookupComboBox::ApplyBoxListSettings() {
  std::vector<TLookupListColumn> &Columns = ListColumns();
  if (Columns.empty())
    return;
  BeginUpdate();
  auto Unlock = qScopeGuard([this] { EndUpdate(); });
  Columns.front().Fixed = Columns.size() >= 2;
  if (FParams->Mode() == TSearchMode::Incremental) {
    SetDropDownHeight(0);
    SetDropDownRows(4);
    Columns.front().MinWidth = Columns.front().Width;
    TLookupComboBox::SetIncrementalFiltering(FIncFiltering);
    // Without a key field the box is kept in sync whatever FKeepInSync says.
    SetSyncMode(FParams->KeyField.isEmpty() ? true : FKeepInSync);
    SetGridMode(FListGridMode);
  } else {
    if (Columns.size() == 1) {
      Columns.front().Fixed = false;
    } else {
      SetDropDownRows(20);
      Columns.front().Width = FListColumnWidth;
      Columns.front().MinWidth = FListColumnWidth;
    }
    SetGridMode(false);
    SetSyncMode(false);
    TLookupComboBox::SetIncrementalFiltering(false);
  }
  SetSorted(true);
  ApplyListSettings();
  Unlock.dismiss();
  EndUpdate();
  // When Rebind calls this method, its own update is still open, so this call does nothing and the
  // one at the end of Rebind does the work.
  FitSingleColumn();
}

void TJcxLookupComboBox::FitSingleColumn() {
  if (Updating() || FParams->Mode() != TSearchMode::Incremental || ListColumns().size() != 1)
    return;
  SetDropDownWidth(List()->ColumnWidth(0) + 1);
}

void TJcxLookupComboBox::SetSearchText(const QString &Text) {
  if (Text == FLastSearchText)
    return;
  FLastSearchText = Text;
  if (FParams->Mode() == TSearchMode::Similar)
    FParams->SetSearchText(Text);
}

void TJcxLookupComboBox::KeyPress(QChar &Key) {
  if (FParams->Mode() == TSearchMode::Similar && (Key.unicode() > 31 || Key.unicode() == 0x08)) {
    FParams->Timer().stop();
    // The edit does not hold the new key yet, so the coming text is worked out here and searched
    // before the base class handles the key. Backspace turns abc into ab, but ab stays ab and the
    // key is voided.
    QString Text = TypedText();
    if (Key.unicode() == 0x08) {
      if (Text.size() > 2)
        Text.chop(1);
      else
        Key = QChar(); // two characters stay as they are, in the edit too
    } else {
      Text += Key;
    }
    SetSearchText(Text);
  }
  TLookupComboBox::KeyPress(Key);
}

void TJcxLookupComboBox::SendChar(QChar Ch) {
  QChar Key = Ch;
  KeyPress(Key);
}

void TJcxLookupComboBox::HideIfAuto() {
  if (!HideOnExit)
    return;
  CloseUp(false, false);
  hide();
  if (TopPanel)
    TopPanel->hide();
}

void TJcxLookupComboBox::DoExit(QWidget *NewFocus) {
  TLookupComboBox::DoExit(NewFocus);
  HideIfAuto();
}

void TJcxLookupComboBox::ShowBox(const QString &Text, QWidget *Parent, int Width, int Top, int Left,
                                 int DropDownWidth, TAlign Align) {
  // A TopPanel overrules Parent, Align and the position.
  if (TopPanel) {
    if (parentWidget() != TopPanel)
      setParent(TopPanel);
    TopPanel->setFixedHeight(height());
    SetAlign(this, alTop);
    setGeometry(0, 0, TopPanel->width(), height());
    TopPanel->show();
  } else {
    if (Parent && parentWidget() != Parent)
      setParent(Parent);
    if (Align != alNone) {
      SetAlign(this, Align);
      const int W = Align == alTop && parentWidget() ? parentWidget()->width() - 2 : width();
      setGeometry(1, 0, std::max(1, W), height());
    } else {
      setGeometry(Left, Top, Width > 0 ? Width : DropDownWidth, height());
    }
  }
  // Read after the geometry is set, as the fallback takes the box's new width: 300 gives 298.
  SetDropDownWidth(DropDownWidth > 0 ? DropDownWidth : width() - 2);
  ApplyBoxListSettings();
  show();
  raise();
  if (isEnabled() && isVisibleTo(window()))
    InnerEdit()->setFocus();
  // Only the first character is sent, as if typed: Smith starts the box with S.
  if (!Text.isEmpty())
    SendChar(Text.front());
}

void TJcxLookupComboBox::Choose() {
  // SetText and SetEditValue below can change the edit value, and HideIfAuto closes the list;
  // their events come back here and must not choose a second time.
  if (FChoosing)
    return;
  TValueScope<bool> Choosing(FChoosing, true);
  FChosenValue = EditValue();
  bool Found = false;
  FParams->LocateChoice(FChosenValue, Found);
  FChoiceFound = Found;
  if (!Found) {
    FChosenValue = Variant::Null();
    if (ClearOnNoMatch) {
      FChosenText.clear();
      SetText(QString());
    } else {
      FChosenText = Text();
    }
  } else {
    FChosenText = Text();
  }
  // Done before OnChoice, so the handler finds the box already hidden when HideOnExit is set.
  HideIfAuto();
  // As it always was: a found choice with clear-on-no-match raises no event.
  if (OnChoice && !(Found && ClearOnNoMatch))
    OnChoice(this, Found, FParams->GetListDataSet(), FChosenText);
  if (FocusAfterChoice && FocusControl && FocusControl->isEnabled() && FocusControl->isVisible())
    FocusControl->setFocus();
  // Last, so the handler still sees the choice in the box; FChosenValue and FChosenText keep it.
  if (ClearAfterChoice)
    SetEditValue(Variant::Null());
}

TJcxLookupComboBox *CreateSearchBox(QObject *Owner, QWidget *Parent, bool HideOnExit, int MinLength,
                                    int ListColumnWidth, bool ClearOnNoMatch) {
  auto *Box = new TJcxLookupComboBox(Parent);
  // A parent deletes its child widgets itself; a separate owner needs this connection to take the
  // box along.
  if (Owner && Owner != Parent)
    QObject::connect(Owner, &QObject::destroyed, Box, &QObject::deleteLater);
  Box->HideOnExit = HideOnExit;
  if (MinLength > 1)
    Box->Params()->MinLength = MinLength;
  Box->SetListColumnWidth(ListColumnWidth);
  Box->Rebind();
  Box->ClearOnNoMatch = ClearOnNoMatch;
  if (Parent)
    Box->SetDropDownWidth(Parent->width());
  return Box;
}
