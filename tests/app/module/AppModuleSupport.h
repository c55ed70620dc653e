/*
 * Builds the data packets that the module tests feed to TDAppModule and provides the fixture that
 * makes a new module for each test. Tests describe cores and image rows as plain structs;
 * CoresPacket and ImagesPacket put these into column order, and PacketOf turns them into XML
 * through a temporary TClientDataSet. Picture bytes travel inside Variants as Latin-1 strings, one
 * character per byte.
 */
#pragma once
// A fresh application module per test, with cores and pictures made in code.

#include "app/JAppModule.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Fields.h"
#include "platform/gui/GuiTestSupport.h"

#include <QBuffer>
#include <QtEndian>
#include <memory>

namespace AppModuleTest {

// Defaults let a test give just the leading fields: {"5", "Piąty", "", "BMP"} leaves Disabled at 0
// and RightsKind at -1. The field order is part of the contract, as tests fill it by position.
struct TCore {
  QString Id = {};
  QString Caption = {};
  QString Hint = {};
  QString ImageKey = {};
  int Disabled = 0;
  int UnVisible = 0;
  int RightsKind = -1;
  int DefaultLevel = 0;
  int Level = 0;
};

// A packet of named columns and rows of values (Null for an invalid Variant).
struct TColumn {
  const char *Name;
  TFieldType Type;
  int Size;
};

// Values match columns by position. A row may be shorter than Columns, leaving its last fields
// unset, but must not be longer.
inline QString PacketOf(const std::vector<TColumn> &Columns, const std::vector<std::vector<Variant>> &Rows) {
  TClientDataSet Data;
  for (const TColumn &C : Columns)
    Data.FieldDefs().Add(QString::fromLatin1(C.Name), C.Type, C.Size);
  Data.CreateDataSet();
  for (const auto &Row : Rows) {
    Data.Append();
    for (size_t I = 0; I < Row.size(); ++I) {
      TField *Field = Data.Fields().Fields(int(I));
      // A graphic column takes the string back as raw bytes, so byte 0x89 travels as character
      // U+0089 and returns unchanged. Other columns, memos included, are set as ordinary values.
      if (auto *Blob = qobject_cast<TBlobField *>(Field); Blob && Columns[I].Type == ftGraphic)
        Blob->SetAsBytes(VarToStr(Row[I]).toLatin1());
      else if (!VarIsEmpty(Row[I]))
        Field->SetAsVariant(Row[I]);
    }
    Data.Post();
  }
  return Data.XMLData();
}

inline QString CoresPacket(const std::vector<TCore> &Cores) {
  std::vector<std::vector<Variant>> Rows;
  for (const TCore &C : Cores)
    Rows.push_back({C.Id, C.Caption, C.Hint, C.ImageKey, C.Disabled, C.UnVisible, C.RightsKind, C.DefaultLevel,
                    C.Level});
  return PacketOf({{"Core_Id", ftString, 50},
                   {"Caption", ftString, 250},
                   {"Hint", ftString, 250},
                   {"Img_Id", ftString, 50},
                   {"Disabled", ftInteger, 0},
                   {"UnVisible", ftInteger, 0},
                   {"upr_rodzaj", ftInteger, 0},
                   {"Default_Upr_Poziom", ftInteger, 0},
                   {"Poziom", ftInteger, 0}},
                  Rows);
}

// A one-picture icon of a PNG filled with Color.
inline QByteArray IconBytes(int Size, QColor Color) {
  QImage Image(Size, Size, QImage::Format_ARGB32);
  Image.fill(Color);
  QByteArray Png;
  QBuffer Buffer(&Png);
  Buffer.open(QIODevice::WriteOnly);
  Image.save(&Buffer, "PNG");
  // The 22 bytes are the 6-byte icon header and one 16-byte entry. Type 1 (icon) goes at 2, the
  // picture count at 4, width and height at 6 and 7, the PNG's length at 14 and its offset, 22, at
  // 18. Width and height have one byte each, so Size must stay below 256.
  QByteArray Icon(22, '\0');
  qToLittleEndian<uint16_t>(1, Icon.data() + 2);
  qToLittleEndian<uint16_t>(1, Icon.data() + 4);
  Icon[6] = char(Size);
  Icon[7] = char(Size);
  qToLittleEndian<uint32_t>(uint32_t(Png.size()), Icon.data() + 14);
  qToLittleEndian<uint32_t>(22, Icon.data() + 18);
  return Icon + Png;
}

// An image table row: group, key and the four pictures' bytes (empty: none).
struct TImageRow {
  QString Group;
  QString Key;
  QByteArray Pictures[4];
};

inline QString ImagesPacket(const std::vector<TImageRow> &Images) {
  std::vector<std::vector<Variant>> Rows;
  for (const TImageRow &R : Images) {
    // The packet puts the key before the group, the reverse of TImageRow.
    std::vector<Variant> Row{R.Key, QStringLiteral("opis ") + R.Key, R.Group};
    for (const QByteArray &P : R.Pictures)
      Row.push_back(P.isEmpty() ? Variant() : Variant(QString::fromLatin1(P)));
    // The four index columns start at -1, meaning no picture.
    for (int I = 0; I < 4; ++I)
      Row.push_back(-1);
    Rows.push_back(Row);
  }
  return PacketOf({{"Id", ftString, 38},
                   {"Description", ftString, 100},
                   {"Grupa", ftString, 20},
                   {"Img16", ftGraphic, 0},
                   {"Img24", ftGraphic, 0},
                   {"Img32", ftGraphic, 0},
                   {"Img48", ftGraphic, 0},
                   {"IL_Idx16", ftInteger, 0},
                   {"IL_Idx24", ftInteger, 0},
                   {"IL_Idx32", ftInteger, 0},
                   {"IL_Idx48", ftInteger, 0}},
                  Rows);
}

// Module is null until SetUp has run, so a derived SetUp must call this one before using Module or
// SetCores.
class Fixture : public GuiTest::Fixture {
protected:
  void SetUp() override {
    GuiTest::Fixture::SetUp();
    Module = std::make_unique<TDAppModule>();
  }
  void SetCores(const std::vector<TCore> &Cores) { Module->SetCoresData(CoresPacket(Cores)); }

  std::unique_ptr<TDAppModule> Module;
};

} // namespace AppModuleTest
