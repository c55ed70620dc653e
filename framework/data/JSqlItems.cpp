// IN-value lists and SQL text items.

#include "framework/data/JSqlItems.h"
#include "framework/data/JSqlAnalyser_p.h"
#include "framework/data/JSqlLiteral.h"

#include "framework/core/JClasses.h"
#include "framework/core/JDateTexts.h"
#include "platform/data/DataSet.h"
#include "platform/data/Fields.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTimeFormat.h"
#include "platform/rtl/FloatText.h"
#include "platform/rtl/TextCompare.h"

namespace {

bool IsDateType(TVarType T) { return T == varDate; }

bool IsNumberType(TVarType T) {
  switch (T) {
  case varSmallint: case varInteger: case varSingle: case varDouble: case varCurrency: case varShortInt:
  case varByte: case varWord: case varLongWord: case varInt64:
    return true;
  default:
    return false;
  }
}

// A text read as a date: an ISO date text, the locale's date format, a day count.
bool TextToDate(const QString &Text, Variant &Out) {
  TDateTime D;
  // ISO is tried first, so a text in that form reads the same under every locale. The two
  // fallbacks write straight into D, the last one taking a plain number as the day count itself.
  const QDateTime Iso = QDateTime::fromString(Text.trimmed(), Qt::ISODate);
  if (Iso.isValid())
    D = QDateTimeToDateTime(Iso);
  else if (!TryStrToDateTime(Text, D) && !TryStrToFloat(Text, D))
    return false;
  // Out is written only on success, after Text has been read, so ValuesMatch can convert a variant
  // in place.
  Out = Variant::FromDate(D);
  return true;
}

// A text read as a number of the given type.
bool TextToNumber(const QString &Text, TVarType Type, Variant &Out) {
  switch (Type) {
  case varSingle:
  case varDouble: {
    double D;
    if (!TryStrToFloat(Text, D))
      return false;
    Out = D;
    return true;
  }
  case varCurrency: {
    Currency C;
    if (!TryStrToCurr(Text, C))
      return false;
    Out = C;
    return true;
  }
  // Every integer type is read as 64 bits. "300" against a byte value therefore converts and then
  // compares unequal, while "3.5" does not read as an integer and the match fails here.
  default: {
    int64_t I;
    if (!TryStrToInt64(Text, I))
      return false;
    Out = (long long)I;
    return true;
  }
  }
}

// The comparison of IndexOf: the item's value against the searched one.
bool ValuesMatch(const Variant &ItemValue, const Variant &Searched) {
  // Null and Empty match nothing, not even each other, so IndexOf returns -1 for them and Remove
  // leaves the list alone.
  if (!TArrayIN::HasValue(ItemValue) || !TArrayIN::HasValue(Searched))
    return false;
  // Working copies, because the text side of a mixed pair is overwritten by its converted value.
  Variant A = ItemValue;
  Variant B = Searched;
  const TVarType TA = VarType(A), TB = VarType(B);
  // Only a pair of one text and one other value is converted, and always towards the type of the
  // other value. With the item 5 and the searched text "5", the text becomes the integer 5 and the
  // numbers are compared. A type that is neither date nor number leaves the text as it is.
  if (VarIsStr(A) != VarIsStr(B)) {
    Variant &Text = VarIsStr(A) ? A : B;
    const TVarType Other = VarIsStr(A) ? TB : TA;
    if (IsDateType(Other)) {
      if (!TextToDate(Text.AsString(), Text))
        return false;
    } else if (IsNumberType(Other)) {
      if (!TextToNumber(Text.AsString(), Other, Text))
        return false;
    }
  }
  // Two texts are compared as texts even when both look like numbers, so "1" and "1.0" are
  // different values.
  if (VarIsStr(A) && VarIsStr(B))
    return WideSameText(A.AsString(), B.AsString());
  // An array matches only another array with the same bounds; the bounds are checked before the
  // contents are compared.
  if (VarIsArray(A) || VarIsArray(B)) {
    if (!VarIsArray(A) || !VarIsArray(B) || VarArrayLowBound(A) != VarArrayLowBound(B) ||
        VarArrayHighBound(A) != VarArrayHighBound(B))
      return false;
    try {
      return CompareVariants(A, B, false) == 0;
    } catch (const Exception &) {
      return false;
    }
  }
  // A pair that cannot be compared counts as no match, so a search through values of mixed types
  // goes on to the next item instead of ending in an exception.
  try {
    return VarCompareValue(A, B) == vrEqual;
  } catch (const Exception &) {
    return false;
  }
}

} // namespace

// ---- TVarItem

TVarItem::TVarItem(TCollection *Collection) : TCollectionItem(Collection) {}

// Like the other setters, this reports a change even when the new value equals the old one.
void TVarItem::SetValue(const Variant &Value) {
  FValue = Value;
  Changed(false);
}
void TVarItem::SetVarLabel(const QString &Value) {
  FVarLabel = Value;
  Changed(false);
}
void TVarItem::SetVarType(int Value) {
  FVarType = Value;
  Changed(false);
}
void TVarItem::SetVarItemList(const QString &Value) {
  FVarItemList = Value;
  Changed(false);
}
void TVarItem::SetVarItemValues(const QString &Value) {
  FVarItemValues = Value;
  Changed(false);
}

QVariant TVarItem::GetStoredValue() const {
  // The global VarType function needs the "::" here, since the item's own VarType property hides
  // it.
  if (::VarType(FValue) == varByte)
    return QVariant(FValue.AsInteger());
  return VariantToQVariant(FValue);
}
void TVarItem::SetStoredValue(const QVariant &Value) { SetValue(VariantFromQVariant(Value)); }
bool TVarItem::IsValueStored() const { return TArrayIN::HasValue(FValue); }

// The fields are written directly rather than through the setters, so copying an item reports one
// change instead of five. A source of another class is left to the inherited Assign.
void TVarItem::Assign(TPersistent *Source) {
  if (auto *S = qobject_cast<TVarItem *>(Source)) {
    FValue = S->FValue;
    FVarLabel = S->FVarLabel;
    FVarType = S->FVarType;
    FVarItemList = S->FVarItemList;
    FVarItemValues = S->FVarItemValues;
    Changed(false);
    return;
  }
  TCollectionItem::Assign(Source);
}

QString TVarItem::GetDisplayName() const { return QStringLiteral("Variant %1").arg(Index()); }

// ---- TArrayIN

TArrayIN::TArrayIN() : TArrayIN(TCollectionItemClass::Of<TVarItem>(), false) {}

TArrayIN::TArrayIN(TCollectionItemClass ItemClass, bool Duplicates)
    : TCollection(std::move(ItemClass)), FDuplicates(Duplicates) {}

// Empties the list while the object is still a TArrayIN, before the base destructor runs.
TArrayIN::~TArrayIN() { Clear(); }

// The cast is unchecked, so an item class given to the constructor must be TVarItem or derive from
// it.
TVarItem *TArrayIN::GetItem(int Index) const { return static_cast<TVarItem *>(Items(Index)); }

bool TArrayIN::HasValue(const Variant &Value) { return !VarIsNull(Value) && !VarIsEmpty(Value); }

int TArrayIN::IndexOf(const Variant &Value) const {
  for (int I = Count() - 1; I >= 0; --I)
    if (ValuesMatch(GetItem(I)->Value(), Value))
      return I;
  return -1;
}

// The False for lists with duplicates is what lets AddValue append a value again. To learn whether
// such a list holds a value, use IndexOf.
bool TArrayIN::Contains(const Variant &Value) const {
  return !FDuplicates && HasValue(Value) && IndexOf(Value) != -1;
}

// The duplicate test uses the loose matching of IndexOf: with 5 in the list the text "5" is
// refused, and with "abc" in it "ABC" is refused.
TVarItem *TArrayIN::AddValue(const Variant &Value) {
  if (!HasValue(Value) || Contains(Value))
    return nullptr;
  auto *Item = static_cast<TVarItem *>(Add());
  Item->SetValue(Value);
  return Item;
}

TVarItem *TArrayIN::AddItem(const Variant &Value, const QString &Label, const QString &ItemValues,
                            const QString &ItemList, int Type) {
  // Nothing else is set when the value was refused; an item already in the list keeps its label
  // and texts.
  TVarItem *Item = AddValue(Value);
  if (!Item)
    return nullptr;
  Item->SetVarLabel(Label);
  Item->SetVarItemList(ItemList);
  Item->SetVarItemValues(ItemValues);
  // Only 0 and 1 are replaced by the value's variant type. The codes -5 to -8 are stored as given
  // and also choose the lists below.
  Item->SetVarType(Type == 0 || Type == 1 ? int(::VarType(Value)) : Type);
  const TStringList *Names = nullptr;
  const TStringList *Numbers = nullptr;
  switch (Type) {
  case -5: Names = DayNameList, Numbers = DayNumberList; break;
  case -6: Names = MonthNameList, Numbers = MonthNumberList; break;
  case -7: Names = QuarterNameList, Numbers = QuarterNumberList; break;
  case -8: Names = YearNameList, Numbers = YearNumberList; break;
  default: break;
  }
  // The names become the item list and the numbers the item values, replacing the texts passed in.
  // If either list is null, the caller's texts stay.
  if (Names && Numbers) {
    Item->SetVarItemList(Names->Text());
    Item->SetVarItemValues(Numbers->Text());
  }
  return Item;
}

// Removes one item at most. With duplicates, 5, 7, 5 becomes 5, 7 because IndexOf searches from
// the end.
void TArrayIN::Remove(const Variant &Value) {
  const int I = IndexOf(Value);
  if (I >= 0)
    Delete(I);
}

// FDuplicates plays no part here: in a list holding a value twice, a call removes the last copy
// rather than adding a third.
void TArrayIN::Toggle(const Variant &Value) {
  const int I = IndexOf(Value);
  if (I >= 0)
    Delete(I);
  else
    static_cast<TVarItem *>(Add())->SetValue(Value);
}

Variant TArrayIN::GetValue(int Index) const { return IsValidIndex(Index) ? GetItem(Index)->Value() : Null(); }

void TArrayIN::SetValue(int Index, const Variant &Value) {
  if (IsValidIndex(Index) && HasValue(Value))
    GetItem(Index)->SetValue(Value);
}

// The text has no parentheses of its own. An empty list gives an empty text, and "IN ()" is not
// valid MySQL, so a caller has to handle that case before writing the condition.
QString TArrayIN::BuildSQLList() const { return JoinQuotedValues(sjComma); }

QString TArrayIN::JoinQuotedValues(TSQLJoiner Joiner) const {
  // The order of the texts must follow the numeric values of TSQLJoiner. A value outside 0 to 2
  // falls back to the comma.
  static const QString Joiners[] = {QStringLiteral(" OR "), QStringLiteral(" AND "), QStringLiteral(", ")};
  const QString &Sep = Joiners[Joiner >= 0 && Joiner <= 2 ? Joiner : 2];
  QString R;
  for (int I = 0; I < Count(); ++I) {
    if (I > 0)
      R += Sep;
    R += QuoteSQLValue(GetItem(I)->Value(), u'\'');
  }
  return R;
}

void TArrayIN::ForFieldValues(TDataSet *DataSet, const QString &FieldName, bool IncludeCurrent,
                              const QList<TBookmark> &Bookmarks, bool Add) {
  if (!DataSet)
    return;
  TField *Field = DataSet->FieldByName(FieldName);
  // Reads the field at whatever record the data set stands on, so each move to a bookmark below
  // changes the value taken.
  auto Take = [&] {
    if (Add)
      AddValue(Field->AsVariant());
    else
      Remove(Field->AsVariant());
  };
  // Pending messages are handled between records, so other code of the application can run in the
  // middle of the loop.
  auto Process = [] {
    if (ApplicationSupport)
      ApplicationSupport->ProcessMessages();
  };
  // Lives until the method returns, so the move back to the starting record also happens with the
  // controls disabled.
  TControlsScope Controls(DataSet);
  // Taken before the first move. An empty data set gives an empty bookmark, which skips the return
  // at the end.
  const TBookmark Current = DataSet->IsEmpty() ? TBookmark() : DataSet->GetBookmark();
  // A current record that is also among the bookmarks is visited twice. Adding it again has no
  // effect unless duplicates are allowed; removing it again can take a second equal item.
  if (IncludeCurrent && !DataSet->IsEmpty())
    Take();
  Process();
  for (const TBookmark &B : Bookmarks) {
    DataSet->GotoBookmark(B);
    Take();
    Process();
  }
  if (!Current.isEmpty() && DataSet->BookmarkValid(Current))
    DataSet->GotoBookmark(Current);
}

void TArrayIN::AddFieldValues(TDataSet *DataSet, const QString &FieldName, bool IncludeCurrent,
                              const QList<TBookmark> &Bookmarks) {
  ForFieldValues(DataSet, FieldName, IncludeCurrent, Bookmarks, true);
}

void TArrayIN::RemoveFieldValues(TDataSet *DataSet, const QString &FieldName, bool IncludeCurrent,
                                 const QList<TBookmark> &Bookmarks) {
  ForFieldValues(DataSet, FieldName, IncludeCurrent, Bookmarks, false);
}

void TArrayIN::DeleteRecordsInList(TDataSet *DataSet, const QString &FieldName) {
  if (!DataSet)
    return;
  // Each item makes one search and deletes at most one record, so further records with the same
  // field value stay. The list itself is not changed.
  for (int I = 0; I < Count(); ++I)
    if (DataSet->Locate(FieldName, GetItem(I)->Value(), TLocateOptions()))
      DataSet->Delete();
}

QString GetSQLList(const TArrayIN *List) { return List ? List->BuildSQLList() : QString(); }

// ---- TSQLTextItem, TSQLTextCollection

TSQLTextItem::TSQLTextItem(TCollection *Collection) : TTextItem(Collection) {}

void TSQLTextItem::SetSql(const QStringList &Value) {
  TStringList L;
  L.AddStrings(Value);
  SetStrings(L);
}

// The kind is copied only from another TSQLTextItem; from a plain text item the lines are taken
// over and the present kind stays.
void TSQLTextItem::Assign(TPersistent *Source) {
  TTextItem::Assign(Source);
  if (auto *S = qobject_cast<TSQLTextItem *>(Source))
    FSQLType = S->FSQLType;
}

QString TSQLTextItem::GetDisplayName() const {
  if (GetStrings().Count() == 0)
    return QStringLiteral("SQL%1").arg(Index());
  return GetStrings().Strings(0);
}

TSQLTextCollection::TSQLTextCollection() : TCollection(TCollectionItemClass::Of<TSQLTextItem>()) {}

// Appends to the items already there, so a caller that wants only the new script has to empty the
// collection first.
void TSQLTextCollection::SplitStatements(const QString &Text) {
  for (const TSQLStatement &S : SplitSQLStatements(Text)) {
    TSQLTextItem *Item = Add();
    Item->SetText(S.Text);
    Item->SetSQLType(S.Kind);
  }
}

void TSQLTextCollection::AddText(const QString &Text) {
  TSQLTextItem *Item = Add();
  Item->SetText(Text);
  // The kind of its first word, so an executor with splitting off still runs it.
  const std::vector<TSQLStatement> Statements = SplitSQLStatements(Text);
  // A text of several statements gets the kind of the first one that is not empty: "SELECT 1;
  // DELETE FROM t" is a query as a whole.
  Item->SetSQLType(Statements.empty() ? sqlUnknown : Statements.front().Kind);
}

std::vector<TSQLStatement> SplitSQLStatements(const QString &Text) {
  std::vector<TSQLStatement> R;
  JSqlScan::TStatementScan S;
  S.Text = Text;
  qsizetype Start = 0;
  int Section = 0;
  int Kind = -1; // of the statement's first word, -1 before it
  for (;;) {
    QString Token;
    int Reported;
    bool Ended;
    const int TokenKind = JSqlScan::ScanStatementToken(S, Token, Section, sdMySQL, Reported, Ended);
    if (TokenKind == stkEnd || Ended) {
      // The text runs from Start to the token that ended the statement, so leading blanks and
      // comments stay in it. Only the tail is trimmed, and a tab there stops the trimming.
      QString Statement = Text.mid(Start, S.TokenStart - Start);
      qsizetype End = Statement.size();
      while (End > 0 && (Statement[End - 1] == u'\r' || Statement[End - 1] == u'\n' ||
                         Statement[End - 1] == u' ' || Statement[End - 1] == u';'))
        --End;
      Statement.truncate(End);
      // The check comes after trimming, so ";;" yields no statement. A statement made of a comment
      // alone is kept, as sqlUnknown. The cast relies on the kind numbers being those of
      // TJSQLType.
      if (!Statement.isEmpty())
        R.push_back({Statement, Kind < 0 ? sqlUnknown : TJSQLType(Kind)});
      if (TokenKind == stkEnd)
        return R;
      // Depth, section and kind belong to one statement; carried over, they would change how the
      // next one is read.
      Start = S.Pos;
      S.Depth = 0;
      Section = 0;
      Kind = -1;
      continue;
    }
    // The scanner gets the last clause keyword back as its context. The range test depends on the
    // order of the stk constants.
    if (TokenKind >= stkSelect && TokenKind <= stkForUpdate)
      Section = TokenKind;
    if (Kind < 0 && TokenKind != stkComment) {
      if (TokenKind == stkSelect)
        Kind = sqlQuery;
      else if (TokenKind == stkPredicate || TokenKind == stkValue || TokenKind == stkNumber)
        Kind = sqlUnknown;
      else
        Kind = GetSQLStatementKind(Token, sdMySQL);
    }
  }
}

// ---- Macros

namespace {

// The result points into Macros and is valid only while that vector is unchanged.
const TSQLMacro *FindMacro(const std::vector<TSQLMacro> &Macros, QStringView Name) {
  for (const TSQLMacro &M : Macros)
    if (Name.compare(M.Name, Qt::CaseInsensitive) == 0)
      return &M;
  return nullptr;
}

// The body of a quoted literal or name cut at its macros; Found is set when
// one was met. Inside ' and " a backslash takes the next character with it,
// so an escaped "#" never starts a macro.
std::vector<TSQLLiteralPiece> CutAtMacros(QStringView Body, bool Escapes, const std::vector<TSQLMacro> &Macros,
                                          bool &Found, const TSQLMacro *&Alone) {
  std::vector<TSQLLiteralPiece> Pieces;
  Found = false;
  Alone = nullptr;
  qsizetype From = 0;
  for (qsizetype I = 0; I < Body.size();) {
    if (Escapes && Body[I] == u'\\') {
      // This may step past the end after a final backslash; the loop then stops, and the text
      // since From is still added below.
      I += 2;
      continue;
    }
    const qsizetype Length = JSqlScan::MacroLength(Body, I);
    // The length counts both "#" signs, hence the name is two characters shorter. An unknown name
    // advances by one character only, so in "#x#N#" the second "#" can still open the macro N.
    const TSQLMacro *M = Length ? FindMacro(Macros, Body.mid(I + 1, Length - 2)) : nullptr;
    if (!M) {
      ++I;
      continue;
    }
    if (I > From)
      Pieces.push_back({Body.mid(From, I - From).toString(), false});
    // A quoted macro contributes its plain text, because its Value may already carry quotes or be
    // a function call.
    Pieces.push_back({M->Quoted ? M->Text : M->Value, true});
    if (I == 0 && Length == Body.size())
      Alone = M;
    Found = true;
    I += Length;
    From = I;
  }
  if (From < Body.size())
    Pieces.push_back({Body.mid(From).toString(), false});
  return Pieces;
}

} // namespace

// The result is built in a separate string, so inserted values are never scanned. With N made by
// OfText from "it's", the literal 'say #N#' is cut into "say " and "it's" and becomes 'say it''s'.
QString SubstituteMacros(const QString &Text, const std::vector<TSQLMacro> &Macros) {
  if (Macros.empty())
    return Text;
  const QStringView T(Text);
  QString R;
  R.reserve(Text.size());
  for (const TSQLTextPart &P : SplitSQLTextParts(T)) {
    const QStringView Part = T.mid(P.Start, P.Length);
    switch (P.Kind) {
    case TSQLTextPartKind::Comment:
      R += Part;
      break;
    case TSQLTextPartKind::Code:
      for (qsizetype I = 0; I < Part.size();) {
        const qsizetype Length = JSqlScan::MacroLength(Part, I);
        if (const TSQLMacro *M = Length ? FindMacro(Macros, Part.mid(I + 1, Length - 2)) : nullptr) {
          AppendSQLPart(R, M->Value);
          I += Length;
        } else {
          R += Part[I++];
        }
      }
      break;
    case TSQLTextPartKind::Literal:
    case TSQLTextPartKind::Name: {
      const QChar Quote = Part[0];
      bool Found = false;
      const TSQLMacro *Alone = nullptr;
      // The body is passed without its quotes. Backslash escapes are off for backquoted names,
      // where a backslash is an ordinary character. An unterminated part gets no pieces and so is
      // copied unchanged.
      const std::vector<TSQLLiteralPiece> Pieces =
          P.Closed ? CutAtMacros(Part.mid(1, Part.size() - 2), Quote != u'`', Macros, Found, Alone)
                     : std::vector<TSQLLiteralPiece>();
      // Without a known macro the part is copied as written, not encoded anew. The backquote is
      // tested before Alone, so a macro that fills a whole name still becomes a name and not its
      // Value.
      if (!Found)
        R += Part;
      else if (Quote == u'`')
        R += PlaceInSQLName(Pieces);
      else if (Alone && Alone->Quoted)
        AppendSQLPart(R, Alone->Value);
      else
        AppendSQLPart(R, PlaceInSQLLiteral(Quote, Pieces));
      break;
    }
    }
  }
  return R;
}
