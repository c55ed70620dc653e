#pragma once
// What the statement tests share: the folder of the hand-written ".sqb"
// files, reading one as text, and the full statement those files describe.

#include "framework/data/JSQB.h"
#include "platform/rtl/AnsiCodePage.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Variant.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <cstdlib>

// The folder of the hand-written statement files.
inline QString SQBFilesDir() {
  const char *Source = std::getenv("KELMO_SOURCE_DIR");
  return QString::fromLocal8Bit(Source ? Source : ".") + QStringLiteral("/tests/framework/data/sqb/");
}

// A file's bytes; empty when it cannot be read.
inline QByteArray FileBytes(const QString &Path) {
  QFile F(Path);
  return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray();
}

inline void WriteFileBytes(const QString &Path, const QByteArray &Bytes) {
  QFile F(Path);
  if (F.open(QIODevice::WriteOnly | QIODevice::Truncate))
    F.write(Bytes);
}

// The full statement of "full.sqb": a Polish title, SQL with apostrophes,
// CR LF and a long line, init and final SQL, parameters with empty-value
// rules and a filter name, a filter with nested items, pivot items with a
// filter item and range colours, view dimensions with a composite and lookup
// SQL, field definitions and 40 bytes of ExternalData.
inline void FillFullStatement(TSQB &S) {
  S.SetName(QStringLiteral("SQB"));
  S.SetTitle(QStringLiteral("Sprzedaż wg regionów – żółć"));
  S.SetDescryption(QStringLiteral("Zestawienie 'roczne'"));
  S.SetVersion(QStringLiteral("8.1"));
  S.SetVersionGUI(QStringLiteral("2.4"));
  S.SetInternalId(QStringLiteral("{6F9619FF-8B86-D011-B42D-00C04FC964FF}"));
  S.SetExternalFileName(QStringLiteral("sprzedaz.vr"));
  S.SetUseDefaultDataBase(false);
  S.SetShowFilters(true);
  S.SetShowParams(true);
  S.SetSQLText(QStringLiteral("SELECT o.id, o.kwota, o.ilosc, k.nazwa AS 'klient''s name'\r\n"
                              "FROM zamowienia o JOIN klienci k ON k.id = o.id_klienta WHERE o.rok >= :rok AND "
                              "o.status = '#status#'\r\n"
                              "ORDER BY o.id"));
  S.SetSQLInitText(QStringLiteral("SET @x = 1;\r\nSET @y = 'a''b'"));
  S.SetSQLFinalText(QStringLiteral("DO 0"));

  TSQBParamPersist *Rok = S.Params()->AddParam();
  Rok->SetName(QStringLiteral("rok"));
  Rok->SetFieldType(FieldTypes::ftInteger);
  Rok->DisplayLabel = QStringLiteral("Rok sprzedaży");
  Rok->SetParamValue(QStringLiteral("2024"));
  Rok->IfSQLEmptyValue()->SetEmptyType(svetNULL);
  // Rules without a value of their own hold Null, as they read back.
  Rok->IfEditorEmptyValue()->SetNull();
  Rok->IfSQLEmptyValue()->SetNull();
  TSQBParamPersist *Status = S.ParamsHash()->AddParam();
  Status->SetName(QStringLiteral("status"));
  Status->SetFieldType(FieldTypes::ftString);
  Status->DisplayLabel = QStringLiteral("status");
  Status->SetFilterName(QStringLiteral("FStatus"));
  Status->SetFilterValueKind(pfvkFilterUpValue);
  Status->IfEditorEmptyValue()->SetEmptyType(svetEmptyString);
  Status->IfEditorEmptyValue()->SetNull();
  Status->IfSQLEmptyValue()->SetNull();

  TFilterItem *F = S.Filters()->Add();
  F->SetName(QStringLiteral("FStatus"));
  F->SetFieldName(QStringLiteral("o.status"));
  F->SetDisplayLabel(QStringLiteral("Stan zamówienia"));
  F->SetKindFilter(kfParam);
  F->SetNestedOrAnd(oaOR);
  TFilterItem *N1 = F->NestedFilters()->Add();
  N1->SetFieldName(QStringLiteral("o.kwota"));
  N1->SetFlag(ffGreater);
  N1->SetValueDown(Variant(100));
  TFilterItem *N2 = F->NestedFilters()->Add();
  N2->SetFieldName(QStringLiteral("o.ilosc"));
  N2->SetValueDown(Variant(QStringLiteral("x'y")));

  TDimItem *Kwota = S.PivotCollection()->Add();
  Kwota->SetFieldName(QStringLiteral("kwota"));
  Kwota->SetDimGroup(jdgField);
  Kwota->SetDimention(false);
  Kwota->SetFieldType(FieldTypes::ftFloat);
  Kwota->SetDisplayLabel(QStringLiteral("Kwota"));
  Kwota->FilterItem()->SetValueDown(Variant(10));
  Kwota->FilterItem()->SetActive(true);
  Kwota->FmtCollection()->Add()->SetFrom(Variant(100.5));
  TFmtRangeItem *Red = Kwota->FmtCollection()->Add();
  Red->SetColor(clRed);
  Red->SetFrom(Variant(1000));
  TDimItem *Klient = S.PivotCollection()->Add();
  Klient->SetFieldName(QStringLiteral("klient"));
  Klient->SetDimGroup(jdgCol);

  TViewDimItem *Region = S.ViewDimCollection()->Add();
  Region->SetFieldName(QStringLiteral("id_regionu"));
  Region->SetDisplayName(QStringLiteral("Region"));
  Region->SetID_Field(QStringLiteral("id"));
  Region->SetParentID_Field(QStringLiteral("id_nadrzednego"));
  Region->SetName_Field(QStringLiteral("nazwa"));
  Region->SetInclude(true);
  Region->SetAttributeFields(QStringLiteral("kod; opis"));
  Region->SetSQLText(QStringLiteral("SELECT id, id_nadrzednego, nazwa, kod, opis\r\nFROM regiony"));
  TViewDimItem *Produkt = S.ViewDimCollection()->Add();
  Produkt->SetDisplayName(QStringLiteral("Produkt i kategoria"));
  Produkt->SetViewDimPane(dvpCol);
  Produkt->SetInclude(true);
  TViewDimItem *Part = Produkt->Composite()->Add();
  Part->SetFieldName(QStringLiteral("id_produktu"));
  Part->SetID_Field(QStringLiteral("id"));
  Part->SetName_Field(QStringLiteral("nazwa"));
  Part->SetSQLText(QStringLiteral("SELECT id, nazwa FROM produkty"));
  Produkt->Composite()->Add()->SetFieldName(QStringLiteral("kategoria"));
  TViewDimItem *Suma = S.ViewDimCollection()->Add();
  Suma->SetFieldName(QStringLiteral("kwota"));
  Suma->SetDisplayName(QStringLiteral("Kwota"));
  Suma->SetDisplayFormat(QStringLiteral("#,##0.00"));
  Suma->SetViewDimPane(dvpSum);
  Suma->SetInclude(true);

  TFieldDefsItem *Def = S.FieldDefsCollection()->Add();
  Def->SetFieldName(QStringLiteral("kwota"));
  Def->SetDataType(FieldTypes::ftFloat);
  Def->SetDisplayLabel(QStringLiteral("Kwota zł"));

  QByteArray Bytes;
  for (int I = 0; I < 40; ++I)
    Bytes.append(char(I * 7 + 1));
  S.ExternalData().WriteBuffer(Bytes.constData(), Bytes.size());
}
