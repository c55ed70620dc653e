#pragma once
// The report service in a test: the shipped style sheet, a service of its own, the
// settings dialog answered with OK, and a folder for the PDF files it writes.

#include "DBReportTestSupport.h"

#include "framework/core/CoreTestSupport.h"
#include "framework/ui/JDBReportModule.h"

#include <QTemporaryDir>

namespace DBReportTest {

class ReportServiceFixture : public UiFixture {
protected:
  TStylesFileScope StylesFile;
  TComponent Owner;
  QTemporaryDir Dir;
  std::shared_ptr<IDBReport> Service = GetInterface<IDBReport>(TDataModuleIntf::CreateRefCounted<TDMDBReport>());
  TDMDBReport &Module = *dynamic_cast<TDMDBReport *>(Service.get());
  GuiTest::TDriverScope Driver;

  ReportServiceFixture() {
    Driver->Script = [](TForm &F) { GuiTest::ClickButton(F, "btOK"); };
  }

  QString Prefix() const { return Dir.path() + QLatin1Char('/'); }
};

} // namespace DBReportTest
