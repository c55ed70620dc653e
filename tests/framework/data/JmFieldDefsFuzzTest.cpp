// Seeded mutation test of reading field definitions from object text: the
// text of a collection with every property and option set is cut, flipped,
// repeated and salted with out-of-range positions, unknown enumeration names
// and numbers in place of names. A read either succeeds (and what it read can
// be written again) or fails and leaves the collection exactly as it was; it
// never crashes. Run it under -DKELMO_SANITIZE=ON as well.

#include "AllocationWatch.h"
#include "FieldDefsTestSupport.h"
#include "MutateText.h"

#include "platform/rtl/FormatSettings.h"

#include <gtest/gtest.h>
#include <random>

namespace {

// Reads damaged object text into a collection that already holds something and compares written
// snapshots from before and after. The starting text comes from a holder with three filled items
// and one that has only a name, and MutateDefs derives a new damaged text from it for each round.
// Each round uses a fresh target, so one bad read cannot affect the next. A second test puts one
// chosen line at a time into a sound text and so settles which kinds of damage are refused and
// which are passed over.
QString DefsSeed() {
  TFieldDefsHolder Holder;
  Holder.SetName(QStringLiteral("Defs1"));
  for (int Seed = 0; Seed < 3; ++Seed)
    FillEveryProperty(Holder.FieldDefs()->Add(), Holder, Seed);
  Holder.FieldDefs()->Add()->SetFieldName(QStringLiteral("PLAIN"));
  return HolderText(Holder);
}

// Most fragments are complete lines with indent and line end, so where they land between
// properties they pass as ordinary input and reach the value checks. The last ones are bare tokens
// that upset the quoting and nesting of the text itself.
QString MutateDefs(const QString &T, std::mt19937 &Rng) {
  static const char *const Inserts[] = {
      "      FieldIndex = 99999\r\n",
      "      FieldIndex = -7\r\n",
      "      FieldIndex = 2147483647\r\n",
      "      DataType = ftNoSuch\r\n",
      "      DataType = 200\r\n",
      "      FieldKind = fkBogus\r\n",
      "      Alignment = 7\r\n",
      "      ProviderFlags = [pfInKey, pfNothing]\r\n",
      "      AutoGenerateValue = arMaybe\r\n",
      "      ExtOptions.NeverVisible = 5\r\n",
      "      TimeOptions.TimeStore = tsYear\r\n",
      "      TimeOptions.Active = True\r\n",
      "      TimeOptions.TimeFormat = ''\r\n",
      "      NumericCalculator.MultiplyFormat = mfSpeed\r\n",
      "      NumericCalculator.DurationTool.CustomFormatText = ';;;\"'\r\n",
      "      SummaryOptions.FooterKind = 255\r\n",
      "      EditorOptions.InitProps.Strings = (\r\n'a=1')\r\n",
      "      ListSource = NoSuchSource\r\n",
      "      LookupDataSet = Source1\r\n",
      "      Size = -99999\r\n",
      "      DisplayWidth = 0\r\n",
      "    item\r\n",
      "    end>\r\n",
      "end\r\n",
      "'",
      "#0",
      "#65536",
      "<",
      "(",
  };
  return MutateText(T, Rng, Inserts, QStringLiteral("    item\r\n      FieldIndex = 1\r\n    end\r\n"), 200);
}

TEST(FieldDefsFuzz, DamagedTextsReadWholeOrNotAtAll) {
  // A decimal comma is in force for all writing and reading below, so the text form has to work
  // under it.
  TFormatSettingsScope Polish(TFormatSettings::Polish());
  const QString Original = DefsSeed();
  // A variable that is missing, zero, negative or not a number falls back to 1500 rounds.
  const int Iterations = qEnvironmentVariableIntValue("KELMO_FUZZ_ITERATIONS") > 0
                             ? qEnvironmentVariableIntValue("KELMO_FUZZ_ITERATIONS")
                             : 1500;
  std::mt19937 Rng(0x5eedf1e1u); // fixed: every run reads the same texts
  TAllocationWatch Watch;
  int Read = 0, Refused = 0;
  for (int I = 0; I < Iterations; ++I) {
    const QString Text = MutateDefs(Original, Rng);
    TFieldDefsHolder Target;
    Target.SetName(QStringLiteral("Defs1"));
    // The target starts with an item of its own. A reader that emptied the collection first and
    // then failed on the text would be caught, which an empty target could not show.
    TFieldDefsItem *Kept = Target.FieldDefs()->Add();
    Kept->SetFieldName(QStringLiteral("KEPT"));
    Kept->SetDisplayLabel(QStringLiteral("Zostaje"));
    const QString Before = HolderText(Target);
    try {
      ObjectTextToComponent(&Target, Text);
      ++Read;
      // What was read must be writable, and that text readable with the same number of items. If
      // this second step raises, the handler below gets the exception too; Target has normally
      // changed by then, so its comparison with Before reports a failure.
      const QString After = HolderText(Target);
      TFieldDefsHolder Again;
      Again.SetName(QStringLiteral("Defs1"));
      ObjectTextToComponent(&Again, After);
      EXPECT_EQ(Again.FieldDefs()->Count(), Target.FieldDefs()->Count()) << "iteration " << I;
    } catch (const std::exception &) {
      ++Refused;
      // The assertion stops the test at the first damaged collection and prints the text that
      // caused it.
      ASSERT_EQ(HolderText(Target), Before) << "iteration " << I << "\n" << Text.toStdString();
    }
  }
  // Both outcomes occur, so the test reads damage and reads through it.
  EXPECT_GT(Read, Iterations / 20);
  // With the default 1500 rounds, each outcome has to occur more than 75 times. Without this, a
  // reader that refused everything would pass.
  EXPECT_GT(Refused, Iterations / 20);
  if (Watch.Active()) {
    // The limit is 64 MiB for a single allocation. It catches a damaged count or size that is
    // taken at its word and used to reserve memory.
    EXPECT_LT(Watch.Largest(), size_t(64) << 20);
  }
}

TEST(FieldDefsFuzz, OutOfRangePositionsAndNamesOfNothing) {
  struct TCase {
    const char *Name;
    const char *Line;
    // A position out of range and an unknown property are passed over, and the rest is read. A
    // wrong value for a known property, be it an unknown name or a number where a name belongs,
    // refuses the whole text.
    bool Reads;
  };
  const TCase Cases[] = {
      {"position far beyond", "FieldIndex = 99999", true},
      {"negative position", "FieldIndex = -7", true},
      {"unknown type name", "DataType = ftNoSuch", false},
      {"type as a number", "DataType = 37", false},
      {"unknown kind", "FieldKind = fkBogus", false},
      {"unknown set element", "ProviderFlags = [pfInKey, pfNothing]", false},
      {"unknown summary kind", "SummaryOptions.FooterKind = jskMedian", false},
      {"Boolean as a number", "ExtOptions.Footer = 1", false},
      {"unknown property", "NoSuchProperty = 1", true},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Name);
    TFieldDefsHolder Target;
    Target.FieldDefs()->Add()->SetFieldName(QStringLiteral("KEPT"));
    const QString Before = HolderText(Target);
    // The tested line stands in the second item, so A has already been read when an error appears.
    // A refused read therefore has to undo finished work as well.
    const QString Text = QStringLiteral("object H: TFieldDefsHolder\r\n  FieldDefs = <\r\n    item\r\n"
                                        "      FieldName = 'A'\r\n    end\r\n    item\r\n      FieldName = 'B'\r\n"
                                        "      %1\r\n    end>\r\nend\r\n")
                             .arg(QLatin1String(C.Line));
    bool Failed = false;
    try {
      ObjectTextToComponent(&Target, Text);
    } catch (const std::exception &) {
      Failed = true;
    }
    EXPECT_EQ(!Failed, C.Reads);
    if (Failed) {
      EXPECT_EQ(HolderText(Target), Before);
      continue;
    }
    // The two items read replace KEPT and are not added to it. Item B then stays at position 1,
    // where the text put it, whatever FieldIndex asked for.
    ASSERT_EQ(Target.FieldDefs()->Count(), 2);
    EXPECT_EQ(Target.FieldDefs()->GetItem(1)->FieldName(), QStringLiteral("B"));
    EXPECT_EQ(Target.FieldDefs()->GetItem(1)->FieldIndex(), 1);
  }
}

} // namespace
