#pragma once
// Value lists for SQL IN conditions (TArrayIN of TVarItem), named SQL texts and
// the splitting of a script into statements (TSQLTextItem,
// TSQLTextCollection), and the substitution of "#name#" macros.

#include "framework/core/JSysUtils.h"
#include "framework/data/JSql.h"
#include "platform/classes/Collection.h"
#include "platform/classes/CollectionItem.h"
#include "platform/data/DB.h"
#include "platform/rtl/Variant.h"

#include <QList>
#include <QStringList>
#include <QVariant>
#include <vector>

class TDataSet;

// One value of a list, with a label, a type code and the texts of a choice
// list. Value is stored only when it holds a value (a byte as an integer).
class TVarItem : public TCollectionItem {
  Q_OBJECT
  Q_PROPERTY(QVariant Value READ GetStoredValue WRITE SetStoredValue)
  Q_CLASSINFO("stored:Value", "IsValueStored")
  Q_PROPERTY(QString VarLabel READ VarLabel WRITE SetVarLabel)
  Q_PROPERTY(int VarType READ VarType WRITE SetVarType)
  Q_CLASSINFO("default:VarType", "0")
  Q_PROPERTY(QString VarItemList READ VarItemList WRITE SetVarItemList)
  Q_PROPERTY(QString VarItemValues READ VarItemValues WRITE SetVarItemValues)

public:
  Q_INVOKABLE explicit TVarItem(TCollection *Collection);

  const Variant &Value() const { return FValue; }
  void SetValue(const Variant &Value);
  QString VarLabel() const { return FVarLabel; }
  void SetVarLabel(const QString &Value);
  int VarType() const { return FVarType; }
  void SetVarType(int Value);
  QString VarItemList() const { return FVarItemList; }
  void SetVarItemList(const QString &Value);
  QString VarItemValues() const { return FVarItemValues; }
  void SetVarItemValues(const QString &Value);

  QVariant GetStoredValue() const;
  void SetStoredValue(const QVariant &Value);
  Q_INVOKABLE bool IsValueStored() const;

  // From another TVarItem: the five published properties.
  void Assign(TPersistent *Source) override;

protected:
  // "Variant <index>".
  QString GetDisplayName() const override;

private:
  Variant FValue;
  QString FVarLabel;
  int FVarType = 0;
  QString FVarItemList;
  QString FVarItemValues;
};

// A list of values for an SQL IN condition: each value at most once unless
// duplicates are allowed.
class TArrayIN : public TCollection {
  Q_OBJECT

public:
  // TVarItem items, no duplicates.
  TArrayIN();
  TArrayIN(TCollectionItemClass ItemClass, bool Duplicates);
  ~TArrayIN() override;

  bool Duplicates() const { return FDuplicates; }
  TVarItem *GetItem(int Index) const;

  // False for Null and Empty.
  static bool HasValue(const Variant &Value);
  bool IsValidIndex(int Index) const { return Index >= 0 && Index < Count(); }
  // The last item matching Value, -1 when none. A text matches a number or a
  // date when it reads as one; texts match without regard to case.
  int IndexOf(const Variant &Value) const;
  // Always False when duplicates are allowed.
  bool Contains(const Variant &Value) const;
  // A new item with the value; nil for a value without HasValue or one already contained.
  TVarItem *AddValue(const Variant &Value);
  // AddValue, then the label, the choice texts and the type: the given one, or
  // the value's variant type for 0 and 1. Types -5 .. -8 take their texts from
  // the day, month, quarter and year lists. Nil when AddValue added nothing.
  TVarItem *AddItem(const Variant &Value, const QString &Label, const QString &ItemValues, const QString &ItemList,
                    int Type);
  void Remove(const Variant &Value);
  // Removes the value when found, else appends it.
  void Toggle(const Variant &Value);
  // Null for a bad index.
  Variant GetValue(int Index) const;
  // Ignored for a bad index or a value without HasValue.
  void SetValue(int Index, const Variant &Value);

  // The values as SQL literals joined with ", "; empty for an empty list.
  QString BuildSQLList() const;
  // The literals joined with " OR " (0), " AND " (1) or ", " (2).
  QString JoinQuotedValues(TSQLJoiner Joiner) const;

  // With the data set's controls disabled, the field's value of the current
  // record (when asked) and of every bookmarked record is added (removed);
  // ApplicationSupport's ProcessMessages runs before the list and once a
  // record. The current record is the same afterwards.
  void AddFieldValues(TDataSet *DataSet, const QString &FieldName, bool IncludeCurrent,
                      const QList<TBookmark> &Bookmarks);
  void RemoveFieldValues(TDataSet *DataSet, const QString &FieldName, bool IncludeCurrent,
                         const QList<TBookmark> &Bookmarks);
  // Deletes, for every value, the record located by that value of the field.
  void DeleteRecordsInList(TDataSet *DataSet, const QString &FieldName);

private:
  void ForFieldValues(TDataSet *DataSet, const QString &FieldName, bool IncludeCurrent,
                      const QList<TBookmark> &Bookmarks, bool Add);

  bool FDuplicates;
};

// BuildSQLList of the list; empty for nil.
QString GetSQLList(const TArrayIN *List);

// Kind of a split statement (the statement kinds of GetSQLStatementKind); in a
// namespace of its own so the meta-object system knows its value names.
namespace JSqlTypes {
Q_NAMESPACE
enum TJSQLType { sqlQuery, sqlExecute, sqlMetaQuery, sqlUnknown };
Q_ENUM_NS(TJSQLType)
} // namespace JSqlTypes
using JSqlTypes::TJSQLType;
using enum JSqlTypes::TJSQLType;

// A named SQL text: the lines of a text item, published as Sql.
class TSQLTextItem : public TTextItem {
  Q_OBJECT
  Q_ENUM(TJSQLType)
  Q_PROPERTY(QStringList Sql READ GetSql WRITE SetSql)
  Q_PROPERTY(TJSQLType SQLType READ SQLType WRITE SetSQLType)
  Q_CLASSINFO("default:SQLType", "sqlQuery")

public:
  Q_INVOKABLE explicit TSQLTextItem(TCollection *Collection);

  QStringList GetSql() const { return GetStrings().ToStringList(); }
  void SetSql(const QStringList &Value);
  TJSQLType SQLType() const { return FSQLType; }
  void SetSQLType(TJSQLType Value) { FSQLType = Value; }

  void Assign(TPersistent *Source) override;

protected:
  // The first SQL line, or "SQL<index>" without lines.
  QString GetDisplayName() const override;

private:
  TJSQLType FSQLType = sqlQuery;
};

class TSQLTextCollection : public TCollection {
  Q_OBJECT

public:
  TSQLTextCollection();

  TSQLTextItem *Add() { return static_cast<TSQLTextItem *>(TCollection::Add()); }
  TSQLTextItem *GetItem(int Index) const { return static_cast<TSQLTextItem *>(Items(Index)); }
  // One item per statement of the script (see SplitSQLStatements).
  void SplitStatements(const QString &Text);
  // One item holding the whole text, of the kind of its first word.
  void AddText(const QString &Text);
};

// One statement of a script and its kind.
struct TSQLStatement {
  QString Text;
  TJSQLType Kind;
};
// The statements of a script, split at the ";" that ends each (quoted texts
// and comments may hold ";"), each without its trailing CR, LF, blanks and ";",
// empty ones left out. A statement's kind is that of its first word (comments,
// blanks and "(" passed over): SELECT is a query, any other word its
// GetSQLStatementKind; a statement without a word is sqlUnknown.
std::vector<TSQLStatement> SplitSQLStatements(const QString &Text);

// ---- Macros

// A macro "#Name#" and the SQL text that replaces it. Value is the SQL that
// stands for the macro in code; Text is the value's own text, placed where the
// macro stands inside a quoted literal or a backquoted name. Quoted: the value
// is of a quoted kind, so a literal that is the macro alone ('#Name#' or
// "#Name#") is replaced by Value whole (which may be NULL or a server function
// such as CURRENT_DATE as well as a literal).
struct TSQLMacro {
  QString Name;
  QString Value;
  bool Quoted = false;
  QString Text;
  // A macro of a text: Value its literal (QuoteSQLString), Text the text itself.
  static TSQLMacro OfText(const QString &Name, const QString &Text) { return {Name, QuoteSQLString(Text), true, Text}; }
};
// Every macro replaced in one pass over the text, names without regard to
// case; a value is never searched for macros again. With several macros of
// one name the first wins. A macro in code becomes its Value; inside a quoted
// literal (other than a quoted macro alone) its Text becomes part of the
// literal's value and can never end the literal, whatever it holds
// (PlaceInSQLLiteral); inside a backquoted name the same (PlaceInSQLName). A
// macro in a comment stays as written: its value could end the comment (a line
// break, "*/"), and a comment does not run. An unterminated quote is left as it is.
QString SubstituteMacros(const QString &Text, const std::vector<TSQLMacro> &Macros);
