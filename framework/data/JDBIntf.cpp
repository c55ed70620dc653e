/*
 * Defines the data layer's service variables, empty at first, and the default locate object, which
 * finds nothing. The start-up routine installs that object's factory and the closing routine
 * removes it.
 */
#include "framework/data/JDBIntf.h"

std::function<std::shared_ptr<ILayout>(TDataSet *DataSet)> CreateLayout;
std::function<std::shared_ptr<IDBLocate>()> CreateDBLocate;
std::shared_ptr<IConnectSupport> ConnectSupport;
std::shared_ptr<IDBScreenApplication> DBScreenCursor;
std::shared_ptr<IDbGuiSupport> DbGuiSupport;

const char *const RightsPhrases[6] = {
    "do przetwarzania tych danych.", "do oglądania tych pozycji.",    "do tworzenia tych danych.",
    "do modyfikowania swoich danych.", "do modyfikowania tych danych.", "do usuwania tych danych.",
};

QString StabilityCheckIdent;

bool TDBLocateObjectPersist::Locate(const QString &FieldName, const Variant &Value, bool Exact, bool CaseSensitive) {
  (void)FieldName;
  (void)Value;
  (void)Exact;
  (void)CaseSensitive;
  return false;
}

bool TDBLocateObjectPersist::LocateOrEdge(const QString &FieldName, const Variant &Value, bool ToLast, bool Exact,
                                          bool CaseSensitive) {
  // Both Locate and GetDataSet are virtual, so a derived class that overrides them gets the move
  // to the edge; here GetDataSet answers null and nothing moves.
  const bool Found = Locate(FieldName, Value, Exact, CaseSensitive);
  if (!Found) {
    TDataSet *DataSet = GetDataSet();
    if (DataSet && DataSet->Active()) {
      if (ToLast)
        DataSet->Last();
      else
        DataSet->First();
    }
  }
  return Found;
}

std::shared_ptr<IDBLocate> CreateDBLocateObjectPersist() { return std::make_shared<TDBLocateObjectPersist>(); }

// Overwrites a factory already set, so a replacement has to be installed after this runs.
void JDBIntfInitialization() { CreateDBLocate = CreateDBLocateObjectPersist; }

void JDBIntfFinalization() { CreateDBLocate = nullptr; }
