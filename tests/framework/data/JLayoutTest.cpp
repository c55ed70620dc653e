// Layouts: the written lines against hand-written ones, a table of applied
// lines, the upgrade of older lines, TLayout through the profile interface and
// its start-up entry, and TPersistLayout's initial state.

#include "LayoutTestSupport.h"
#include "MemoryProfile.h"

#include "framework/core/JStartup.h"
#include "framework/data/JDBPersist.h"
#include "framework/data/JDBUtils.h"
#include "framework/data/JLayout.h"
#include "framework/data/JSqlWork.h"
#include "platform/rtl/Scope.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// A field that is neither numeric nor a date gives "-", which keeps "has no format property" apart
// from the empty string of a numeric or date field whose format is not set.
QString FormatOf(const TField *F) {
  if (const auto *N = qobject_cast<const TNumericField *>(F))
    return N->DisplayFormat();
  if (const auto *T = qobject_cast<const TDateTimeField *>(F))
    return T->DisplayFormat();
  return u"-"_qs;
}

// What a layout sets on a field, read from the field's own properties.
QStringList StateOf(const TField *F) {
  // The order matters: the State lists in the table below follow it, and the format is replaced by
  // its index, 1. The field's position is not included, so tests check that through
  // LayoutFieldOrder.
  return {F->DisplayLabel(),
          FormatOf(F),
          QString::number(F->DisplayWidth()),
          F->ReadOnly() ? u"ro"_qs : u"rw"_qs,
          F->Visible() ? u"shown"_qs : u"hidden"_qs,
          QString::number(int(F->Alignment())),
          QString::number(F->Tag())};
}

TEST(LayoutText, WritesOneLinePerFieldInFieldOrder) {
  auto D = LayoutOrders();
  TField *Name = D->FieldByName(u"NAME"_qs);
  Name->SetDisplayLabel(u"Klient | nazwa\\ziemia\nb"_qs);
  Name->SetReadOnly(true);
  Name->SetTag(3);
  auto *Created = static_cast<TDateTimeField *>(D->FieldByName(u"CREATED"_qs));
  Created->SetDisplayLabel(u"_"_qs);
  Created->SetDisplayFormat(u"yyyy-mm-dd"_qs); // only numeric formats are written
  Created->SetDisplayWidth(12);
  Created->SetVisible(false);
  Created->SetAlignment(taCenter);
  auto *Amount = static_cast<TNumericField *>(D->FieldByName(u"AMOUNT"_qs));
  Amount->SetDisplayLabel(u"Kwota"_qs);
  Amount->SetDisplayFormat(u"#,##0.00;-#,##0.00"_qs);
  Amount->SetDisplayWidth(14);
  Amount->SetTag(-5);
  // AMOUNT moves from last to second, giving ID, AMOUNT, NAME, CREATED. The lines below must
  // follow that order and number it 0 to 3.
  Amount->SetIndex(1);

  // After the equals sign come name, position, label, format, width, read-only, visible, alignment
  // and tag. A lone underscore stands for an empty part, so the label "_" of CREATED is written as
  // "\_" to stay distinct. In the label of NAME the bar, the backslash and the line break are
  // escaped, which keeps the label one part on one line.
  EXPECT_EQ(GetLayoutText(D.get()), u"ID=ID|0|ID|_|11|0|1|1|0\r\n"
                                    "AMOUNT=AMOUNT|1|Kwota|#,##0.00;-#,##0.00|14|0|1|1|-5\r\n"
                                    "NAME=NAME|2|Klient \\| nazwa\\\\ziemia\\nb|_|20|1|1|0|3\r\n"
                                    "CREATED=CREATED|3|\\_|_|12|0|0|2|0\r\n"_qs);
  EXPECT_EQ(GetLayoutText(nullptr), QString());

  // Applied to a fresh open data set, the text gives the same fields back,
  // each still reading its own value.
  auto Fresh = LayoutOrders();
  // The data set is opened and given a record before the layout is applied, because moving fields
  // must not detach them from their values. Afterwards index 1 has to be AMOUNT with 2.5 and index
  // 2 NAME with its text.
  Fresh->CreateDataSet();
  Fresh->Append();
  Fresh->FieldByName(u"ID"_qs)->SetAsInteger(7);
  Fresh->FieldByName(u"NAME"_qs)->SetAsString(u"Żak"_qs);
  Fresh->FieldByName(u"AMOUNT"_qs)->SetAsFloat(2.5);
  Fresh->Post();
  ApplyLayoutText(Fresh.get(), GetLayoutText(D.get()));
  EXPECT_EQ(Fresh->Fields()[1]->AsFloat(), 2.5);
  EXPECT_EQ(Fresh->Fields()[2]->AsString(), u"Żak"_qs);
  EXPECT_EQ(Fresh->Fields()[0]->AsInteger(), 7);
  EXPECT_EQ(LayoutFieldOrder(Fresh.get()), u"ID,AMOUNT,NAME,CREATED"_qs);
  for (const char *Field : {"ID", "NAME", "CREATED", "AMOUNT"}) {
    SCOPED_TRACE(Field);
    const QString FieldName = QString::fromLatin1(Field);
    // D is the set the text was written from, so its properties are the expected ones.
    const QStringList Want = StateOf(D->FieldByName(FieldName));
    QStringList Got = StateOf(Fresh->FieldByName(FieldName));
    if (FieldName == u"CREATED"_qs)
      Got[1] = Want[1]; // a date format is not written
    EXPECT_EQ(Got, Want);
  }
}

TEST(LayoutText, NamesWithBarsAndLineBreaksStayOnTheirLine) {
  // The same three fields are built twice, once to write and once to apply. The third name
  // contains a line break followed by "A=1|9|Wstawiona"; written without escaping, that would read
  // back as a line for field A with the label "Wstawiona".
  const auto Make = [] {
    auto D = std::make_unique<TClientDataSet>();
    D->FieldDefs().Add(u"A"_qs, ftInteger);
    D->FieldDefs().Add(u"suma|netto\nb"_qs, ftFloat);
    D->FieldDefs().Add(u"B\r\nA=1|9|Wstawiona"_qs, ftInteger);
    CreateFieldsFromDefs(D.get(), false);
    return D;
  };
  auto D = Make();
  D->Fields()[1]->SetDisplayLabel(u"Suma"_qs);
  // The third field goes to the front, so the order becomes that field, A, then the one labelled
  // "Suma". This is why A is looked up at index 1 and "Suma" at index 2 further down.
  D->Fields()[2]->SetIndex(0);
  const QString Text = GetLayoutText(D.get());
  // Three fields must give exactly three line ends; the break inside the third name would add a
  // fourth if it were written as it stands.
  EXPECT_EQ(Text.count(u"\r\n"_qs), 3) << Text.toStdString();
  auto Fresh = Make();
  ApplyLayoutText(Fresh.get(), Text);
  EXPECT_EQ(GetLayoutText(Fresh.get()), Text);
  EXPECT_EQ(Fresh->Fields()[1]->DisplayLabel(), u"A"_qs) << "no line of another field reached A";
  EXPECT_EQ(Fresh->Fields()[2]->DisplayLabel(), u"Suma"_qs);
}

TEST(LayoutText, AppliesEachPartOfALine) {
  // This set never has a layout applied, so it supplies the expected state of fields the text does
  // not mention.
  auto Defaults = LayoutOrders();
  // Each case applies Text to a new data set, then compares the whole field order with Order and
  // one field with State. For example, "ID=|ID||0|||Nr||_|5|1|1|0|9||" splits into ID, 0, Nr, _,
  // 5, 1, 1, 0, 9: width 5, read-only, visible, alignment 0, tag 9. A width of 99999999999 does
  // not fit an integer, so 11 stays, yet the parts after it still apply. A lone line asking for
  // position 0 for CREATED moves nothing, while lines for all four fields bring AMOUNT to the
  // front.
  const struct {
    const char *Name;
    const char16_t *Text;
    const char16_t *Order;
    const char *Field;
    QStringList State; // label, format, width, read-only, visible, alignment, tag
  } Cases[] = {
      {"every part", u"ID=ID|0|Nr|_|5|1|0|2|42", u"ID,NAME,CREATED,AMOUNT", "ID",
       {u"Nr"_qs, u""_qs, u"5"_qs, u"ro"_qs, u"hidden"_qs, u"2"_qs, u"42"_qs}},
      {"a consistent layout moves a field to the front",
       u"AMOUNT=AMOUNT|0\r\nID=ID|1\r\nNAME=NAME|2\r\nCREATED=CREATED|3", u"AMOUNT,ID,NAME,CREATED", "AMOUNT",
       {u"AMOUNT"_qs, u""_qs, u"10"_qs, u"rw"_qs, u"shown"_qs, u"1"_qs, u"0"_qs}},
      {"the first field claiming a position takes it", u"CREATED=CREATED|0", u"ID,NAME,CREATED,AMOUNT", "CREATED",
       {u"CREATED"_qs, u""_qs, u"18"_qs, u"rw"_qs, u"shown"_qs, u"0"_qs, u"0"_qs}},
      {"positions beyond the fields move nothing", u"ID=ID|9\nNAME=NAME|-1", u"ID,NAME,CREATED,AMOUNT", "ID",
       {u"ID"_qs, u""_qs, u"11"_qs, u"rw"_qs, u"shown"_qs, u"1"_qs, u"0"_qs}},
      {"an empty label becomes one blank", u"NAME=NAME|1|_", u"ID,NAME,CREATED,AMOUNT", "NAME",
       {u" "_qs, u"-"_qs, u"20"_qs, u"rw"_qs, u"shown"_qs, u"0"_qs, u"0"_qs}},
      {"a format on a numeric field", u"AMOUNT=AMOUNT|3|Kwota|0.00 zł|12", u"ID,NAME,CREATED,AMOUNT", "AMOUNT",
       {u"Kwota"_qs, u"0.00 zł"_qs, u"12"_qs, u"rw"_qs, u"shown"_qs, u"1"_qs, u"0"_qs}},
      {"a format on a date field", u"CREATED=CREATED|2|Data|dd.mm.yyyy", u"ID,NAME,CREATED,AMOUNT", "CREATED",
       {u"Data"_qs, u"dd.mm.yyyy"_qs, u"18"_qs, u"rw"_qs, u"shown"_qs, u"0"_qs, u"0"_qs}},
      {"no format on a text field", u"NAME=NAME|1|N|0.00|7", u"ID,NAME,CREATED,AMOUNT", "NAME",
       {u"N"_qs, u"-"_qs, u"7"_qs, u"rw"_qs, u"shown"_qs, u"0"_qs, u"0"_qs}},
      {"an empty format clears it", u"AMOUNT=AMOUNT|3|A|_", u"ID,NAME,CREATED,AMOUNT", "AMOUNT",
       {u"A"_qs, u""_qs, u"10"_qs, u"rw"_qs, u"shown"_qs, u"1"_qs, u"0"_qs}},
      {"parts that are no number change nothing", u"ID=ID|x|Nr|_|w|y|z|q|t", u"ID,NAME,CREATED,AMOUNT", "ID",
       {u"Nr"_qs, u""_qs, u"11"_qs, u"rw"_qs, u"shown"_qs, u"1"_qs, u"0"_qs}},
      {"a number beyond an integer is no number", u"ID=ID|0|Nr|_|99999999999|1|1|1|1", u"ID,NAME,CREATED,AMOUNT",
       "ID", {u"Nr"_qs, u""_qs, u"11"_qs, u"ro"_qs, u"shown"_qs, u"1"_qs, u"1"_qs}},
      {"an alignment beyond centre changes nothing", u"ID=ID|0|Nr|_|5|0|1|7|0", u"ID,NAME,CREATED,AMOUNT", "ID",
       {u"Nr"_qs, u""_qs, u"5"_qs, u"rw"_qs, u"shown"_qs, u"1"_qs, u"0"_qs}},
      {"runs of bars are one separator", u"ID=|ID||0|||Nr||_|5|1|1|0|9||", u"ID,NAME,CREATED,AMOUNT", "ID",
       {u"Nr"_qs, u""_qs, u"5"_qs, u"ro"_qs, u"shown"_qs, u"0"_qs, u"9"_qs}},
      {"a short line leaves the rest", u"NAME=NAME|1|Imię", u"ID,NAME,CREATED,AMOUNT", "NAME",
       {u"Imię"_qs, u"-"_qs, u"20"_qs, u"rw"_qs, u"shown"_qs, u"0"_qs, u"0"_qs}},
      {"escaped label", u"NAME=NAME|1|A\\|B\\\\C\\nD\\rE\\_|_|20|0|1|0|0", u"ID,NAME,CREATED,AMOUNT", "NAME",
       {u"A|B\\C\nD\rE_"_qs, u"-"_qs, u"20"_qs, u"rw"_qs, u"shown"_qs, u"0"_qs, u"0"_qs}},
      {"an older label keeps its backslashes", u"NAME=NAME|1|C:\\temp\\", u"ID,NAME,CREATED,AMOUNT", "NAME",
       {u"C:\\temp\\"_qs, u"-"_qs, u"20"_qs, u"rw"_qs, u"shown"_qs, u"0"_qs, u"0"_qs}},
      {"missing fields are passed over", u"GHOST=GHOST|0|Duch\r\nNAME=NAME|1|N", u"ID,NAME,CREATED,AMOUNT", "NAME",
       {u"N"_qs, u"-"_qs, u"20"_qs, u"rw"_qs, u"shown"_qs, u"0"_qs, u"0"_qs}},
      {"names are found without regard to case", u"amount=AMOUNT|3|Suma", u"ID,NAME,CREATED,AMOUNT", "AMOUNT",
       {u"Suma"_qs, u""_qs, u"10"_qs, u"rw"_qs, u"shown"_qs, u"1"_qs, u"0"_qs}},
      {"an empty value is no line", u"NAME=", u"ID,NAME,CREATED,AMOUNT", "NAME",
       {u"NAME"_qs, u"-"_qs, u"20"_qs, u"rw"_qs, u"shown"_qs, u"0"_qs, u"0"_qs}},
      {"an older line", u"AMOUNT=AMOUNT;3;Kwota;###,##0.00;-###,##0.00;\"\";15;1;1;1;4", u"ID,NAME,CREATED,AMOUNT",
       "AMOUNT", {u"Kwota"_qs, u"###,##0.00;-###,##0.00;\"\""_qs, u"15"_qs, u"ro"_qs, u"shown"_qs, u"1"_qs, u"4"_qs}},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Name);
    auto D = LayoutOrders();
    // Controls are disabled beforehand to check that applying a layout does not enable them on
    // behalf of the caller.
    D->DisableControls();
    ApplyLayoutText(D.get(), QString::fromUtf16(C.Text));
    EXPECT_TRUE(D->ControlsDisabled()) << "controls disabled before stay disabled";
    // One call must be enough here, so ApplyLayoutText has to undo whatever disabling it does
    // itself.
    D->EnableControls();
    EXPECT_FALSE(D->ControlsDisabled());
    EXPECT_EQ(LayoutFieldOrder(D.get()), QString::fromUtf16(C.Order));
    for (int I = 0; I < D->FieldCount(); ++I) {
      const TField *F = D->Fields()[I];
      SCOPED_TRACE(F->FieldName().toStdString());
      // The field under test must match State exactly. Other fields are held to the defaults only
      // if their name occurs nowhere in the text, in either case; one that is merely mentioned,
      // such as ID in the case that moves AMOUNT, has just its position checked.
      if (F->FieldName() == QLatin1String(C.Field)) {
        EXPECT_EQ(StateOf(F), C.State);
      } else if (!QString::fromUtf16(C.Text).contains(F->FieldName(), Qt::CaseInsensitive)) {
        EXPECT_EQ(StateOf(F), StateOf(Defaults->FieldByName(F->FieldName()))) << "a field without a line";
      }
    }
  }
  // Without a data set the call must return quietly.
  ApplyLayoutText(nullptr, u"ID=ID|0"_qs);
}

TEST(LayoutText, UpgradesOlderLines) {
  // A line changes only if it has a quoted section and fewer than seven bars before its last
  // character. In the KWOTA line the semicolons between parts become bars, but those from the
  // first ### to the closing quotes belong to the format and stay. Without ### nothing marks where
  // the format begins, so 0.00 and "zł" end up as separate parts. The two N lines sit on either
  // side of the limit: six bars are upgraded, seven are left alone.
  const struct {
    const char *Name;
    const char16_t *Line;
    const char16_t *Upgraded;
  } Cases[] = {
      {"current form", u"A=A|0|L;x|_|10|0|1|0|0", u"A=A|0|L;x|_|10|0|1|0|0"},
      {"format sections kept", u"KWOTA=KWOTA;3;Kwota;###,##0.00;-###,##0.00;\"\";10;0;1;1;0",
       u"KWOTA=KWOTA|3|Kwota|###,##0.00;-###,##0.00;\"\"|10|0|1|1|0"},
      {"quoted section ends the line", u"K=K;3;L;###0;-###0;\"\"", u"K=K|3|L|###0;-###0;\"\""},
      {"no quoted section: unchanged", u"A=A;0;L;_;10;0;1;0;0", u"A=A;0;L;_;10;0;1;0;0"},
      {"no ### : every ; a separator", u"X=X;1;L;0.00;\"zł\";5", u"X=X|1|L|0.00|\"zł\"|5"},
      {"six bars before the last character", u"N=N|1|L|0;\"x\"|5|0|1|", u"N=N|1|L|0|\"x\"|5|0|1|"},
      {"seven bars before the last character", u"N=N|1|L|0;\"x\"|5|0|1|1|", u"N=N|1|L|0;\"x\"|5|0|1|1|"},
      {"empty", u"", u""},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Name);
    EXPECT_EQ(UpgradeLayoutLine(QString::fromUtf16(C.Line)), QString::fromUtf16(C.Upgraded));
  }
}


TEST(Layout, MadeByTheStartUpEntryAndStoredThroughTheProfile) {
  // The order of installation is what the check on the entry names expects: JSqlWork is followed
  // by JLayout.
  InstallDataAccessStartupUnits();
  InstallSqlWorkStartupUnit();
  InstallLayoutStartupUnit();
  // The start-up units are shared by the whole process, so they are cleared even when an ASSERT
  // leaves the test early. On a full run this comes after the explicit FinalizeUnits at the end,
  // which makes finalizing twice part of the normal path.
  TScopeExit Clear([] {
    FinalizeUnits();
    ClearStartupSlot(u"DataAccess"_qs);
  });
  QStringList Names;
  for (const TStartupUnit &Unit : StartupUnits())
    if (Unit.Name == QLatin1String("DataAccess"))
      for (const TStartupEntry &E : Unit.Entries)
        Names << E.Name;
  ASSERT_GE(Names.size(), 2);
  // Only the last two names are compared, as other entries may already stand in the DataAccess
  // slot before them.
  EXPECT_EQ(Names.mid(Names.size() - 2), QStringList({u"JSqlWork"_qs, u"JLayout"_qs}));
  InitializeUnits();
  // CreateLayout is a callable that can be empty. It must be set once the units are initialized,
  // and the end of the test checks that finalizing empties it again.
  ASSERT_TRUE(CreateLayout);

  auto D = LayoutOrders();
  std::shared_ptr<ILayout> Layout = CreateLayout(D.get());
  // Besides checking the class the factory makes, this guards the static_cast to TLayout further
  // down.
  ASSERT_TRUE(dynamic_cast<TLayout *>(Layout.get()));
  EXPECT_TRUE(Layout->GetLayoutFlag());
  Layout->SetLayoutFlag(false);
  EXPECT_FALSE(Layout->GetLayoutFlag());
  std::shared_ptr<IProfileStored> Stored;
  // Stored and Layout are two interfaces to the same layout, so what is done through one is
  // visible through the other.
  ASSERT_TRUE(Supports<IProfileStored>(Layout, Stored));

  // Reading the stored text reads the data set first.
  D->FieldByName(u"NAME"_qs)->SetDisplayLabel(u"Nazwa"_qs);
  // The label was changed after the layout was made, so the text matches only if the data set is
  // read at this call. That reading also replaces the kept text, which GetLayoutText returns next.
  const QString Written = Stored->GetStoredText();
  EXPECT_EQ(Written, GetLayoutText(D.get()));
  QString Kept;
  Layout->GetLayoutText(Kept);
  EXPECT_EQ(Kept, Written);

  // An empty profile takes the layout and is saved.
  TMemoryProfile Profile;
  Stored->ExchangeWithStore(&Profile);
  EXPECT_EQ(Profile.Text, Written);
  EXPECT_EQ(Profile.Saves, 1);

  // A filled profile is applied to the data set.
  Profile.Text = u"AMOUNT=AMOUNT|0|Suma\r\nID=ID|1\r\nNAME=NAME|2\r\nCREATED=CREATED|3\r\n"_qs;
  Stored->ExchangeWithStore(&Profile);
  EXPECT_EQ(LayoutFieldOrder(D.get()), u"AMOUNT,ID,NAME,CREATED"_qs);
  EXPECT_EQ(D->FieldByName(u"AMOUNT"_qs)->DisplayLabel(), u"Suma"_qs);
  Layout->GetLayoutText(Kept);
  // The kept text is the profile's own, short lines included. Had it been read again from the data
  // set, each line would carry all nine parts.
  EXPECT_EQ(Kept, Profile.Text);
  // Naming the base class in the call bypasses any override, so this reads the text as kept,
  // without reading the data set first.
  EXPECT_EQ(static_cast<TLayout *>(Layout.get())->ProfileStored()->TProfileStored::GetStoredText(), Profile.Text);

  // Saving reads the data set again, so Pending receives the full lines and not the short ones
  // that were applied.
  Stored->SaveToStore(&Profile);
  EXPECT_EQ(Profile.Pending, GetLayoutText(D.get()));
  Stored->SetStored_Name(u"Zamówienia"_qs);
  Stored->SetStored_Type(2200);
  EXPECT_EQ(Stored->GetStored_Name(), u"Zamówienia"_qs);
  EXPECT_EQ(Stored->GetStored_Type(), 2200);
  EXPECT_EQ(Stored->GetStored_Version(), u"6.0"_qs);

  // A data set freed under the layout reads as none.
  D.reset();
  EXPECT_EQ(Stored->GetStoredText(), Profile.Pending) << "the kept text, not read again";
  // The data set is gone, so this must do nothing, and the kept text must survive it for the next
  // data set.
  Layout->ApplyToDataSet();
  auto Other = LayoutOrders();
  Layout->SetDataSet(Other.get());
  Layout->ApplyToDataSet();
  // Other was created in the default order; it takes AMOUNT first from the text kept since the
  // earlier data set.
  EXPECT_EQ(LayoutFieldOrder(Other.get()), u"AMOUNT,ID,NAME,CREATED"_qs);

  // Without a data set nothing is read or applied.
  TLayout Unbound;
  // The text is set by hand so that a read without a data set would show: it must stay as it is
  // and not turn empty.
  Unbound.SetLayoutText(u"ID=ID|3"_qs);
  Unbound.ReadFromDataSet();
  Unbound.ApplyToDataSet();
  EXPECT_EQ(Unbound.GetStoredText(), u"ID=ID|3"_qs);

  // Finalizing is called here, ahead of the scope exit, so that the emptied CreateLayout can still
  // be checked.
  FinalizeUnits();
  EXPECT_FALSE(CreateLayout);
}

TEST(PersistLayout, KeepsItsFirstStateAndHasNoLayoutText) {
  auto D = LayoutOrders();
  TPersistLayout Persist;
  Persist.SetName(u"GridLayout"_qs);
  // The calls that follow go through the ILayout interface, as for a TLayout, although this class
  // keeps field properties in a collection and no layout text.
  ILayout &Layout = Persist;
  EXPECT_FALSE(Layout.GetLayoutFlag());
  EXPECT_TRUE(Persist.KeepInitialState);
  // Made before it had a name or a data set: an empty container.
  const QStringList Initial = Persist.InitialText.split(QRegularExpression(u"\\r?\\n"_qs), Qt::SkipEmptyParts);
  // Only the first five lines are compared, which leaves whatever follows them open. The split
  // accepts line ends with or without a carriage return.
  EXPECT_EQ(Initial.mid(0, 5), QStringList({u"object TPersistLayout"_qs, u"  Stored_Type = 201"_qs,
                                            u"  Descryption = 'Description'"_qs, u"  Fields = <>"_qs,
                                            u"  AggFields = <>"_qs}));

  Layout.SetLayoutText(u"ID=ID|3"_qs);
  // The string starts as "x" to show that GetLayoutText overwrites it with an empty one; an
  // untouched string would fail the check.
  QString Text = u"x"_qs;
  Layout.GetLayoutText(Text);
  EXPECT_EQ(Text, QString());

  Layout.SetDataSet(D.get());
  EXPECT_EQ(Persist.DataSet(), D.get());
  // Reading stores the properties of the four fields in Fields. The label and position of NAME are
  // changed only afterwards, so applying has to bring back the label "NAME" and move the field
  // from index 0 to 1.
  Layout.ReadFromDataSet();
  EXPECT_EQ(Persist.Fields()->Count(), 4);
  TField *Name = D->FieldByName(u"NAME"_qs);
  Name->SetDisplayLabel(u"Zmieniona"_qs);
  Name->SetIndex(0);
  Layout.ApplyToDataSet();
  EXPECT_EQ(Name->DisplayLabel(), u"NAME"_qs);
  EXPECT_EQ(LayoutFieldOrder(D.get()), u"ID,NAME,CREATED,AMOUNT"_qs);

  // Back to the state it had when made: no field properties.
  Persist.RestoreInitialProps();
  EXPECT_EQ(Persist.Fields()->Count(), 0);
  EXPECT_EQ(LayoutFieldOrder(D.get()), u"ID,NAME,CREATED,AMOUNT"_qs);
}

} // namespace
