#pragma once
// The form-merge list: a list of forms (held as untyped pointers, owned elsewhere),
// with one program-wide instance from the unit's initialization to its finalization.

#include <QList>

class TFormMergeArray : public QList<void *> {};

// Created by JFormMergeInitialization, freed by JFormMergeFinalization.
extern TFormMergeArray *FormMergeArray;

void JFormMergeInitialization();
void JFormMergeFinalization();
