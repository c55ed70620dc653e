// The aggregates frame over a client browse shell, its timers fired by hand: the
// table's names, values and checked values against sums counted from the rows, the
// status texts and their colour on screen, the copy lines, both filters, both
// orders, field values against expressions, the checking commands and the window.

#include "UiTestSupport.h"

#include "framework/data/JDBClientShell.h"
#include "framework/data/JShellTools.h"
#include "framework/ui/FR_Aggregates.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Fields.h"
#include "platform/gui/Button.h"
#include "platform/gui/HTMLLabel.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QPushButton>
#include <gtest/gtest.h>

namespace AggregatesFrameTest {

// Kwota of row I (1-based): exact in binary, so every sum is too.
double Kwota(int I) { return I * 1.25; }
int Ilosc(int I) { return 100 - I; }

struct TData {
  TComponent Owner;
  TClientDataSet *D = new TClientDataSet(&Owner);
  TClientDataSetBrowseShell *Shell = new TClientDataSetBrowseShell(&Owner);

  // Links: "none", "kwota" (Kwota only) or "both" (Kwota and the hidden Ilosc).
  TData(bool CheckField, const char *Links) {
    D->FieldDefs().Add(QStringLiteral("ID"), ftInteger);
    D->FieldDefs().Add(QStringLiteral("Kwota"), ftFloat);
    D->FieldDefs().Add(QStringLiteral("Ilosc"), ftInteger);
    D->FieldDefs().Add(QStringLiteral("CHK"), ftInteger);
    std::vector<std::pair<QString, TField *>> Aggregates;
    for (const auto &[Name, Expr] : {std::pair{"AG_Kwota", "Kwota * 2"}, std::pair{"AG_Ilosc", "Ilosc"}}) {
      auto *A = new TAggregateField(D);
      A->SetFieldName(QLatin1String(Name));
      A->SetExpression(QLatin1String(Expr));
      A->SetDataSet(D);
      Aggregates.emplace_back(QLatin1String(Name), A);
    }
    D->CreateDataSet();
    for (int I = 1; I <= 12; ++I)
      D->AppendRecord({I, Kwota(I), Ilosc(I), 0});
    static_cast<TNumericField *>(D->FieldByName(QStringLiteral("Kwota")))->SetDisplayFormat(QStringLiteral("0.00"));
    D->FieldByName(QStringLiteral("Ilosc"))->SetVisible(false);
    D->First();
    Shell->SetDataSet(D);
    if (CheckField)
      Shell->TagFieldName = QStringLiteral("CHK");
    const QString L = QLatin1String(Links);
    if (L != u"none")
      Shell->AggLinkFields()->LinkFields(D->FieldByName(QStringLiteral("Kwota")), Aggregates[0].second);
    if (L == u"both")
      Shell->AggLinkFields()->LinkFields(D->FieldByName(QStringLiteral("Ilosc")), Aggregates[1].second);
  }
};

QString Money(double V) { return QString::number(V, 'f', 2).replace(u'.', u','); }

// The copy line is the display name (which ends in ":"), ": " and the value.
// The table's rows as "DisplayName|Value|ValueChecked" lines in their order.
QStringList Table(TFRAggregates &F) {
  QStringList Rows;
  TClientDataSet *T = F.CDSAgg();
  for (T->First(); !T->Eof(); T->Next())
    Rows << T->FieldByName(QStringLiteral("DisplayName"))->AsString() + u'|' +
                T->FieldByName(QStringLiteral("Value"))->AsString() + u'|' +
                T->FieldByName(QStringLiteral("ValueChecked"))->AsString();
  return Rows;
}

using AggregatesFrame = UiFixture;

TEST_F(AggregatesFrame, CheckedRowsTotalsStatusAndCopyLines) {
  TData Data(true, "both");
  TFRAggregates F;
  F.resize(460, 250);
  F.SetShell(&Data.Shell[0]);
  F.show();
  F.Timer2Timer();
  F.Timer1Timer();
  EXPECT_EQ(F.StatusText(),
            QStringLiteral(R"(Pozycji: <b>12</b>, zaznaczonych: <b><FONT COLOR="$00510000">0</FONT></b>)"));
  // Three rows ticked through the frame's own command: rows 2, 3 and 7.
  for (int Row : {2, 3, 7}) {
    Data.D->SetRecNo(Row);
    F.ActCheck->trigger();
  }
  F.Timer2Timer();
  F.Timer1Timer();
  EXPECT_EQ(F.StatusText(),
            QStringLiteral(R"(Pozycji: <b>12</b>, zaznaczonych: <b><FONT COLOR="$00510000">3</FONT></b>)"));
  EXPECT_TRUE(F.StatusLabel()->text().contains(QStringLiteral("#000051")));
  double All = 0, Ticked = 0;
  for (int I = 1; I <= 12; ++I) {
    All += Kwota(I);
    if (I == 2 || I == 3 || I == 7)
      Ticked += Kwota(I);
  }
  // Ilosc is hidden: only Kwota's row shows.
  const QString KwotaRow = QStringLiteral("Kwota - suma:|") + Money(All) + u'|' + Money(Ticked);
  EXPECT_EQ(Table(F), QStringList{KwotaRow});
  F.CDSAgg()->First();
  EXPECT_EQ(F.CurrentLine(), QStringLiteral("Kwota - suma:: ") + Money(All) + QStringLiteral(" | zazn.: ") + Money(Ticked));

  // The hidden field's row, then both orders.
  F.ActShowInvisible->trigger();
  EXPECT_EQ(F.CDSAgg()->Filter(), QStringLiteral("Checked = 0"));
  int Ilosc = 0, IloscTicked = 0;
  for (int I = 1; I <= 12; ++I) {
    Ilosc += AggregatesFrameTest::Ilosc(I);
    if (I == 2 || I == 3 || I == 7)
      IloscTicked += AggregatesFrameTest::Ilosc(I);
  }
  const QString IloscRow = QStringLiteral("Ilosc - suma:|%1|%2").arg(Ilosc).arg(IloscTicked);
  EXPECT_EQ(Table(F), (QStringList{KwotaRow, IloscRow}));
  F.ActSortByName->trigger();
  EXPECT_EQ(Table(F), (QStringList{IloscRow, KwotaRow}));
  F.ActSortByOrder->trigger();
  EXPECT_EQ(Table(F), (QStringList{KwotaRow, IloscRow}));
  F.ActCopy->trigger();
  EXPECT_EQ(QGuiApplication::clipboard()->text(),
            QStringLiteral("Kwota - suma:: ") + Money(All) + QStringLiteral(" | zazn.: ") + Money(Ticked) +
                QStringLiteral("\r\nIlosc - suma:: %1 | zazn.: %2").arg(Ilosc).arg(IloscTicked));
  F.ActShowInvisible->trigger();
  EXPECT_EQ(F.CDSAgg()->Filter(), QStringLiteral("FieldVisible = 1 AND Checked = 0"));

  // The expressions double Kwota.
  F.ActExpressions->trigger();
  EXPECT_EQ(Table(F), QStringList{QStringLiteral("Kwota - suma:|") + Money(2 * All) + u'|' + Money(2 * Ticked)});
  F.ActFieldValues->trigger();
  EXPECT_EQ(Table(F), QStringList{KwotaRow});

  // All, then none.
  F.ActCheckAll->trigger();
  EXPECT_EQ(Table(F), QStringList{QStringLiteral("Kwota - suma:|") + Money(All) + u'|' + Money(All)});
  F.ActUncheckAll->trigger();
  EXPECT_EQ(Table(F), QStringList{QStringLiteral("Kwota - suma:|") + Money(All) + u'|' + Money(0)});
  int Checked = 0;
  for (Data.D->First(); !Data.D->Eof(); Data.D->Next())
    Checked += Data.D->FieldByName(QStringLiteral("CHK"))->AsInteger() != 0;
  EXPECT_EQ(Checked, 0);
}

TEST_F(AggregatesFrame, WithoutACheckFieldOrWithoutLinks) {
  struct TCase {
    bool CheckField;
    const char *Links;
    const char *Status;
    QStringList Rows;
    const char *Line;
  } const Cases[] = {
      {false, "kwota", "Pozycji: <b>12</b>", {QStringLiteral("Kwota - suma:|97,50|?")}, "Kwota - suma:: 97,50 | zazn.: ?"},
      {true, "none", "?", {}, ""},
      {false, "none", "?", {}, ""},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(std::string(C.Links) + (C.CheckField ? " with a check field" : ""));
    TData Data(C.CheckField, C.Links);
    TFRAggregates F;
    F.SetShell(Data.Shell);
    F.Timer2Timer();
    EXPECT_EQ(F.StatusText(), QString::fromUtf8(C.Status));
    EXPECT_EQ(Table(F), C.Rows);
    F.CDSAgg()->First();
    EXPECT_EQ(F.CurrentLine(), QString::fromUtf8(C.Line));
    for (QAction *A : {F.ActCheck, F.ActUncheck, F.ActToggle, F.ActCheckAll, F.ActUncheckAll})
      EXPECT_EQ(A->isVisible(), C.CheckField) << A->text().toStdString();
  }
  // A checked value left empty drops its separator.
  TData Data(true, "kwota");
  TFRAggregates F;
  F.SetShell(Data.Shell);
  F.Timer2Timer();
  F.CDSAgg()->Edit();
  F.CDSAgg()->FieldByName(QStringLiteral("ValueChecked"))->SetAsVariant(QString());
  F.CDSAgg()->Post();
  EXPECT_EQ(F.CurrentLine(), QStringLiteral("Kwota - suma:: 97,50"));
}

TEST_F(AggregatesFrame, TheWindow) {
  EXPECT_EQ(ShowAggregatesWindow(nullptr), nullptr);
  TData Data(true, "kwota");
  std::unique_ptr<TAggregatesDlg> W(ShowAggregatesWindow(Data.Shell));
  ASSERT_TRUE(W);
  EXPECT_EQ(W->windowTitle(), QStringLiteral("Podsumowanie"));
  EXPECT_EQ(W->size(), QSize(460, 310));
  EXPECT_TRUE(W->isVisible());
  EXPECT_FALSE(W->isModal());
  EXPECT_TRUE(W->windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_FALSE(W->btCancel()->isVisible());
  EXPECT_EQ(W->Frame()->Shell(), Data.Shell);
  EXPECT_TRUE(W->Frame()->Timer2()->isActive());
  W->Frame()->Timer2Timer();
  EXPECT_EQ(Table(*W->Frame()), QStringList{QStringLiteral("Kwota - suma:|97,50|0,00")});
  // "OK" stands where "Anuluj" stands in a dialog of the same size, and closes the window.
  TEOkCancelDlg Plain;
  Plain.resize(W->size());
  Plain.show();
  QApplication::processEvents();
  ASSERT_TRUE(W->btOK()->isVisible());
  EXPECT_EQ(W->btOK()->mapTo(W.get(), QPoint()), Plain.btCancel()->mapTo(&Plain, QPoint()));
  GuiTest::Click(W->btOK(), W->btOK()->rect().center());
  EXPECT_FALSE(W->isVisible());
  // The title bar's button closes it as well.
  W->show();
  W->close();
  EXPECT_FALSE(W->isVisible());
}

} // namespace AggregatesFrameTest
