#include "framework/ui/E_DBChoice.h"

bool ChooseRecordFromDataSet(const QString &, TDataSet *, int, int, int, const TGetCellEhParamsEvent &,
                             const TGridNeedGraphicEvent &, const QString &) {
  return false;
}

bool ChooseRecord(const QString &, TPersistentDataSetShell *, int, int, int, const TGetCellEhParamsEvent &,
                  const TGridNeedGraphicEvent &, const QString &) {
  return false;
}

bool ChooseCheckedRecords(const QString &, TPersistentDataSetShell *, int, int, int, const TGetCellEhParamsEvent &,
                          const TGridNeedGraphicEvent &, const QString &) {
  return false;
}

bool EditRecords(const QString &, TPersistentDataSetShell *, int, int, int, const TGetCellEhParamsEvent &,
                 const TGridNeedGraphicEvent &, const QString &) {
  return false;
}

bool EditCheckedRecords(const QString &, TPersistentDataSetShell *, int, int, const QString &, int,
                        const TGetCellEhParamsEvent &, const TGridNeedGraphicEvent &, const QString &) {
  return false;
}
