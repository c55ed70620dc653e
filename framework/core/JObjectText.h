#pragma once
// Components to object text and back, as the stored components keep them
// (the text form itself: platform/classes/ObjectText.h).
//
// Filters are texts: a property is written when its name occurs in the
// property filter, an object (other than the root) when its name occurs in the
// object filter (substring tests, case-sensitive; an empty filter admits all).
// A suppressed property is left out whole; an excluded object writes neither
// header, properties nor "end", but its children are still written, at the
// level of the last included ancestor.

#include "platform/classes/ObjectText.h"

#include <QString>

class TComponent;

// Component as object text (children left out with IgnoreChildren), through the
// filters, normalized. Errors are raised.
QString ComponentToObjectText(TComponent *Component, bool IgnoreChildren, const QString &PropertyFilter = QString(),
                              const QString &ObjectFilter = QString());
// Reads the first object of Text (normalized) into Instance. Errors pass.
void ObjectTextToComponent(TComponent *Instance, const QString &Text);
// ComponentToObjectText; Name is not used.
QString WriteComponentText(const QString &Name, TComponent *Component, bool IgnoreChildren,
                           const QString &PropertyFilter = QString(), const QString &ObjectFilter = QString());
// The text of a component tree through the filters.
QString ObjectBinaryToTextFiltered(const ObjectText::TNode &Input, const QString &PropertyFilter,
                                   const QString &ObjectFilter);
// Rewrites the quoted forms older writers made of a character whose Windows-1250
// byte is 128 to 255 right after a closed run: "''" + X + "'#" becomes "'#" +
// byte + "#", and "''" + X becomes "'#" + byte + "'" ('ab''óc' reads "abóc").
void NormalizeObjectTextO(QString &Text);
// Text with its first line replaced by Component's header "object Name: Class"
// ("object Class" for an unnamed one) unless that line contains it (lines joined again with CR LF after each); an
// empty text stays empty.
QString FixObjectHeader(const QString &Text, const TComponent *Component);
// Reads the block of Name (empty: the component's own name) into Component:
// the line "object " + the whole name (then ":" or the line's end) to its
// "end". For the component's own name, a text whose first line is another
// object's header reads as that object (FixObjectHeader). Nothing when the text
// holds no such block. Errors pass.
void ReadComponentFromText(const QString &Text, const QString &Name, TComponent *Component);
// The position of the line starting the block of Name in Text; -1 when none.
qsizetype FindObjectBlock(const QString &Text, const QString &Name);
