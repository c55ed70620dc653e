// The exporters read a pivot grid control through its adapter: the inner grid's
// widths, heights and selection, the painted captions, and the link ends with the
// control.

#include "cube/grid/gui/VorantisGridTestSupport.h"

#include "cube/export/xhExportGridAdapter.h"
#include "cube/export/xhExportHTML.h"
#include "platform/gui/Screen.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Stream.h"

namespace {

// Drives a live pivot grid control through its export adapter, comparing what the adapter reports
// with values set on the inner grid, then running an HTML export over the same adapter. Screen
// density and format settings are pinned for each test.
class ExportGridAdapter : public VorantisGridFixture {
protected:
  QString Export(TVorantisGridExportToHTML &E) {
    TMemoryStream S;
    E.ExportToStream(&S);
    // Latin-1 turns each byte into one character, so ASCII markup and captions can be searched
    // for.
    return QString::fromLatin1(S.ToBytes());
  }
  TScreenPixelsPerInchScope Dpi{96};
  TFormatSettingsScope English{TFormatSettings::English()};
};

TEST_F(ExportGridAdapter, ReadsTheControlAsItIsShown) {
  IExportGrid *Adapter = ExportGridOf(Control);
  ASSERT_TRUE(Adapter);
  EXPECT_EQ(ExportGridOf(Control), Adapter) << "one adapter per control";
  EXPECT_EQ(Adapter->GridInfo(), View);
  EXPECT_EQ(&Adapter->Font(), &Control->Font());

  const auto Structure = Adapter->GetExportStructure();
  ASSERT_TRUE(Structure);
  const int DataCol = Structure->FixedCols();
  Grid->SetColWidths(DataCol, 95);
  Grid->SetRowHeights(Structure->FixedRows(), 33);
  EXPECT_EQ(Adapter->ColWidth(DataCol), 95);
  EXPECT_EQ(Adapter->RowHeight(Structure->FixedRows()), 33);
  // A column index past the last one must yield the default width.
  EXPECT_EQ(Adapter->ColWidth(Grid->ColCount() + 5), Grid->DefaultColWidth());
  Grid->SetCol(DataCol + 1);
  Grid->SetRow(Structure->FixedRows() + 1);
  const TGridRect Sel = Adapter->Selection();
  EXPECT_EQ(Sel.Left, DataCol + 1);
  EXPECT_EQ(Sel.Bottom, Structure->FixedRows() + 1);

  TVorantisGridExportToHTML E;
  E.SetTableOnly(true);
  // With auto size off the cells carry WIDTH attributes, so the 95 set above can be found in the
  // markup.
  E.SetAutoSize(false);
  E.SetGrid(Adapter);
  const QString Html = Export(E);
  for (const char *Caption : {"North", "South", "2023", "2024"})
    EXPECT_TRUE(Html.contains(QString::fromLatin1(Caption))) << Caption;
  EXPECT_TRUE(Html.contains(u"WIDTH=\"95\""_qs));
}

TEST_F(ExportGridAdapter, TheLinkEndsWithTheControl) {
  TVorantisGridExportToHTML E;
  E.SetGrid(ExportGridOf(Control));
  // Without this check, a link that was never made would also pass the null test below.
  ASSERT_TRUE(E.Grid());
  delete Control;
  // Leaves the fixture no dangling pointer to the deleted control.
  Control = nullptr;
  EXPECT_EQ(E.Grid(), nullptr);
}

} // namespace
