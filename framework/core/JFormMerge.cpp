/*
 * Creates and frees the one shared list; a repeated initialization replaces it with an empty one.
 */
#include "framework/core/JFormMerge.h"

TFormMergeArray *FormMergeArray = nullptr;

void JFormMergeInitialization() {
  delete FormMergeArray;
  FormMergeArray = new TFormMergeArray;
}

void JFormMergeFinalization() {
  delete FormMergeArray;
  FormMergeArray = nullptr;
}
