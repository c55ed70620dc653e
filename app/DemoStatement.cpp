/*
 * Fills a statement with the demo query and adds one view dimension item per selected column,
 * first the four dimensions from a local table, then the summaries from the list the demo cube
 * also uses.
 */
#include "app/DemoStatement.h"

#include "app/DemoSales.h"

#include "framework/data/JCube.h"
#include "framework/data/JSQB.h"

const char *const DemoStatementInternalId = "{5D0E2C41-7A3B-4F1E-9C62-0B8E4A1D3F57}";

void FillDemoStatement(TSQB &S) {
  S.SetInternalId(QString::fromLatin1(DemoStatementInternalId));
  S.SetTitle(QStringLiteral("Sprzedaż"));
  S.SetShowParams(false);
  S.ChangeSQLText(QStringLiteral("SELECT z.klient, YEAR(z.data) AS rok, p.produkt, MONTH(z.data) AS miesiac, "
                                 "p.kwota, p.ilosc\r\nFROM pozycje p JOIN zamowienia z ON z.id = p.zamowienie"));
  TViewDimCollection *Items = S.ViewDimCollection();
  struct TDimension {
    const char *Field;
    QString DisplayName;
    TViewDimPane Pane;
    bool Include;
    const char *Lookup; // id, name and (when set) the parent of each member
    const char *ParentField;
  };
  // Field must match a column or alias of the query above: rok and miesiac are its aliases for
  // YEAR(z.data) and MONTH(z.data).
  const TDimension Dimensions[] = {
      {"klient", QStringLiteral("Klient"), dvpRow, true, "SELECT id, nazwa, nadrzedny FROM klienci", "nadrzedny"},
      {"rok", QStringLiteral("Rok"), dvpCol, true, nullptr, nullptr},
      {"produkt", QStringLiteral("Produkt"), dvpRow, false, "SELECT id, nazwa, kategoria FROM produkty", "kategoria"},
      {"miesiac", QStringLiteral("Miesiąc"), dvpRow, false, "SELECT id, nazwa FROM miesiace", nullptr},
  };
  for (const TDimension &D : Dimensions) {
    TViewDimItem *Item = Items->Add();
    Item->SetFieldName(QString::fromLatin1(D.Field));
    Item->SetDisplayName(D.DisplayName);
    Item->SetViewDimPane(D.Pane);
    Item->SetInclude(D.Include);
    if (D.Lookup) {
      Item->SetID_Field(QStringLiteral("id"));
      Item->SetName_Field(QStringLiteral("nazwa"));
      Item->SetSQLText(QString::fromLatin1(D.Lookup));
    }
    // Tested apart from Lookup because miesiac has a lookup but no parent. A parent column must be
    // among those its lookup selects, as nadrzedny and kategoria are.
    if (D.ParentField)
      Item->SetParentID_Field(QString::fromLatin1(D.ParentField));
  }
  // CreateDemoCube reads the same array, so a caption or format changed there changes both; a
  // field added there must also be selected in both queries.
  for (const TDemoSummary &Sum : DemoSummaries) {
    TViewDimItem *Item = Items->Add();
    Item->SetFieldName(QString::fromLatin1(Sum.Field));
    Item->SetDisplayName(Sum.DisplayName);
    Item->SetDisplayFormat(Sum.Format);
    Item->SetViewDimPane(dvpSum);
    Item->SetInclude(true);
  }
}
