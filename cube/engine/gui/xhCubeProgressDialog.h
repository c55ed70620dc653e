#pragma once
// The program side of the cube's progress interface: builds run as the
// operation of the modal THProgressDlg, busy phases show the wait cursor and
// pending input is handled through the application. Install once after the
// QApplication exists; the engine itself never sees a widget.

#include "cube/engine/xhCubeProgress.h"

// Runs Operation inside a modal THProgressDlg captioned Caption (owned by the
// application) and returns how it ended: a cancel, an exception (also one
// with an empty message) or closing the dialog before the start is a failure.
TProgressOutcome RunInProgressDialog(const QString &Caption, const std::function<void(ICubeProgress &)> &Operation);

// Installs RunInProgressDialog as the cube's progress runner and the wait
// cursor and message hooks; Uninstall restores the direct build.
void InstallCubeProgressDialog();
void UninstallCubeProgressDialog();
