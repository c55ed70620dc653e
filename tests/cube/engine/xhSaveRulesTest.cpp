// The cube library's saves keep the program's one rule for files (see SaveRules.h):
// string arrays, cubes and grid files.

#include "HeaderTreesTestUtil.h"

#include "SaveRules.h"

namespace {

void SaveStringArray(const QString &Path, bool Big) {
  TWideStringArray Lines;
  const QString Text = SaveRules::NoiseText(Big);
  for (qsizetype At = 0; At < Text.size(); At += 100)
    Lines.Add(Text.mid(At, 100));
  Lines.SaveToFile(Path);
}

void SaveCube(const QString &Path, bool Big) {
  TViewFixture F(TinyCube());
  F.Cube->SaveToFile(Path, SaveRules::Noise(Big));
}

void SaveGridFile(const QString &Path, bool Big) {
  TTinyView F;
  F.View->SaveToFile(Path, TGridSection::Cube | TGridSection::CurrentState, SaveRules::Noise(Big));
}

} // namespace

KELMO_SAVE_RULES_TESTS(StringArraySaveRules, SaveStringArray)
KELMO_SAVE_RULES_TESTS(CubeSaveRules, SaveCube)
KELMO_SAVE_RULES_TESTS(GridFileSaveRules, SaveGridFile)
