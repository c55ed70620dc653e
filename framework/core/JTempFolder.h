#pragma once
// The per-user private folder for temporary files: "kelmo-<uid>" in the
// system's temporary folder, mode 0700. Anyone may create names in the shared
// temporary folder, so a folder already there is used only when it is a real
// folder (no link) owned by this user; its mode is narrowed to 0700. Anything
// else raises an Exception naming the folder and the reason, and nothing is
// written.

#include <QString>

// The folder's path, made when missing. Base replaces the system's temporary
// folder (tests).
QString PrivateTempFolder(const QString &Base = QString());
