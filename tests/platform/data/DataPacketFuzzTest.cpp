// Seeded mutation test of loading data packets: a packet of several field
// types with pending changes is cut, flipped, salted with repeated and
// missing elements, huge counts, rows of nothing and references to records
// that are not there. A load either succeeds (and what it holds saves and
// loads again to the same packet) or is refused and leaves the data set
// exactly as it was, open or closed; it never crashes or hangs. Run it under
// -DKELMO_SANITIZE=ON as well (tools/sanitize-tests).
//
// Files and streams are read by a scanner of the writer's own form, which hands
// anything else to the general reader: the same packets, damaged or not, and
// texts just outside that form, read from bytes give what the text gives.

#include "AllocationWatch.h"
#include "ClientDataSetTestSupport.h"
#include "MutateText.h"

#include "platform/rtl/Stream.h"

#include <gtest/gtest.h>
#include <random>

namespace {

QString SeedPacket() {
  TComponent Owner;
  TClientDataSet *D = MakeClientDataSet(
      &Owner, {{"ID", ftInteger}, {"NAME", ftString, 12}, {"W", ftWideString, 6}, {"D", ftDateTime}, {"M", ftMemo},
               {"B", ftVarBytes, 8}, {"V", ftVariant}, {"N", ftBCD, 2}, {"WM", ftWideMemo}});
  D->IndexDefs()->Add(QStringLiteral("BYNAME"), QStringLiteral("NAME;ID"), ixCaseInsensitive);
  for (int I = 1; I <= 4; ++I) {
    D->AppendRecord({I, Variant(QStringLiteral("rekord %1").arg(I)), Variant(u"żółw"),
                     Variant::FromDate(EncodeDateTime(2024, 2, 29, 12, I, 0, 5)), Variant(u"memo\r\n"),
                     Variant(u"ab"), I % 2 ? Variant(I) : VarArrayOf({Variant(u"x"), 2.5}), Variant(u"12.5"),
                     I % 2 ? Variant(u"Ωmega 😀\r\n") : Variant::Null()});
    if (I % 2 == 0) {
      D->Edit();
      SetWideUnits(D->FieldByName(QStringLiteral("WM")), QString(QChar(0xD800)));
      D->Post();
    }
  }
  D->MergeChangeLog();
  D->First();
  D->Edit();
  D->FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("zmiana"));
  D->Post();
  D->Last();
  D->Delete();
  D->AppendRecord({9, Variant(u"nowy")});
  return D->XMLData();
}

QString Mutate(const QString &T, std::mt19937 &Rng) {
  static const char *const Inserts[] = {
      "<ROW><V>7</V><N/><N/><N/><N/><N/><N/><N/><N/></ROW>\n",
      "<ROW State=\"Deleted\"><V>7</V><N/><N/><N/><N/><N/><N/><N/><N/></ROW>\n",
      "<B>PdgA</B>",
      "<B>PdgA3g==</B>",
      "<CHANGE Row=\"0\" Kind=\"Delete\"/>\n",
      "<CHANGE Row=\"1\" Kind=\"Insert\"/>\n",
      "<CHANGE Row=\"99999999999\" Kind=\"Delete\"/>\n",
      "<FIELD Name=\"X\" Type=\"ftString\" Size=\"4294967296\" Precision=\"0\" Required=\"False\" ReadOnly=\"False\"/>",
      "<INDEX Name=\"U\" Fields=\"ID\" Options=\"ixUnique\"/>",
      "<V T=\"8204\" L=\"2147483647\"><V T=\"3\">1</V></V>",
      "<V T=\"3\">99999999999999999999</V>",
      " Size=\"-1\"",
      " State=\"Modified\"",
      "<!DOCTYPE DATAPACKET [<!ENTITY e \"eeeeeeeeee\">]>",
      "&e;",
      "&#0;",
      "&#13;",
      "<![CDATA[x]]>",
      "<N/>",
      "</ROW>",
      "<V>",
      "\"",
      "-",
      "9",
  };
  if (Rng() % 3 == 0) {
    // Damage anywhere: mostly no XML any more, or no packet.
    const qsizetype RowStart = T.indexOf(QStringLiteral("    <ROW"));
    const QString Row = T.mid(RowStart, T.indexOf(u'\n', RowStart) - RowStart + 1);
    return MutateText(T, Rng, Inserts, Row, 400);
  }
  // Damage by whole lines (each field, index, record and change is one):
  // well-formed XML that is a packet, or one of the wrong shape or content.
  QStringList Lines = T.split(u'\n');
  // The lines of one field, index, record or change.
  auto Item = [&] {
    for (;;) {
      const qsizetype At = RandomBelow(Rng, Lines.size());
      if (Lines[At].endsWith(u"/>") || Lines[At].endsWith(u"</ROW>") || Lines[At].endsWith(u"</CHANGE>"))
        return At;
    }
  };
  for (uint32_t Count = 1 + RandomBelow(Rng, 2); Count > 0; --Count) {
    const qsizetype At = Item();
    switch (RandomBelow(Rng, 5)) {
    case 0: Lines.insert(At, Lines[Item()].repeated(1 + RandomBelow(Rng, 3))); break;
    case 1: Lines.removeAt(At); break;
    case 2: Lines.swapItemsAt(At, Item()); break;
    case 3: Lines.insert(At, QString::fromLatin1(Inserts[RandomBelow(Rng, std::size(Inserts))])); break;
    case 4: {
      // Another digit: another value, count or reference.
      QString &L = Lines[At];
      const qsizetype I = RandomBelow(Rng, L.size());
      if (L[I].isDigit())
        L[I] = QChar(u'0' + char16_t(RandomBelow(Rng, 10)));
      break;
    }
    }
  }
  return Lines.join(u'\n');
}

TEST(DataPacketFuzz, DamagedPacketsLoadWholeOrNotAtAll) {
  const QString Original = SeedPacket();
  const int Iterations = qEnvironmentVariableIntValue("KELMO_FUZZ_ITERATIONS") > 0
                             ? qEnvironmentVariableIntValue("KELMO_FUZZ_ITERATIONS")
                             : 1200;
  std::mt19937 Rng(0xda7a29u); // fixed: every run loads the same packets
  TAllocationWatch Watch;
  int Read = 0, Refused = 0;
  TComponent Owner;
  TClientDataSet *Target = MakeClientDataSet(&Owner, {{"KEPT", ftInteger}, {"TEXT", ftString, 5}});
  Target->AppendRecord({1, Variant(u"zost")});
  Target->AppendRecord({2, Variant(u"aje")});
  for (int I = 0; I < Iterations; ++I) {
    const QString Text = Mutate(Original, Rng);
    const bool Closed = I % 4 == 3;
    TClientDataSet Fresh;
    TClientDataSet *D = Closed ? &Fresh : Target;
    const QString Before = Closed ? QString() : D->XMLData();
    try {
      D->SetXMLData(Text);
      ++Read;
      ASSERT_TRUE(D->Active());
      const QString After = D->XMLData();
      TClientDataSet Again;
      Again.SetXMLData(After);
      ASSERT_EQ(Again.XMLData(), After) << "iteration " << I;
      if (!Closed) // the next damage starts from the standard target again
        D->SetXMLData(Before);
    } catch (const EDatabaseError &) {
      ++Refused;
      ASSERT_EQ(D->Active(), !Closed) << "iteration " << I;
      if (!Closed)
        ASSERT_EQ(D->XMLData(), Before) << "iteration " << I << "\n" << Text.toStdString();
      else
        ASSERT_EQ(D->FieldDefs().Count(), 0) << "iteration " << I;
    }
  }
  // Both outcomes occur, so the test reads damage and reads through it.
  EXPECT_GT(Read, Iterations / 20);
  EXPECT_GT(Refused, Iterations / 20);
  if (Watch.Active()) {
    EXPECT_LT(Watch.Largest(), size_t(64) << 20);
  }
}

// What loading gives: the packet read back, or the error.
template <class F> QString Outcome(F &&Load) {
  TClientDataSet D;
  try {
    Load(D);
    return QStringLiteral("read: ") + D.XMLData();
  } catch (const EDatabaseError &E) {
    return QStringLiteral("refused: ") + E.Message();
  }
}

void ExpectBytesReadAsText(const QString &Text, const std::string &Trace) {
  const QString FromText = Outcome([&](TClientDataSet &D) { D.SetXMLData(Text); });
  const QString FromBytes = Outcome([&](TClientDataSet &D) {
    const QByteArray Bytes = Text.toUtf8();
    TMemoryStream M;
    M.WriteBuffer(Bytes.constData(), Bytes.size());
    M.SetPosition(0);
    D.LoadFromStream(M);
  });
  ASSERT_EQ(FromBytes, FromText) << Trace << "\n" << Text.toStdString();
}

TEST(DataPacketFuzz, BytesReadAsTheTextReads) {
  const QString Original = SeedPacket();
  ExpectBytesReadAsText(Original, "the seed");
  // Just outside the writer's form, or just inside it.
  const struct {
    const char *From, *To;
  } Edits[] = {
      {"<V>rekord 1</V>", "<V>rekord&#32;1</V>"},
      {"<V>rekord 1</V>", "<V>rekord&#x20;1</V>"},
      {"<V>rekord 1</V>", "<V>rekord &apos;1&apos;</V>"},
      {"<V>rekord 1</V>", "<V>rekord ]]&gt; 1</V>"},
      {"<V>rekord 1</V>", "<V>rekord ]]> 1</V>"},
      {"<V>rekord 1</V>", "<V>rekord > 1</V>"},
      {"<V>rekord 1</V>", "<V>rekord\r\n1</V>"},
      {"<V>rekord 1</V>", "<V>rekord\t1</V>"},
      {"<V>rekord 1</V>", "<V>rekord <!-- c --> 1</V>"},
      {"<V>rekord 1</V>", "<V><![CDATA[rekord 1]]></V>"},
      {"<V>rekord 1</V>", "<V>rekord &#xD800; 1</V>"},
      {"<V>rekord 1</V>", "<V>rekord &#1114112; 1</V>"},
      {"<V>rekord 1</V>", "<V>rekord &unknown; 1</V>"},
      {"<V>rekord 1</V>", "<V>rekord &amp 1</V>"},
      {"<V>rekord 1</V>", "<V>rekord 1</V >"},
      {"<V>rekord 1</V>", "<V >rekord 1</V>"},
      {"<V>rekord 1</V>", "<V>rekord 1</v>"},
      {"<V>rekord 1</V>", "<x:V>rekord 1</x:V>"},
      {"Name=\"ID\"", "Name='ID'"},
      {"Name=\"ID\"", "Name = \"ID\""},
      {"Name=\"M\"", "Name=\"M\tM\""},
      {"Name=\"M\"", "Name=\"M\nM\""},
      {"Name=\"M\"", "Name=\"M&#9;M\""},
      {"Name=\"M\"", "Name=\"M&quot;&amp;&lt;&gt;M\""},
      {"Name=\"ID\"", "Name=\"I<D\""},
      {"Name=\"ID\"", "Name=\"ID\" Name=\"ID\""},
      {"Name=\"ID\"", "Name=\"ID\"Size=\"0\""},
      {"Name=\"ID\"", "xmlns=\"urn:x\" Name=\"ID\""},
      {"Name=\"ID\"", "xml:lang=\"pl\" Name=\"ID\""},
      {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>", ""},
      {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>", "<?xml version='1.0' encoding='UTF-8'?>"},
      {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><?pi x?>"},
      {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>", "<?xml version=\"1.0\" encoding=\"UTF-8\"?> x"},
      {"</DATAPACKET>", "</DATAPACKET>\n\n"},
      {"</DATAPACKET>", "</DATAPACKET><DATAPACKET/>"},
      {"</DATAPACKET>", "</DATAPACKET>x"},
      {"</DATAPACKET>", ""},
  };
  for (const auto &E : Edits) {
    QString Text = Original;
    const QString From = QString::fromUtf8(E.From);
    ASSERT_TRUE(Text.contains(From)) << E.From;
    Text.replace(Text.indexOf(From), From.size(), QString::fromUtf8(E.To));
    ExpectBytesReadAsText(Text, E.To);
  }
  // Polish letters and a character outside the basic plane, raw.
  QString Wide = Original;
  Wide.replace(QStringLiteral("<V>rekord 1</V>"), QStringLiteral("<V>żółć</V>"));
  ExpectBytesReadAsText(Wide, "raw letters");
  Wide.replace(QStringLiteral("<V>ab</V>"), QStringLiteral("<V>\U0001F600</V>"));
  ExpectBytesReadAsText(Wide, "a character outside the basic plane");
  std::mt19937 Rng(0x5ca22e2u);
  for (int I = 0; I < 300; ++I)
    ExpectBytesReadAsText(Mutate(Original, Rng), "mutation " + std::to_string(I));
}

} // namespace
