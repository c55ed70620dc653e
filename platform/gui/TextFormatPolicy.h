#pragma once
// Texts from data, files and users are shown as they are: markup in them shows as its
// characters, and no text shown opens a file or an address it names.
//
// InstallTextFormatPolicy (once per application, before the first window; idempotent)
// makes plain every QLabel that asked for no format (Qt::AutoText, Qt's default, which
// renders whatever looks like markup), tooltips included: Qt shows them in labels. A
// label that is to render markup the program wrote itself asks for it with
// setTextFormat(Qt::RichText) and keeps to simple markup (THTMLLabel). Qt reads a picture
// a rich text names from the disk before any resource provider is asked, so a rich-text
// viewer of the program answers its documents' resources itself (NoResource).

#include <QVariant>

class QLabel;
class QString;
class QWidget;

void InstallTextFormatPolicy();

// A label showing Text as it is, whether or not the policy is installed.
QLabel *NewPlainLabel(const QString &Text, QWidget *Parent);

// For a rich-text viewer's loadResource: what keeps Qt from reading a resource of that
// QTextDocument::ResourceType itself (an empty picture, an empty text).
QVariant NoResource(int Type);
