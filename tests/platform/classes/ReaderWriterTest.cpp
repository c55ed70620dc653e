#include "TextClasses.h"

#include "ErrorOf.h"

#include "platform/classes/ObjectText.h"
#include "platform/classes/Reader.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FormatSettings.h"

#include <gtest/gtest.h>

namespace {

// A root of every kind with a component it owns, and a module elsewhere whose
// component it references.
struct TFilled {
  // Declared before All so that it is destroyed after it: All.Outside points to a component that
  // Module owns.
  TComponent Module;
  TComponent *Other;
  TTextAll All;
  TComponent *Child;

  TFilled() {
    Module.SetName(QStringLiteral("Module1"));
    Other = new TComponent(&Module);
    Other->SetName(QStringLiteral("Other"));
    All.SetName(QStringLiteral("All1"));
    Child = new TComponent(&All);
    Child->SetName(QStringLiteral("Child1"));
    All.Count = 5;
    All.Big = int64_t(1) << 40;
    All.Separator = u';';
    All.Enabled = false;
    All.Align = TTextAll::alRight;
    All.Ratio = 0.1f;
    All.Scale = 2.5;
    All.Price = Currency::FromScaled(123456);
    All.Stamp = EncodeDate(2024, 3, 15) + 0.5;
    All.Caption = QStringLiteral("Zamówienia 'A'");
    All.Options = TTextAll::TOptions(TTextAll::opFirst | TTextAll::opThird);
    All.Value = QVariant(7);
    All.Lines = {QString(), QStringLiteral("it's"), QStringLiteral("x")};
    All.Font.Color = 0xFF;
    All.Font.Name = QStringLiteral("Arial");
    All.Font.Style = TTextFont::fsBold;
    auto *C0 = static_cast<TTextColumn *>(All.Columns.Add());
    C0->Title = QStringLiteral("A");
    C0->Width = 10;
    C0->Font.Size = 12;
    static_cast<TTextCell *>(C0->Cells.Add())->Text = QStringLiteral("c1");
    All.Columns.Add();
    All.Link = Child;
    All.Outside = Other;
    All.Computed = QStringLiteral("x");
    // Forty bytes fill one line of 32 in the hex text and put the other 8 on a second.
    for (int I = 0; I < 40; ++I)
      All.Blob.append(char(I));
  }
};

// The apostrophe and characters outside ASCII appear as codes (#39, and #243 for ó), and the
// suffixes s, c and d mark single, currency and date values. Link needs just a name, being under
// the same root, while Outside is qualified with its module. Child1 gets no object block of its
// own, so a reader must already have it.
const QString FilledText = CrLfLines({
    "object All1: TTextAll",
    "  Count = 5",
    "  Big = 1099511627776",
    "  Separator = ';'",
    "  Enabled = False",
    "  Align = alRight",
    "  Ratio = 0.1s",
    "  Scale = 2.5",
    "  Price = 12.3456c",
    "  Stamp = 45366.5d",
    "  Caption = 'Zam'#243'wienia '#39'A'#39",
    "  Options = [opFirst, opThird]",
    "  Value = 7",
    "  Lines.Strings = (",
    "    ''",
    "    'it'#39's'",
    "    'x')",
    "  Font.Color = clRed",
    "  Font.Name = 'Arial'",
    "  Font.Style = [fsBold]",
    "  Columns = <",
    "    item",
    "      Title = 'A'",
    "      Width = 10",
    "      Font.Size = 12",
    "      Cells = <",
    "        item",
    "          Text = 'c1'",
    "        end>",
    "    end",
    "    item",
    "      Width = 0",
    "      Cells = <>",
    "    end>",
    "  Link = Child1",
    "  Outside = Module1.Other",
    "  Computed = 'x'",
    "  Blob = {",
    "    000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1F",
    "    2021222324252627}",
    "end",
});

// Installs a finder of top-level containers for one test.
struct TFinderScope {
  // The finder is global, so scopes must not overlap: the destructor sets it to nullptr and does
  // not bring back an earlier one. The lambda copies the list but not the components, which have
  // to outlive the scope.
  explicit TFinderScope(QList<QObject *> Containers) {
    SetFindGlobalComponent([Containers](const QString &Name) -> QObject * {
      for (QObject *C : Containers)
        if (C->objectName().compare(Name, Qt::CaseInsensitive) == 0)
          return C;
      return nullptr;
    });
  }
  ~TFinderScope() { SetFindGlobalComponent(nullptr); }
};

} // namespace

class ReaderWriter : public ::testing::Test {
protected:
  void SetUp() override { RegisterTextClasses(); }
};

TEST_F(ReaderWriter, EveryKindRoundTrips) {
  // Polish settings use a decimal comma; the expected text keeps the point, so writing and reading
  // must not depend on the current settings.
  TFormatSettingsScope Polish(TFormatSettings::Polish());
  TFilled Source;
  const QString Text = ComponentToText(&Source.All);
  EXPECT_EQ(Text, FilledText);

  TFinderScope Finder({&Source.Module});
  TTextAll Copy;
  Copy.SetName(QStringLiteral("Elsewhere"));
  auto *Child = new TComponent(&Copy);
  // Link = Child1 can only resolve if the target already owns a component of that name, because
  // the text has no block that would create it.
  Child->SetName(QStringLiteral("Child1"));
  TextToComponent(Text, &Copy);
  EXPECT_EQ(Copy.Name(), "Elsewhere") << "the reader never renames its instance";
  EXPECT_EQ(Copy.Big, Source.All.Big);
  EXPECT_EQ(Copy.Separator, QChar(u';'));
  EXPECT_EQ(Copy.Ratio, 0.1f);
  EXPECT_EQ(Copy.Price, Source.All.Price);
  EXPECT_EQ(Copy.Stamp, Source.All.Stamp);
  EXPECT_EQ(Copy.Caption, Source.All.Caption);
  EXPECT_EQ(Copy.Options, Source.All.Options);
  EXPECT_EQ(Copy.Value, QVariant(7));
  EXPECT_EQ(Copy.Lines, Source.All.Lines);
  EXPECT_EQ(Copy.Font.Color, 0xFF);
  ASSERT_EQ(Copy.Columns.Count(), 2);
  EXPECT_EQ(Copy.Column(0)->Font.Size, 12);
  ASSERT_EQ(Copy.Column(0)->Cells.Count(), 1);
  EXPECT_EQ(static_cast<TTextCell *>(Copy.Column(0)->Cells.Items(0))->Text, "c1");
  EXPECT_EQ(Copy.Link, Child);
  EXPECT_EQ(Copy.Outside, Source.Other);
  EXPECT_EQ(Copy.Blob, Source.All.Blob);
  Copy.SetName(QStringLiteral("All1"));
  EXPECT_EQ(ComponentToText(&Copy), Text) << "write, read, write is a fixed point";
}

TEST_F(ReaderWriter, VariantsKeepTheirKind) {
  // The suffixes carry the type: 1.25 is a double and 1.5s a single, and 45000.5d is noon on day
  // 45000. A list puts each element on its own line, indented two more than the property.
  const struct {
    const char *Name;
    QVariant Value;
    const char *Text;
  } Cases[] = {
      {"null", QVariant::fromValue(nullptr), "Null"},
      {"text", QVariant(QStringLiteral("a'b")), "'a'#39'b'"},
      {"double", QVariant(1.25), "1.25"},
      {"single", QVariant(1.5f), "1.5s"},
      {"64-bit", QVariant(qlonglong(1) << 40), "1099511627776"},
      {"boolean", QVariant(true), "True"},
      {"list", QVariant(QVariantList{1, QStringLiteral("x")}), "(\r\n    1\r\n    'x')"},
      {"date", QVariant(DateTimeToQDateTime(45000.5)), "45000.5d"},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Name);
    TTextAll All;
    All.Value = C.Value;
    const QString Text = ComponentToText(&All);
    // The closing line break belongs to the match; without it, an unexpected suffix would go
    // unnoticed. The check of the value further down cannot replace this one, because QVariant's
    // == can convert between numeric types.
    EXPECT_TRUE(Text.contains(QStringLiteral("  Value = ") + QString::fromUtf8(C.Text) + QStringLiteral("\r\n")))
        << Text.toStdString();
    TTextAll Copy;
    TextToComponent(Text, &Copy);
    EXPECT_EQ(Copy.Value, C.Value);
  }
}

TEST_F(ReaderWriter, AFailedReadChangesNothing) {
  const QString Good = CrLfLines({"object X: TTextAll", "  Caption = 'new'", "  Font.Size = 20", "  Columns = <",
                                  "    item", "      Width = 3", "    end>"});
  struct Case {
    const char *Name;
    const char *Tail;
    const char *Message;
  } Cases[] = {
      {"integer too big", "  Count = 2147483648\r\nend",
       "Property X.Count on line 8: 2147483648 is out of the property's range"},
      {"not a number", "  Count = 'x'\r\nend", "Property X.Count on line 8: an integer expected"},
      {"unknown enumeration name", "  Align = alMiddle\r\nend",
       "Property X.Align on line 8: 'alMiddle' is not a value of the property"},
      {"unknown set element", "  Options = [opFirst, opFourth]\r\nend",
       "Property X.Options on line 8: 'opFourth' is not an element of the set"},
      {"boolean as number", "  Enabled = 1\r\nend", "Property X.Enabled on line 8: False or True expected"},
      {"two characters", "  Separator = 'ab'\r\nend", "Property X.Separator on line 8: one character expected"},
      {"single out of range", "  Ratio = 1E300\r\nend",
       "Property X.Ratio on line 8: the number is out of the single range"},
      {"item property",
       "  Columns = <\r\n    item\r\n      Width = 1\r\n    end\r\n    item\r\n      Width = 'w'\r\n    end>\r\nend",
       "Property X.Columns[1].Width on line 13: an integer expected"},
      {"defined value", "  Computed = 5\r\nend", "Property X.Computed on line 8: a string expected"},
      {"unknown class", "  object Y: TNoSuchClass\r\n  end\r\nend",
       "Class TNoSuchClass not found (object Y on line 8)"},
      {"truncated", "  Count = 1\r\n", "'end' expected but end of text found on line 9"},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Name);
    TTextAll All;
    All.Caption = QStringLiteral("old");
    All.Columns.Add();
    All.Columns.Add();
    auto *Kept = new TTextControl(&All);
    Kept->SetName(QStringLiteral("Kept"));
    const QString Before = ComponentToText(&All);
    try {
      TextToComponent(Good + QString::fromUtf8(C.Tail), &All);
      ADD_FAILURE() << "no error";
    } catch (const EFilerError &E) {
      EXPECT_EQ(E.Message(), QString::fromUtf8(C.Message));
    }
    EXPECT_EQ(ComponentToText(&All), Before);
    // Counted separately, so that a component created by the failed read shows up even if the text
    // would leave it out.
    EXPECT_EQ(All.ComponentCount(), 1);
    EXPECT_FALSE(All.ComponentState() & csLoading);
  }
}

TEST_F(ReaderWriter, UnknownPropertiesAreSkipped) {
  TTextAll All;
  // The reader has to step over a whole value whatever its form, a list in parentheses or a
  // collection included, or it would miss the Width and Count that follow. Count.Sub is skipped
  // because an int has no properties of its own.
  TextToComponent(CrLfLines({"object X: TTextAll", "  Retired = 'old'", "  Retired.Deeper = (1 2)",
                             "  Font.Retired = 5", "  Count.Sub = 1", "  Columns = <", "    item", "      Gone = <>",
                             "      Width = 4", "    end>", "  Count = 3", "end"}),
                  &All);
  EXPECT_EQ(All.Count, 3);
  ASSERT_EQ(All.Columns.Count(), 1);
  EXPECT_EQ(All.Column(0)->Width, 4);
}

// A reader that refuses unknown names names the first one and its line, and changes
// nothing; known properties of every kind (nested, collection items, string lists,
// defined values) still read.
TEST_F(ReaderWriter, UnknownPropertiesAreRefusedWhenAsked) {
  const QString Head = CrLfLines({"object X: TTextAll", "  Caption = 'new'"});
  const struct {
    const char *Line;
    const char *Message; // nullptr: read
  } Cases[] = {
      {"  Retired = 'old'", "Property X.Retired on line 3: TTextAll has no such property"},
      {"  Retired.Deeper = (1 2)", "Property X.Retired.Deeper on line 3: TTextAll has no such property"},
      {"  Font.Retired = 5", "Property X.Font.Retired on line 3: TTextFont has no such property"},
      {"  Count.Sub = 1", "Property X.Count.Sub on line 3: TTextAll has no such property"},
      {"  Columns = <\r\n    item\r\n      Gone = <>\r\n    end>",
       "Property X.Columns[0].Gone on line 5: TTextColumn has no such property"},
      {"  Lines.Stringz = (\r\n    'a')", "Property X.Lines.Stringz on line 3: TTextAll has no such property"},
      {"  Font.Size = 20\r\n  Columns = <\r\n    item\r\n      Width = 3\r\n    end>\r\n  Computed = 'c'\r\n"
       "  Lines.Strings = (\r\n    'a')",
       nullptr},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Line);
    TTextAll All;
    All.Caption = QStringLiteral("old");
    const QString Before = ComponentToText(&All);
    const QString Text = Head + QString::fromUtf8(C.Line) + u"\r\nend"_qs;
    // TextToComponent uses a reader that skips unknown names, so the refusing one is built by hand
    // here; ErrorOf gives "<no error>" when nothing is thrown.
    const QString Error = ErrorOf<EFilerError>(
        [&] { TReader(TUnknownProperties::Refused).ReadRoot(&All, ObjectText::Parse(Text)); });
    if (!C.Message) {
      EXPECT_EQ(Error, u"<no error>"_qs);
      EXPECT_EQ(All.Caption, u"new"_qs);
      continue;
    }
    EXPECT_EQ(Error, QString::fromUtf8(C.Message));
    EXPECT_EQ(ComponentToText(&All), Before);
    TTextAll Skipping;
    EXPECT_NO_THROW(TextToComponent(Text, &Skipping)) << "the default reader skips it";
  }
}

TEST_F(ReaderWriter, IntegersTakeNamesNumbersAndHexBits) {
  TTextAll All;
  // Color names ignore case. Hex digits are taken as the bits of a 32-bit int, so $FFFFFFFF
  // becomes -1, whereas a decimal number beyond the range is refused.
  TextToComponent(CrLfLines({"object X: TTextAll", "  Font.Color = CLWHITE", "  Count = $FFFFFFFF", "end"}), &All);
  EXPECT_EQ(All.Font.Color, 0xFFFFFF);
  EXPECT_EQ(All.Count, -1);
  TextToComponent(CrLfLines({"object X: TTextAll", "  Font.Color = 255", "end"}), &All);
  EXPECT_EQ(All.Font.Color, 0xFF);
  EXPECT_TRUE(ComponentToText(&All).contains(QLatin1String("Font.Color = clRed")));
  All.Font.Color = 0x123456;
  EXPECT_TRUE(ComponentToText(&All).contains(QLatin1String("Font.Color = 1193046")));
}

TEST_F(ReaderWriter, ReferencesResolveAfterTheWholeTree) {
  TComponent Module;
  Module.SetName(QStringLiteral("Module1"));
  auto *Query = new TComponent(&Module);
  Query->SetName(QStringLiteral("Query1"));
  TFinderScope Finder({&Module});
  TTextAll All;
  All.SetName(QStringLiteral("Form1"));
  TComponent Kept;
  // Set beforehand to tell a reference that cannot be resolved, which keeps the old value, from
  // nil, which clears the property.
  All.Outside = &Kept;
  // Link names a child the same text creates later.
  TextToComponent(CrLfLines({"object Form1: TTextAll", "  Link = Panel1", "  Outside = Module1.Missing",
                             "  object Panel1: TTextControl", "    Left = 4", "  end", "end"}),
                  &All);
  ASSERT_NE(All.Link, nullptr);
  EXPECT_EQ(All.Link->Name(), "Panel1");
  EXPECT_EQ(All.Outside, &Kept) << "an unresolved reference leaves the property";
  TextToComponent(CrLfLines({"object Form1: TTextAll", "  Link = Form1.Panel1", "  Outside = module1.query1", "end"}),
                  &All);
  EXPECT_EQ(All.Outside, Query);
  // Owner stands for the root being read, here All itself.
  TextToComponent(CrLfLines({"object Form1: TTextAll", "  Link = Owner", "end"}), &All);
  EXPECT_EQ(All.Link, &All);
  TextToComponent(CrLfLines({"object Form1: TTextAll", "  Link = nil", "end"}), &All);
  EXPECT_EQ(All.Link, nullptr);
}

TEST_F(ReaderWriter, ChildrenAreFoundByNameOrMade) {
  TTextControl Form;
  Form.SetName(QStringLiteral("Form1"));
  auto *Panel = new TTextControl(&Form);
  Panel->SetName(QStringLiteral("Panel1"));
  Panel->Parent = &Form;
  auto *Label = new TTextControl(&Form);
  Label->SetName(QStringLiteral("Label1"));
  // The form owns Label but Panel is its parent; the text nests by parent, so Label1 appears
  // inside Panel1.
  Label->Parent = Panel;
  Label->Left = 3;
  const QString Text = ComponentToText(&Form);
  EXPECT_EQ(Text, CrLfLines({"object Form1: TTextControl", "  object Panel1: TTextControl",
                             "    object Label1: TTextControl", "      Left = 3", "    end", "  end", "end"}));
  EXPECT_EQ(ComponentToText(&Form, true), CrLfLines({"object Form1: TTextControl", "end"}));

  TTextControl Copy;
  // Label1 exists here without a parent, while Panel1 is missing. The read has to find Label1 by
  // name among the root's components and move it into the new panel; creating a second Label1
  // would make the count 3.
  auto *Existing = new TTextControl(&Copy);
  Existing->SetName(QStringLiteral("Label1"));
  TextToComponent(Text, &Copy);
  ASSERT_EQ(Copy.ComponentCount(), 2);
  EXPECT_EQ(Copy.FindComponent(QStringLiteral("Label1")), Existing);
  EXPECT_EQ(Existing->Left, 3);
  auto *NewPanel = qobject_cast<TTextControl *>(Copy.FindComponent(QStringLiteral("Panel1")));
  ASSERT_NE(NewPanel, nullptr);
  EXPECT_EQ(NewPanel->Parent, &Copy);
  EXPECT_EQ(Existing->Parent, NewPanel);
  EXPECT_FALSE(NewPanel->ComponentState() & csLoading);
  QString Unnamed = Text;
  Unnamed.replace(QLatin1String("object Form1: "), QLatin1String("object "));
  EXPECT_EQ(ComponentToText(&Copy), Unnamed);
}

// A nested object that contains itself: the writer refuses the endless text.
class TSelfNested : public TPersistent {
  Q_OBJECT
  Q_PROPERTY(TSelfNested *Inner READ Inner)
public:
  // Returns the object itself, so following Inner never ends and each step adds one ".Inner" to
  // the path.
  TSelfNested *Inner() { return this; }
};

// Gives the writer a component from which to reach the endless nesting. Like TSelfNested it has
// Q_OBJECT in a .cpp file, so the include of ReaderWriterTest.moc must stay after both classes.
class TSelfHolder : public TComponent {
  Q_OBJECT
  Q_PROPERTY(TSelfNested *Nested READ Nested)
public:
  TSelfNested *Nested() { return &FNested; }
  TSelfNested FNested;
};

TEST_F(ReaderWriter, WritingRefusesEndlessNesting) {
  TSelfHolder Holder;
  Holder.SetName(QStringLiteral("H"));
  try {
    ComponentToText(&Holder);
    ADD_FAILURE() << "no error";
  } catch (const EFilerError &E) {
    EXPECT_TRUE(E.Message().startsWith(QLatin1String("Cannot write property H.Nested.Inner.Inner")));
    EXPECT_TRUE(E.Message().endsWith(QLatin1String("objects nested deeper than 256 levels")));
  }
  // The exception leaves the writer halfway, so the writing flag has to be cleared on that way out
  // as well.
  EXPECT_FALSE(Holder.ComponentState() & csWriting);
}

#include "ReaderWriterTest.moc"
