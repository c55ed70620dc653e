#pragma once
// LibreOffice Calc as the spreadsheet application. StartCalc starts a private headless
// office (a profile folder of its own, connected through a named pipe) and returns the
// application; when that object goes, the office is ended whatever state it is in, and
// its profile folder removed.
//
// The calls to the office go through a library of our own loaded at run time
// (libkelmo_calc.so, built when the LibreOffice SDK is present), so the program runs
// without LibreOffice; only this entry needs it. The library is looked for in
// KELMO_CALC_MODULE (a file), beside the program, in its lib folder and in the build's
// lib folder; the office as KELMO_SOFFICE or "soffice" on the path.

#include "platform/automation/SpreadsheetAutomation.h"

#include <memory>

// ESpreadsheetError naming what is missing (LibreOffice, the library) or what failed
// (the office did not start or did not answer).
std::unique_ptr<ISpreadsheetApplication> StartCalc();

// The library's file when it can be found; empty otherwise.
QString CalcModulePath();

// The office program StartCalc runs; empty when LibreOffice is not installed.
QString CalcOfficePath();
