#include "cube/engine/xhConsts.h"
#include "cube/engine/xhArrays.h"

TTranslationTable *TranslationTable = nullptr;

QString GetLocalizedText(const QString &Key, const QString &Text) {
  QString Result;
  if (TranslationTable && TranslationTable->Keys && TranslationTable->Texts) {
    int32_t Index;
    if (TranslationTable->Keys->Find(Key, Index) && Index < TranslationTable->Texts->Count())
      Result = TranslationTable->Texts->Strings(Index);
  }
  return Result.isEmpty() ? Text : Result;
}
