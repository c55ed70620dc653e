/*
 * Checks how components are written as object text, how such text is repaired, and how it is read
 * back. Writing is narrowed by object and property filters; reading picks a block by name and
 * first normalizes older string forms. The stored container builds on both, keeping named blocks
 * in one text and replacing a component's block on each store. Many cases use Grid1 beside Grid10,
 * because a search by mere prefix would confuse the two. Failure cases check that neither the
 * container nor the component is left half changed.
 */
#include "StoredTestClasses.h"

#include "framework/core/JObjectText.h"

#include <gtest/gtest.h>

namespace {

// Form1 holding Grid1, Panel1 and Label1 inside Panel1.
struct TFormWithChildren {
  TTextControl Form;
  TTextControl *Grid, *Panel, *Label;
  TFormWithChildren() {
    Form.SetName(QStringLiteral("Form1"));
    Grid = Child(QStringLiteral("Grid1"), &Form, 1);
    Panel = Child(QStringLiteral("Panel1"), &Form, 2);
    Label = Child(QStringLiteral("Label1"), Panel, 3);
  }
  // The form owns each child, so destroying it frees them, while Parent alone decides the nesting.
  // The different Left values tell the children apart in the written text.
  TTextControl *Child(const QString &Name, TTextControl *Parent, int Left) {
    auto *C = new TTextControl(&Form);
    C->SetName(Name);
    C->Parent = Parent;
    C->Left = Left;
    return C;
  }
};

// A grid whose set holds an element without a name: it cannot be written.
TTextAll *UnwritableGrid(TComponent *Owner, const QString &Name) {
  auto *G = new TTextAll(Owner);
  G->SetName(Name);
  G->Options = TTextAll::TOptions::fromInt(0x100);
  return G;
}

} // namespace

class ObjectTextRoutines : public ::testing::Test {
protected:
  void SetUp() override { RegisterTextClasses(); }
};

TEST_F(ObjectTextRoutines, ObjectAndPropertyFilters) {
  TFormWithChildren F;
  // Panel1 is not in the filter, yet its child Label1 is, so the label is written directly under
  // the form instead of disappearing with its parent.
  EXPECT_EQ(ComponentToObjectText(&F.Form, false, QString(), QStringLiteral("Grid1;Label1")),
            CrLfLines({"object Form1: TTextControl", "  object Grid1: TTextControl", "    Left = 1", "  end",
                       "  object Label1: TTextControl", "    Left = 3", "  end", "end"}));
  // With the flag set the children are left out, and just the component itself is written.
  EXPECT_EQ(ComponentToObjectText(&F.Form, true), CrLfLines({"object Form1: TTextControl", "end"}));
  TTextAll Grid;
  Grid.SetName(QStringLiteral("Grid1"));
  Grid.Count = 3;
  Grid.Blob = QByteArray(40, 'x');
  Grid.Caption = QStringLiteral("Width");
  EXPECT_EQ(ComponentToObjectText(&Grid, true, QStringLiteral("Count")),
            CrLfLines({"object Grid1: TTextAll", "  Count = 3", "end"}))
      << "a suppressed blob writes nothing";
  // The property filter has no separator between its names, and both properties are still found in
  // it. They come out in the component's order, Caption before Columns, and the header takes the
  // component's name rather than the first argument.
  EXPECT_EQ(WriteComponentText(QStringLiteral("ignored"), &Grid, true, QStringLiteral("ColumnsCaption")),
            CrLfLines({"object Grid1: TTextAll", "  Caption = 'Width'", "  Columns = <>", "end"}));
}

TEST_F(ObjectTextRoutines, NormalizationOfOlderTexts) {
  // A doubled quote before a letter outside ASCII ends the quoted run, and the letter becomes its
  // code: "ó" gives #243. The quote opens again only if plain text follows. The number is the code
  // page's byte, so "ą" gives 185 and not its Unicode value 261. A letter the code page lacks
  // leaves the text alone, and so does a plain letter, where the doubled quote is an escaped one.
  const struct {
    const char *Name;
    QString Text;
    QString Normalized;
  } Cases[] = {
      {"run follows", QStringLiteral("'ab''\u00F3c'"), QStringLiteral("'ab'#243'c'")},
      {"code follows", QStringLiteral("'ab''\u00F3'#13"), QStringLiteral("'ab'#243#13")},
      {"byte of the code page", QStringLiteral("''\u0105x'"), QStringLiteral("'#185'x'")},
      {"quote before a plain letter", QStringLiteral("'it''s'"), QStringLiteral("'it''s'")},
      {"not in the code page", QStringLiteral("''\u4E00'"), QStringLiteral("''\u4E00'")},
      {"nothing to do", QStringLiteral("abc"), QStringLiteral("abc")},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Name);
    QString T = C.Text;
    NormalizeObjectTextO(T);
    EXPECT_EQ(T, C.Normalized);
  }
  TTextAll Grid;
  // The same forms read through the component show that reading normalizes by itself; callers need
  // no separate step.
  for (const auto &[Text, Caption] :
       {std::pair{QStringLiteral("'ab''\u00F3c'"), QStringLiteral("ab\u00F3c")},
        std::pair{QStringLiteral("'it''s'"), QStringLiteral("it's")},
        std::pair{QStringLiteral("'Za\u017C\u00F3\u0142\u0107'"), QStringLiteral("Za\u017C\u00F3\u0142\u0107")}}) {
    ObjectTextToComponent(&Grid,
                          QStringLiteral("object G: TTextAll\r\n  Caption = ") + Text + QStringLiteral("\r\nend"));
    EXPECT_EQ(Grid.Caption, Caption);
  }
}

TEST_F(ObjectTextRoutines, FixObjectHeader) {
  TTextAll Grid;
  Grid.SetName(QStringLiteral("Grid1"));
  EXPECT_EQ(FixObjectHeader(QString(), &Grid), QString());
  const QString Own = QStringLiteral("object Grid1: TTextAll\r\n  Count = 1\r\nend\r\n");
  EXPECT_EQ(FixObjectHeader(Own, &Grid), Own);
  // Replacing the header also rewrites the line ends as CR LF and closes the last line, which is
  // why the result equals Own exactly.
  EXPECT_EQ(FixObjectHeader(QStringLiteral("object Old: TOldGrid\n  Count = 1\nend"), &Grid), Own);
  // An unnamed component's header is the one its own text has, and it reads back.
  TTextAll Unnamed;
  const QString Fixed = FixObjectHeader(QStringLiteral("object Old: TOldGrid\n  Count = 4\nend"), &Unnamed);
  EXPECT_EQ(Fixed, QStringLiteral("object TTextAll\r\n  Count = 4\r\nend\r\n"));
  EXPECT_TRUE(ComponentToObjectText(&Unnamed, true).startsWith(QStringLiteral("object TTextAll\r\n")));
  ReadComponentFromText(Fixed, QString(), &Unnamed);
  EXPECT_EQ(Unnamed.Count, 4);
}

// Only a first line that is the component's own header as a whole is kept;
// one that merely contains it names another component or class.
TEST_F(ObjectTextRoutines, FixObjectHeaderMatchesTheWholeLine) {
  TTextAll Named;
  Named.SetName(QStringLiteral("Grid1"));
  TTextAll Unnamed;
  struct TCase {
    const TTextAll *Component;
    const char *FirstLine;
    bool Kept;
  };
  // Blanks around the header are ignored, and a kept text retains them. "object TTextAll: TOther"
  // starts like the unnamed header but names a component called TTextAll, so it is replaced.
  const TCase Cases[] = {
      {&Named, "object Grid1: TTextAll", true},
      {&Named, "  object Grid1: TTextAll  ", true},
      {&Named, "object Grid1: TTextAllMore", false},
      {&Named, "object Grid1: TTextAll2", false},
      {&Named, "inline object Grid1: TTextAll", false},
      {&Named, "object Grid1: TTextAll // object Grid1: TTextAll", false},
      {&Unnamed, "object TTextAll", true},
      {&Unnamed, "object TTextAll: TOther", false},
      {&Unnamed, "object TTextAllX", false},
      {&Unnamed, "object TTextAll2: TTextAll", false},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.FirstLine);
    const QString Text = QString::fromLatin1(C.FirstLine) + QStringLiteral("\r\n  Count = 7\r\nend\r\n");
    const QString Header = C.Component->Name().isEmpty() ? QStringLiteral("object TTextAll")
                                                         : QStringLiteral("object Grid1: TTextAll");
    const QString Fixed = FixObjectHeader(Text, C.Component);
    EXPECT_EQ(Fixed, C.Kept ? Text : Header + QStringLiteral("\r\n  Count = 7\r\nend\r\n"));
    // The fixed text reads into the component without renaming it.
    TTextAll Target;
    // The target carries the name beforehand, so a header that brought in another name would show
    // up as a rename.
    Target.SetName(C.Component->Name());
    ObjectTextToComponent(&Target, Fixed);
    EXPECT_EQ(Target.Count, 7);
    EXPECT_EQ(Target.Name(), C.Component->Name());
  }
}

TEST_F(ObjectTextRoutines, ReadComponentFromText) {
  TTextAll Grid;
  Grid.SetName(QStringLiteral("Grid1"));
  const QString Two =
      CrLfLines({"object Grid10: TTextAll", "  Count = 10", "end", "object Grid1: TTextAll", "  Count = 1", "end"});
  // With no name given, the component's own name selects the block. Grid10 stands first on
  // purpose: a prefix match would stop there and read 10.
  ReadComponentFromText(Two, QString(), &Grid);
  EXPECT_EQ(Grid.Count, 1) << "Grid1 is not Grid10";
  ReadComponentFromText(Two, QStringLiteral("Grid10"), &Grid);
  EXPECT_EQ(Grid.Count, 10);
  ReadComponentFromText(CrLfLines({"object Renamed: TOther", "  Count = 7", "end"}), QString(), &Grid);
  EXPECT_EQ(Grid.Count, 7) << "a text written under another name reads";
  for (const QString &Nothing : {QString(), QStringLiteral("  Count = 5\r\nend")})
    ReadComponentFromText(Nothing, QString(), &Grid);
  // An explicit name must be found. The fallback that read the "Renamed" block applies when no
  // name is asked for.
  ReadComponentFromText(Two, QStringLiteral("Grid3"), &Grid);
  EXPECT_EQ(Grid.Count, 7) << "no block: nothing is read";
  EXPECT_THROW(ReadComponentFromText(QStringLiteral("object Grid1: TTextAll\r\n  Count = x\r\nend"), QString(), &Grid),
               EFilerError);
}

TEST_F(ObjectTextRoutines, ContainerKeepsOneBlockPerComponent) {
  TComponent Form;
  auto *Grid1 = new TTextAll(&Form);
  Grid1->SetName(QStringLiteral("Grid1"));
  auto *Grid10 = new TTextAll(&Form);
  Grid10->SetName(QStringLiteral("Grid10"));
  TStoredContainer Container;
  Grid10->Count = 10;
  // The name passed when storing has no effect; the block is headed by the component's own name,
  // Grid10.
  Container.StoreComponent(QStringLiteral("unused"), Grid10);
  Grid1->Count = 1;
  Container.StoreComponent(QString(), Grid1);
  Grid1->Count = 2;
  // The second store replaces the whole block instead of merging, so with the filter "Count" the
  // other properties of Grid1 are gone from the text.
  Container.StoreComponent(QString(), Grid1, QStringLiteral("Count"));
  EXPECT_EQ(Container.ContainerText,
            CrLfLines({"object Grid10: TTextAll", "  Count = 10", "  Separator = ','", "  Columns = <>", "end", "", "",
                       "object Grid1: TTextAll", "  Count = 2", "end"}));
  EXPECT_EQ(Container.LastBlock, CrLfLines({"object Grid1: TTextAll", "  Count = 2", "end"}));
  EXPECT_EQ(Container.FilterText, "Count");
  // Older containers may hold a block several times: all of them go.
  Container.ContainerText +=
      QStringLiteral("\r\n") + Container.LastBlock + QStringLiteral("\r\n") + Container.LastBlock;
  Container.StoreComponent(QString(), Grid1, QStringLiteral("Count"));
  // The colon in the search text keeps Grid10 out of the count. Three copies were present before
  // this store, and the new block ends up last.
  EXPECT_EQ(Container.ContainerText.count(QLatin1String("object Grid1:")), 1);
  EXPECT_TRUE(Container.ContainerText.endsWith(Container.LastBlock));

  TTextAll Copy;
  Copy.SetName(QStringLiteral("Grid1"));
  // The filter argument does not limit loading: Count is read although the filter does not name
  // it.
  Container.LoadComponent(QString(), &Copy, QStringLiteral("ignored"));
  EXPECT_EQ(Copy.Count, 2);
  Container.LoadComponent(QStringLiteral("Grid10"), &Copy);
  EXPECT_EQ(Copy.Count, 10);
  Container.LoadComponent(QStringLiteral("Grid"), &Copy);
  EXPECT_EQ(Copy.Count, 10) << "no block of that name";
  EXPECT_EQ(Container.GetStoredText(), Container.ContainerText);
}

TEST_F(ObjectTextRoutines, ContainerErrors) {
  TComponent Form;
  TStoredContainer Container;
  // The bad Align follows a valid Count, so a reader that applied values as it went would leave 1
  // behind. Count must stay 5. Loading swallows the error, whereas storing lets it out.
  Container.ContainerText = QStringLiteral("\r\nobject Grid1: TTextAll\r\n  Count = 1\r\n  Align = alWrong\r\nend\r\n");
  const QString Before = Container.ContainerText;
  TTextAll *Bad = UnwritableGrid(&Form, QStringLiteral("Grid1"));
  EXPECT_THROW(Container.StoreComponent(QString(), Bad), EFilerError);
  EXPECT_EQ(Container.ContainerText, Before) << "a failed store leaves the container";
  TTextAll Grid;
  Grid.SetName(QStringLiteral("Grid1"));
  Grid.Count = 5;
  Container.LoadComponent(QString(), &Grid);
  EXPECT_EQ(Grid.Count, 5) << "a block that does not read leaves the component";
}

TEST_F(ObjectTextRoutines, HandWrittenTextsRead) {
  TTextAll Grid;
  Grid.SetName(QStringLiteral("Grid1"));
  Grid.Columns.Add();
  // Covers syntax people type by hand: "inherited" with an index, strings joined with "+", a
  // hexadecimal number ($10 is 16) and a currency suffix. Currency is scaled by 10000, so 1.5C is
  // held as 15000. One column exists beforehand and one remains afterwards, so the item does not
  // add a second.
  ObjectTextToComponent(&Grid, QStringLiteral("inherited Grid1: TTextAll [0]\r\n"
                                              "  Caption = 'Zażółć ''gęślą'' ' +\r\n"
                                              "    'ab''\u00F3c'\r\n"
                                              "  Count = $10\r\n"
                                              "  Price = 1.5C\r\n"
                                              "  Lines.Strings = ('a' 'it''s' '')\r\n"
                                              "  Columns = <\r\n"
                                              "    item [0]\r\n"
                                              "      Title = 'x'\r\n"
                                              "      Cells = <>\r\n"
                                              "    end>\r\n"
                                              "end\r\n"));
  EXPECT_EQ(Grid.Caption, QStringLiteral("Zażółć 'gęślą' abóc"));
  EXPECT_EQ(Grid.Count, 16);
  EXPECT_EQ(Grid.Price.Scaled, 15000);
  EXPECT_EQ(Grid.Lines, QStringList({"a", "it's", ""}));
  ASSERT_EQ(Grid.Columns.Count(), 1);
  EXPECT_EQ(Grid.Column(0)->Title, "x");
  ObjectTextToComponent(&Grid, QStringLiteral("object Grid1: TTextAll\r\n  Columns = <>\r\nend"));
  EXPECT_EQ(Grid.Columns.Count(), 0) << "an empty collection in the text empties it";
}
