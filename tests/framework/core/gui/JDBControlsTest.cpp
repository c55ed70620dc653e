/*
 * Checks a label bound to a dataset field: first the text it takes from the current record, then
 * the pixels it paints. The first fixture opens a two-row dataset behind a data source, and its
 * labels follow that source as the tests move, edit, cancel or close the dataset. The painting
 * fixture builds on it with a fixed-width text measurer and a yellow background, so that positions
 * can be worked out by hand and ink told from background.
 */
#include "framework/core/JDBControls.h"
#include "platform/data/TestDataSet.h"
#include "platform/gui/GuiTestSupport.h"
#include "platform/gui/TextMeasurer.h"

#include <memory>

namespace {

// The text of a copy painted for a data-control grid.
class TCopyText : public TDBTextEx {
public:
  using TDBTextEx::TDBTextEx;
  // Makes the text that the label would draw available to the tests. It can differ from Caption()
  // while a copy is being painted.
  QString Shown() const { return GetLabelText(); }
};

// The dataset starts on "Kraków", with "Gdańsk" as the next row. Tests that move the cursor rely
// on this order.
class DBTextExTest : public GuiTest::Fixture {
protected:
  DBTextExTest() {
    DS.FieldDefs().Add(u"City"_qs, ftWideString, 20);
    DS.FieldDefs().Add(u"People"_qs, ftInteger);
    DS.Open();
    // The display label differs from the field name, so a test of LabelText() can tell which of
    // the two it gets.
    DS.FieldByName(u"City"_qs)->SetDisplayLabel(u"Miasto"_qs);
    DS.AppendRecord({Variant(u"Kraków"_qs), Variant(800)});
    DS.AppendRecord({Variant(u"Gdańsk"_qs), Variant(470)});
    DS.First();
    Source.SetDataSet(&DS);
  }

  // The caller owns the label. As a local of the test body it is destroyed before the fixture's
  // Source and DS, to which it is bound.
  std::unique_ptr<TCopyText> Label(const QString &Field) {
    auto L = std::make_unique<TCopyText>();
    L->SetDataSource(&Source);
    L->SetDataField(Field);
    return L;
  }

  // DS is declared before Source and so destroyed after it: the data source goes while its dataset
  // still exists.
  TTestDataSet DS;
  TDataSource Source;
};

} // namespace

TEST_F(DBTextExTest, TheCaptionFollowsTheFieldThroughTheFormat) {
  // Every %s is replaced and other percent signs stay as they are. A format without %s, the empty
  // one included, gives the plain field text.
  const struct {
    const char *Format;
    const char *Caption;
  } Cases[] = {
      {"%s", "Kraków"},
      {"Miasto: %s", "Miasto: Kraków"},
      {"no placeholder", "Kraków"},
      {"%s - %s", "Kraków - Kraków"},
      {"%d %s 100%", "%d Kraków 100%"},
      {"", "Kraków"},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Format);
    auto L = Label(u"City"_qs);
    L->SetFormatCaption(QString::fromUtf8(C.Format));
    EXPECT_EQ(L->Caption(), QString::fromUtf8(C.Caption));
    EXPECT_EQ(L->LabelText(), u"Miasto"_qs);
  }
  auto L = Label(u"City"_qs);
  DS.Next();
  EXPECT_EQ(L->Caption(), u"Gdańsk"_qs) << "every data change";
  // The edit is not posted, so the caption has to follow the pending value. Cancel then brings
  // back "Gdańsk", which the painted copy below is expected to show.
  DS.Edit();
  DS.FieldByName(u"City"_qs)->SetAsString(u"Gdynia"_qs);
  EXPECT_EQ(L->Caption(), u"Gdynia"_qs);
  DS.Cancel();
  // A copy for a data-control grid shows the field's text, not the caption.
  L->SetCaption(u"other"_qs);
  L->SetPaintingCopy(true);
  EXPECT_EQ(L->Shown(), u"Gdańsk"_qs);
  L->SetPaintingCopy(false);
  EXPECT_EQ(L->Shown(), u"other"_qs);
}

TEST_F(DBTextExTest, WithoutAFieldTheCaptionIsEmpty) {
  auto L = Label(u"Missing"_qs);
  EXPECT_EQ(L->Caption(), QString());
  EXPECT_EQ(L->LabelText(), QString());
  // This label has neither a data source nor a field. At design time its object name is shown as
  // it is, without the "!" of the format.
  auto Designed = std::make_unique<TDBTextEx>();
  Designed->setObjectName(u"DBText1"_qs);
  Designed->SetDesigning(true);
  Designed->SetFormatCaption(u"%s!"_qs);
  EXPECT_EQ(Designed->Caption(), u"DBText1"_qs) << "its name at design time";
  auto Open = Label(u"City"_qs);
  DS.Close();
  EXPECT_EQ(Open->Caption(), QString());
  EXPECT_EQ(Open->LabelText(), QString());
  // Removing the data source clears it.
  auto *Temporary = new TDataSource;
  // The label now points to a source that is about to be deleted. It has to drop the pointer
  // itself, or DataSource() would return a dangling one.
  Open->SetDataSource(Temporary);
  delete Temporary;
  EXPECT_EQ(Open->DataSource(), nullptr);
}

TEST_F(DBTextExTest, AutoSizeIsRefusedInAFixedDataSource) {
  auto L = Label(u"City"_qs);
  EXPECT_FALSE(L->AutoSize());
  L->DataLink().SetDataSourceFixed(true);
  // EXPECT_THROW checks only the type, so the inner handler checks the message and throws again
  // for the outer check to see. Comparing the end leaves room for a prefix before the text.
  EXPECT_THROW(
      {
        try {
          L->SetAutoSize(true);
        } catch (const EDatabaseError &E) {
          EXPECT_TRUE(E.Message().endsWith(u"Operation not allowed in a DBCtrlGrid"_qs));
          throw;
        }
      },
      EDatabaseError);
  // The refused call must leave the property as it was. Setting false next is allowed even while
  // the source is fixed.
  EXPECT_FALSE(L->AutoSize());
  L->SetAutoSize(false);
  L->DataLink().SetDataSourceFixed(false);
  L->SetAutoSize(true);
  EXPECT_TRUE(L->AutoSize());
}

namespace {

// Characters 7 wide, lines 14 high; a white label of 100 x 40.
class DBTextExPaint : public DBTextExTest {
protected:
  // Holds for the whole test, so text sizes do not depend on the installed fonts: "Kraków" is 6 *
  // 7 = 42 pixels wide.
  TTextMeasurerScope Fixed{std::make_unique<TFixedWidthMeasurer>(7, 14)};
  const QColor Back = Qt::white;
  const QColor Shadow = ColorToQColor(clBtnShadow);
  const QColor Highlight = ColorToQColor(clBtnHighlight);

  std::unique_ptr<TCopyText> Painted(const QString &Field) {
    auto L = Label(Field);
    L->resize(100, 40);
    L->SetColor(clYellow);
    return L;
  }
  QImage Image(TDBTextEx &L) { return GuiTest::Grab(&L); }
  QColor Yellow = ColorToQColor(clYellow);
};

} // namespace

TEST_F(DBTextExPaint, BorderLabelAreaAndLayout) {
  auto L = Painted(u"City"_qs);
  L->SetWidthLabel(40);
  L->SetDrawLabel(true);
  L->SetDrawBorder(true);
  const QImage I = GuiTest::SaveScreenshot(L.get(), u"DBTextEx"_qs);
  // The sunken frame around the text rectangle (41 .. 100) widened back.
  EXPECT_EQ(I.pixelColor(41, 20), Shadow);
  // Left and top are in shadow, right and bottom in highlight, which makes the frame look sunken.
  EXPECT_EQ(I.pixelColor(70, 0), Shadow);
  EXPECT_EQ(I.pixelColor(99, 20), Highlight);
  EXPECT_EQ(I.pixelColor(70, 39), Highlight);
  // The label text lies in the label area (up to 2 pixels before the text
  // rectangle at 43), the value in the text rectangle.
  const QRect LabelInk = GuiTest::InkBounds(I, QRect(0, 0, 41, 40), Yellow);
  ASSERT_FALSE(LabelInk.isNull());
  EXPECT_LT(LabelInk.right(), 41);
  // Covers x 43 to 97 and y 1 to 38, which keeps the frame at 99 and 39 from counting as ink.
  const QRect ValueInk = GuiTest::InkBounds(I, QRect(43, 1, 55, 38), Yellow);
  ASSERT_FALSE(ValueInk.isNull());
  EXPECT_GE(ValueInk.left(), 43);

  // A width of 1 or less shows no label.
  L->SetWidthLabel(1);
  // Label drawing is still switched on here; the width alone hides it. The area leaves out the
  // outermost pixels, where the frame is.
  EXPECT_LT(GuiTest::InkBounds(Image(*L), QRect(1, 1, 98, 38), Yellow).left(), 10) << "the value starts at the left";
  L->SetDrawLabel(false);
  L->SetDrawBorder(false);
  L->SetWidthLabel(0);

  // The tops follow from a 14-pixel line in a height of 40: 0, (40 - 14) / 2 = 13 and 40 - 14 =
  // 26.
  const struct {
    TTextLayout Layout;
    int Top;
  } Layouts[] = {{tlTop, 0}, {tlCenter, 13}, {tlBottom, 26}};
  for (const auto &C : Layouts) {
    SCOPED_TRACE(int(C.Layout));
    L->SetLayout(C.Layout);
    const QRect Ink = GuiTest::InkBounds(Image(*L), QRect(0, 0, 100, 40), Yellow);
    ASSERT_FALSE(Ink.isNull());
    EXPECT_GE(Ink.top(), C.Top);
    EXPECT_LT(Ink.bottom(), C.Top + 14);
  }
  // Alignment: right-aligned text ends at the right edge.
  L->SetLayout(tlTop);
  L->SetAlignment(taRightJustify);
  const QRect Right = GuiTest::InkBounds(Image(*L), QRect(0, 0, 100, 40), Yellow);
  // Six characters of 7 pixels end at 100, so the ink cannot start before 58.
  EXPECT_GE(Right.left(), 100 - 6 * 7);
}

TEST_F(DBTextExPaint, DisabledTextIsEmbossed) {
  auto L = Painted(u"City"_qs);
  L->Font().SetHeight(-16);
  // Enabled text must leave no shadow colour, or the count after disabling would prove nothing.
  EXPECT_EQ(GuiTest::CountPixels(Image(*L), QRect(0, 0, 100, 40), Shadow), 0);
  L->setEnabled(false);
  QImage I = Image(*L);
  EXPECT_GT(GuiTest::CountPixels(I, QRect(0, 0, 100, 40), Shadow), 10);
  EXPECT_GT(GuiTest::CountPixels(I, QRect(0, 0, 100, 40), Highlight), 0);
}
