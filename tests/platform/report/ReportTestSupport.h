#pragma once
// A table report over a client data set of numbered rows (name, amount in cents,
// country), built in code: master header, data rows, page and running sums in the
// column footer, "Strona n z m" in the page footer. Tests read the prepared pages back
// by memo name and check them against values they compute from the rows themselves.

#include "platform/data/ClientDataSetTestSupport.h"
#include "platform/gui/GuiTestSupport.h"
#include "platform/report/Report.h"
#include "platform/rtl/FormatFloat.h"

#include <QStringList>
#include <map>
#include <memory>

namespace ReportTest {

struct TRow {
  int Id;
  QString Name;
  int64_t Cents;
  QString Country;
};

// Rows with amounts that are exact in cents; countries in five runs, in order.
inline std::vector<TRow> MakeRows(int Count) {
  static const char *const Countries[] = {"Austria", "Belgia", "Czechy", "Dania", "Estonia"};
  std::vector<TRow> Rows;
  for (int I = 1; I <= Count; ++I)
    Rows.push_back({I, QStringLiteral("Pozycja %1").arg(I), int64_t(I) * 1237 % 100003 - 20000,
                    QString::fromLatin1(Countries[(I * 5 / (Count + 1)) % 5])});
  return Rows;
}

// An amount in cents as the sum cells show it.
inline QString Money(int64_t Cents) { return FormatFloat(QStringLiteral("#,##0.00"), double(Cents) / 100); }

struct TItem {
  QString Text;
  double Left, Top, Width, Height;
};

class TTableReport {
public:
  TComponent Owner;
  TClientDataSet *Data;
  TReportDataSet ReportData{QStringLiteral("ds")};
  TReport Report;
  TReportBand *Header, *Master, *ColumnFooter, *PageFooter;

  explicit TTableReport(const std::vector<TRow> &Rows) {
    GuiTest::App(); // fonts need the application
    Data = MakeClientDataSet(&Owner, {{"ID", ftInteger}, {"NAME", ftString, 250}, {"AMOUNT", ftFloat}, {"COUNTRY", ftString, 20}});
    for (const TRow &R : Rows)
      Data->AppendRecord({Variant(R.Id), Variant(R.Name), Variant(double(R.Cents) / 100), Variant(R.Country)});
    ReportData.DataSet = Data;
    Report.Name = QStringLiteral("Tabela");
    Report.DoublePass = true;
    Report.DataSets = {&ReportData};
    Header = Report.AddBand(TBandKind::MasterHeader, QStringLiteral("MasterHeader1"));
    Header->Height = 20;
    Memo(Header, "HName", "Nazwa", 34, 200);
    Memo(Header, "HAmount", "Kwota", 234, 100);
    Master = Report.AddBand(TBandKind::MasterData, QStringLiteral("MasterData1"));
    Master->Height = 16;
    Master->DataSet = &ReportData;
    Memo(Master, "DLine", "[LINE#]", 0, 34);
    Memo(Master, "DName", "[<ds.\"NAME\">]", 34, 200)->WordWrap = false;
    Memo(Master, "DAmount", "[<ds.\"AMOUNT\">]", 234, 100)->HAlign = THAlign::Right;
    ColumnFooter = Report.AddBand(TBandKind::ColumnFooter, QStringLiteral("ColumnFooter1"));
    ColumnFooter->Height = 32;
    Sum(Memo(ColumnFooter, "S_A1", "[SUM(<ds.\"AMOUNT\">,MasterData1,1)]", 234, 100));
    Sum(Memo(ColumnFooter, "S_F1", "[SUM(<ds.\"AMOUNT\">,MasterData1,2)]", 234, 100))->Top = 16;
    PageFooter = Report.AddBand(TBandKind::PageFooter, QStringLiteral("PageFooter1"));
    PageFooter->Height = 20;
    Memo(PageFooter, "MPageCell", "Strona [Page#] z [TotalPages#]", 0, 200);
  }

  TMemoView *Memo(TReportBand *Band, const char *Name, const char *Text, double Left, double Width) {
    TMemoView *M = Band->AddMemo(QString::fromLatin1(Name));
    M->Text = QString::fromUtf8(Text);
    M->Left = Left;
    M->Width = Width;
    M->Height = 16;
    M->Frame.Sides = ftAll;
    return M;
  }

  static TMemoView *Sum(TMemoView *M) {
    M->DisplayFormat = {TFormatKind::Numeric, QStringLiteral("#,##0.00")};
    M->HAlign = THAlign::Right;
    return M;
  }

  // The items of memo Name on prepared page Page, top to bottom.
  std::vector<TItem> Items(int Page, const QString &Name) const {
    std::vector<TItem> Result;
    for (const TPreparedItem &It : Report.PreparedItems(Page))
      if (Report.PreparedMemo(It.Memo)->Name == Name)
        Result.push_back({Report.PreparedText(Page, It), It.Left, It.Top, It.Width, It.Height});
    return Result;
  }

  QStringList Texts(int Page, const QString &Name) const {
    QStringList L;
    for (const TItem &I : Items(Page, Name))
      L << I.Text;
    return L;
  }
};

} // namespace ReportTest
