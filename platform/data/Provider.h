#pragma once
// The provider: hands the rows of a data set to a client data set in packets
// and writes the client's changes back to the data set's table.
//
// It works over any data set; one that answers IProviderSupport runs SQL, so
// it can take a client's command text (with poAllowCommandText) and resolve
// changes. Applying writes one INSERT, UPDATE or DELETE per changed record for
// the statement's table (identifiers quoted, values written and compared
// exactly by ColumnValues) inside one transaction, each after a savepoint. A
// change that matches no row, or more than one, or that the server answers
// with warnings, is an update error taken back to the savepoint, as is a
// statement the server refuses. Errors count against
// MaxErrors (-1: no limit); beyond it the whole transaction is rolled back and
// nothing counts as applied. A connection lost before the COMMIT ends the apply
// with its error (the server rolled it back).
//
// A COMMIT whose answer is lost has an unknown outcome, not a failed one: the
// server may have committed. With a receipt table the apply writes a receipt
// (a unique token) in the same transaction; after a lost answer it ends the
// old session on the server, asks a new one whether the receipt is there and
// reports which (LastCommitOutcome, ECommitLost). A receipt the server refuses
// (no such table) fails the apply before COMMIT. A receipt is removed once
// its answer is known; receipts older than 30 days go with the next removal.

#include "platform/classes/Component.h"
#include "platform/classes/Object.h"
#include "platform/data/DB.h"
#include "platform/data/Params.h"
#include "platform/data/ProviderSupport.h"

#include <functional>
#include <memory>
#include <vector>

class TClientDataSet;
class TDataSet;
class TField;
class IProviderSupport;

namespace ProviderEnums {
Q_NAMESPACE
enum TProviderOption : uint16_t {
  poReadOnly = 0x0020,
  poAllowCommandText = 0x2000,
  poRetainServerOrder = 0x4000,
};
Q_DECLARE_FLAGS(TProviderOptions, TProviderOption)
Q_FLAG_NS(TProviderOptions)
// Which fields the WHERE of an UPDATE or DELETE compares: every pfInWhere
// field, the key and the changed fields, or the key alone.
enum TUpdateMode { upWhereAll, upWhereChanged, upWhereKeyOnly };
Q_ENUM_NS(TUpdateMode)
enum TUpdateKind { ukModify, ukInsert, ukDelete };
Q_ENUM_NS(TUpdateKind)
// What the error handler decides: the record stays in the change log and the
// error counts (skip), the apply stops and rolls back (abort), or the record
// leaves the log without being applied and the error does not count (ignore).
enum TResolverResponse { rrSkip, rrAbort, rrIgnore };
Q_ENUM_NS(TResolverResponse)
} // namespace ProviderEnums
using ProviderEnums::TProviderOption;
using ProviderEnums::TProviderOptions;
using ProviderEnums::TResolverResponse;
using ProviderEnums::TUpdateKind;
using ProviderEnums::TUpdateMode;
using enum ProviderEnums::TProviderOption;
using enum ProviderEnums::TResolverResponse;
using enum ProviderEnums::TUpdateKind;
using enum ProviderEnums::TUpdateMode;
Q_DECLARE_OPERATORS_FOR_FLAGS(ProviderEnums::TProviderOptions)

// A change that could not be applied; ErrorCode is the server's error number
// (0 when the change hit no row).
class EUpdateError : public EDatabaseError {
public:
  EUpdateError(const QString &Message, int ErrorCode) : EDatabaseError(Message), FErrorCode(ErrorCode) {}
  int ErrorCode() const { return FErrorCode; }

private:
  int FErrorCode;
};

// How the last apply's own transaction ended.
enum class TCommitOutcome {
  None,                // nothing committed here: no own transaction, rolled back, or failed
  Committed,           // the server answered the COMMIT
  CommittedAfterLoss,  // the answer was lost; the receipt shows the server committed
  RolledBackAfterLoss, // the answer was lost; no receipt: the server rolled back
  Unknown,             // the answer was lost and the server could not be asked
};

// The receipt of one apply: its token and the server's id of the session that wrote it.
struct TCommitReceipt {
  QString Token;
  uint64_t ThreadId = 0;
};

// A COMMIT whose answer was lost, when its changes do not stand
// (RolledBackAfterLoss) or it is not known whether they do (Unknown);
// ErrorCode is the loss's error number.
class ECommitLost : public EDatabaseError {
public:
  ECommitLost(const QString &Message, TCommitOutcome Outcome, TCommitReceipt Receipt, int ErrorCode)
      : EDatabaseError(Message), FOutcome(Outcome), FReceipt(std::move(Receipt)), FErrorCode(ErrorCode) {}
  TCommitOutcome Outcome() const { return FOutcome; }
  const TCommitReceipt &Receipt() const { return FReceipt; }
  int ErrorCode() const { return FErrorCode; }

private:
  TCommitOutcome FOutcome;
  TCommitReceipt FReceipt;
  int FErrorCode;
};

// DeltaDS is positioned on the change; set Applied to have it taken as done
// without the provider's statement.
using TBeforeUpdateRecordEvent = std::function<void(TObject *Sender, TDataSet *SourceDS, TClientDataSet *DeltaDS,
                                                    TUpdateKind UpdateKind, bool &Applied)>;
using TResolverErrorEvent = std::function<void(TObject *Sender, TClientDataSet *DataSet, EUpdateError &E,
                                               TUpdateKind UpdateKind, TResolverResponse &Response)>;

class TDataSetProvider : public TComponent {
  Q_OBJECT
  Q_PROPERTY(ProviderEnums::TProviderOptions Options READ Options WRITE SetOptions)
  Q_PROPERTY(ProviderEnums::TUpdateMode UpdateMode READ UpdateMode WRITE SetUpdateMode)

public:
  explicit TDataSetProvider(TComponent *AOwner = nullptr);
  ~TDataSetProvider() override;

  TDataSet *DataSet() const { return FDataSet; }
  void SetDataSet(TDataSet *Value);
  TProviderOptions Options() const { return FOptions; }
  void SetOptions(TProviderOptions Value) { FOptions = Value; }
  TUpdateMode UpdateMode() const { return FUpdateMode; }
  void SetUpdateMode(TUpdateMode Value) { FUpdateMode = Value; }

  TBeforeUpdateRecordEvent BeforeUpdateRecord;
  TResolverErrorEvent OnUpdateError;

  // --- what the client data set calls
  // Opens the data set for a client (a non-empty CommandText needs
  // poAllowCommandText; Params, when given, replace the data set's values by
  // name); Streamed reads the rows as they come (all of them in one pass).
  void OpenForClient(const QString &CommandText, const TParams *Params, bool Streamed);
  // Reads up to Count rows (-1: all) from the data set's current position,
  // handing each to Take with the data set on it; True once its end is reached.
  bool FetchRows(int Count, const std::function<void(TDataSet *Source)> &Take);
  // Closes the data set.
  void CloseForClient();
  // Writes the changes in Delta (positioned on each in turn); Applied gets one
  // flag per delta record. Returns the number of errors.
  int ApplyUpdates(TClientDataSet *Delta, int MaxErrors, std::vector<bool> &Applied);
  // The table of receipts ("" : none): a CHAR(36) column "token", its key,
  // and a time stamp "written_at".
  QString CommitReceiptTable;
  // Per delta record of the last apply: the number the server gave an
  // AUTO_INCREMENT column of an insert (0: none).
  const std::vector<uint64_t> &InsertIds() const { return FInsertIds; }
  // Whether the rows have key fields (pfInKey) to be read again by, and
  // whether a field reads a column the server numbers itself.
  bool HasKeyFields() const;
  bool IsAutoIncrement(const QString &FieldName) const;
  // The outcome of the last apply's own COMMIT.
  TCommitOutcome LastCommitOutcome() const { return FLastCommitOutcome; }
  // Set by a client data set that learnt, at the start of an apply, the
  // outcome of an earlier one (CommittedAfterLoss or RolledBackAfterLoss);
  // its caller clears it.
  TCommitOutcome EarlierCommitOutcome = TCommitOutcome::None;
  // Whether the server holds Receipt: its session is ended first (a COMMIT
  // still on its way must not land after the answer), then a session of the
  // data set's connection looks it up; a receipt found is removed. Raises
  // when the server cannot be asked or the session cannot be ended.
  bool CommitReceived(const TCommitReceipt &Receipt);

  // The current row of Key's table as the server holds it now, through the
  // key fields (pfInKey; without key, every where field) of Record: a data
  // set on that row owned by the caller, nil when the row is gone.
  std::unique_ptr<TDataSet> ReadRecord(const TDataSet *Record);

protected:
  void Notification(TComponent *AComponent, TOperation Operation) override;
  // The flags of a field: the data set's own field when it has one, else as it opened.
  TProviderFlags FlagsOf(const QString &FieldName) const;
  // The statement for one change, its values in Params; empty when it has
  // nothing to write.
  virtual QString StatementFor(TClientDataSet *Delta, TUpdateKind Kind, TParams &Params);

private:
  // What the resolver knows of each field of the data set since it opened.
  struct TColumnInfo {
    QString FieldName;
    QString Column;
    TProviderFlags Flags;
    TFieldType Type = ftUnknown;
    TServerColumn Server;
  };
  IProviderSupport *Support() const;
  const TColumnInfo *InfoOf(const QString &FieldName) const;
  QString WhereFor(TClientDataSet *Delta, TUpdateKind Kind, TParams &Params);
  // Whether a WHERE can compare the column's value.
  static bool Comparable(const TColumnInfo &Column);
  // Runs one record's statement: an outcome that is not exactly one row
  // matched, or that the server answered with warnings, is an update error,
  // and what the statement did is taken back. Returns the number the server
  // gave an insert's AUTO_INCREMENT column (0: none).
  uint64_t ExecuteRecordStatement(TUpdateKind Kind, const QString &SQL, const TParams &Params);
  // The number of columns of the table's primary key (0: none), asked of the
  // server once per open.
  int PrimaryKeyColumns();

  // The statement that removes Token's receipt and (Old) every receipt 30 days old.
  QString ReceiptRemoval(TParams &Params, const QString &Token, bool Old = true) const;

  TDataSet *FDataSet = nullptr;
  TCommitOutcome FLastCommitOutcome = TCommitOutcome::None;
  std::vector<uint64_t> FInsertIds;
  TProviderOptions FOptions;
  TUpdateMode FUpdateMode = upWhereAll;
  QString FTableName;
  std::vector<TColumnInfo> FColumns;
  // Of the last WHERE: the primary-key columns it compared by an exact equality.
  int FWhereKeyTerms = 0;
  int FPrimaryKeyColumns = -1; // -1: not asked yet
  // What each record's statement of this apply starts with (the session's
  // mode made strict for it), and whether it was worked out yet.
  QString FStatementPrefix;
  bool FPrefixKnown = false;
};
