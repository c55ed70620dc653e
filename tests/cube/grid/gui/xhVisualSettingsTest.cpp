/*
 * Drives the visual settings object directly and checks where each value ends up: in the host, its
 * pivot panels and their buttons, the aggregate panel, the inner grid or the grid's view model. A
 * small fixture wires these parts together and records the change notices, so a test can compare
 * both the effect of a setter and the notices it raised. The setters run from a table with a fresh
 * fixture for each row, which keeps one setting from colouring the result of the next. Two further
 * tests cover the fonts, which are copied into objects the settings keep, and the property names
 * and values that appear when the settings are written as text.
 */
#include "PivotPanelTestSupport.h"

#include "cube/grid/xhInternalGridCube.h"
#include "platform/classes/Writer.h"

namespace {

// The settings over the panels of a host and an inner grid of its view model; every
// change notice is logged by name.
struct SettingsFixture {
  // The grid comes first because the settings take a pointer to it together with the host's
  // panels. The notice handler is attached last, so anything raised while the settings are being
  // constructed is not logged.
  SettingsFixture() {
    Grid = new TInternalGrid(&Host, Host.View);
    Settings = std::make_unique<TVisualSettings>(TVisualSettings::TParts{
        &Host, Grid, {Host.Panels[dgRow], Host.Panels[dgCol], Host.Panels[dgPage]}, Host.Agg});
    Host.Settings = Settings.get();
    Settings->OnChanged = [this](TVisualSettings *, TVisualSetting S) { Notices << int(S); };
  }
  // Members are destroyed in reverse order of declaration, so Settings goes before Host. Clearing
  // the host's raw pointer here keeps it from pointing at a destroyed object while the host itself
  // is torn down.
  ~SettingsFixture() { Host.Settings = nullptr; }
  // Stops at the first button that fails the test. With no buttons at all the answer is true, so a
  // check made through it says something only while the host's panels hold buttons.
  bool AllButtons(const std::function<bool(TDimPivotPanel *)> &Test) const {
    for (TPivotPanel *P : Host.Panels)
      for (TDimPivotPanel *B : P->Buttons())
        if (!Test(B))
          return false;
    return true;
  }

  // Must stay declared before Settings: the settings are built from pointers into the host, and
  // this order lets the host outlive them.
  TPanelsHost Host;
  // A plain pointer that the fixture never deletes; the grid is constructed with the host as its
  // first argument.
  TInternalGrid *Grid;
  std::unique_ptr<TVisualSettings> Settings;
  // Holds the enumerators as numbers, in the order the notices arrived, so a repeated or surplus
  // notice shows up in a comparison.
  QList<int> Notices;
};

class VisualSettingsTest : public GuiTest::Fixture {};

// No setter is called here. The fonts are compared by address, not by look, so a grid that held
// equal copies of its own would fail.
TEST_F(VisualSettingsTest, TheDefaultsReachTheParts) {
  SettingsFixture F;
  TInternalGrid *G = F.Grid;
  EXPECT_EQ(F.Host.Color(), clBtnFace);
  EXPECT_EQ(G->DataColor(), clInfoBk);
  EXPECT_EQ(G->CaptionFont(), F.Settings->CaptionFont()) << "the grid draws with the settings' own fonts";
  EXPECT_EQ(G->LabelFont(), F.Settings->LabelFont());
  EXPECT_EQ(G->DataFont(), F.Settings->DataFont());
  EXPECT_EQ(F.Settings->CaptionFont()->Style(), TFontStyles(fsBold));
  EXPECT_EQ(F.Settings->DimPanelLines(), 1);
  EXPECT_EQ(F.Settings->PivotWidth(), 150);
  EXPECT_TRUE(F.Settings->ShowMoreIconsButton());
  // The handler was attached after construction, so the empty list shows that reading the
  // properties raises no notice; it says nothing of the construction itself.
  EXPECT_TRUE(F.Notices.isEmpty());
}

// To cover another setter, add a row to the table: the call, a test of what it changed, and the
// exact notices it must raise.
TEST_F(VisualSettingsTest, EachSetterHasItsEffect) {
  using S = TVisualSetting;
  struct Case {
    const char *Name;
    std::function<void(TVisualSettings &)> Set;
    std::function<bool(SettingsFixture &)> Effect;
    // The exact list expected: an empty one demands silence, and a notice sent twice fails as much
    // as one left out.
    QList<S> Notices;
  };
  // Three rows fix how a value that changes nothing is treated. Zero panel lines are refused,
  // leaving 1 and no notice; the colour schema set to xhcHighestIsHot stays silent; but
  // PivotVisible set to true still raises its notice although the panels were not hidden before. A
  // common early return for equal values in the setters would break that last row.
  const Case Cases[] = {
      {"BackgroundColor", [](auto &V) { V.SetBackgroundColor(clRed); },
       [](auto &F) {
         // The background has to reach the widget inside the panel that carries the buttons as
         // well as the panel, since each has a colour of its own.
         return F.Host.Color() == clRed && F.Grid->Color() == clRed && F.Host.Panels[dgRow]->Color() == clRed &&
                F.Host.Panels[dgPage]->ButtonHost()->Color() == clRed;
       },
       {S::BackgroundColor}},
      {"CaptionColor", [](auto &V) { V.SetCaptionColor(clRed); }, [](auto &F) { return F.Grid->CaptionColor() == clRed; },
       {S::CaptionColor}},
      {"DimPanelColor", [](auto &V) { V.SetDimPanelColor(clLime); },
       [](auto &F) {
         // Two things are checked for the buttons: the colour the column panel keeps for them, and
         // the colour of the buttons that exist already.
         return F.Host.Agg->Color() == clLime && F.Host.Panels[dgCol]->ButtonColor() == clLime &&
                F.AllButtons([](TDimPivotPanel *B) { return B->Color() == clLime; });
       },
       {S::DimPanelColor}},
      {"DimPanelLines 0 is ignored", [](auto &V) { V.SetDimPanelLines(0); },
       [](auto &F) { return F.Settings->DimPanelLines() == 1; }, {}},
      {"DimPanelLines", [](auto &V) { V.SetDimPanelLines(3); }, [](auto &F) { return F.Settings->DimPanelLines() == 3; },
       {S::DimPanelLines}},
      {"LabelColor", [](auto &V) { V.SetLabelColor(clRed); }, [](auto &F) { return F.Grid->LabelColor() == clRed; },
       {S::LabelColor}},
      {"LabelSumColor", [](auto &V) { V.SetLabelSumColor(clRed); },
       [](auto &F) { return F.Grid->LabelSumColor() == clRed; }, {S::LabelSumColor}},
      {"DataColor", [](auto &V) { V.SetDataColor(clRed); }, [](auto &F) { return F.Grid->DataColor() == clRed; },
       {S::DataColor}},
      {"GridLineColor", [](auto &V) { V.SetGridLineColor(clRed); },
       [](auto &F) { return F.Grid->GridLineColor() == clRed; }, {S::GridLineColor}},
      {"ColorSchema", [](auto &V) { V.SetColorSchema(xhcHighestIsCold); },
       [](auto &F) { return F.Grid->ColorSchema() == xhcHighestIsCold; }, {S::ColorSchema}},
      {"ColorSchema unchanged", [](auto &V) { V.SetColorSchema(xhcHighestIsHot); }, [](auto &) { return true; }, {}},
      {"VisualStyle", [](auto &V) { V.SetVisualStyle(vsXP); },
       [](auto &F) {
         // The style goes to the grid as an enumerator but to each button as a yes or no.
         return F.Grid->VisualStyle() == vsXP && F.AllButtons([](TDimPivotPanel *B) { return B->XPStyle(); });
       },
       {S::VisualStyle}},
      {"WordWrap", [](auto &V) { V.SetWordWrap(true); }, [](auto &F) { return F.Host.View->WordWrap(); },
       {S::WordWrap}},
      {"LowestSubLevelNode", [](auto &V) { V.SetLowestSubLevelNode(ltFunction); },
       [](auto &F) { return F.Host.View->SubLevelDepth() == 1; }, {S::LowestSubLevelNode}},
      {"FormatNulls", [](auto &V) { V.SetFormatNulls(true); },
       [](auto &F) { return F.Grid->FormatNulls() && F.Host.View->FormatNulls(); }, {S::FormatNulls}},
      {"ShowColorHint", [](auto &V) { V.SetShowColorHint(false); }, [](auto &F) { return !F.Grid->ShowColorHint(); },
       {S::ShowColorHint}},
      {"ShowPivotControlButton is the control's", [](auto &V) { V.SetShowPivotControlButton(false); },
       [](auto &F) { return !F.Settings->ShowPivotControlButton(); }, {S::ShowPivotControlButton}},
      {"PivotVisible", [](auto &V) { V.SetPivotVisible(false); },
       [](auto &F) {
         // The column panel must not be hidden itself. isHidden reads the widget's own flag, so
         // the result does not depend on whether a parent is on screen.
         return F.Host.Panels[dgRow]->isHidden() && F.Host.Panels[dgPage]->isHidden() &&
                !F.Host.Panels[dgCol]->isHidden();
       },
       {S::PivotVisible}},
      {"PivotVisible at its value still notifies", [](auto &V) { V.SetPivotVisible(true); },
       [](auto &F) { return !F.Host.Panels[dgRow]->isHidden(); }, {S::PivotVisible}},
      {"PivotWidth", [](auto &V) { V.SetPivotWidth(120); },
       [](auto &F) {
         // Row buttons span their panel.
         return F.Host.Panels[dgRow]->width() == 120 && F.Host.Agg->width() == 120 &&
                F.AllButtons([](TDimPivotPanel *B) {
                  // With a panel width of 120, buttons on the row panel are 4 pixels narrower,
                  // 116, while buttons on the other panels take the full 120.
                  return B->width() == (B->OwnerPanel()->GetKind() == dgRow ? 116 : 120);
                });
       },
       {S::PivotWidth}},
      {"ShowPopups", [](auto &V) { V.SetShowPopups(false); }, [](auto &F) { return !F.Grid->ShowPopups(); },
       {S::ShowPopups}},
      {"ShowExtraAttributes", [](auto &V) { V.SetShowExtraAttributes(false); },
       [](auto &F) { return !F.Grid->ShowExtraAttributes(); }, {S::ShowExtraAttributes}},
      {"ShowSummarySettings", [](auto &V) { V.SetShowSummarySettings(false); },
       [](auto &F) {
         // The buttons of the aggregate panel close up when one is hidden: without the summary
         // button, the pivot states button stands at 23.
         return F.Host.Agg->SummaryButton()->isHidden() && F.Host.Agg->PivotStatesButton()->x() == 23;
       },
       {S::ShowSummarySettings}},
      {"ShowDimensionSettings", [](auto &V) { V.SetShowDimensionSettings(false); },
       [](auto &F) {
         // Hiding the first button moves both others: the summary button takes the place at 3 and
         // the pivot states button the one at 23, a step of 20.
         return F.Host.Agg->DimMapButton()->isHidden() && F.Host.Agg->SummaryButton()->x() == 3 &&
                F.Host.Agg->PivotStatesButton()->x() == 23;
       },
       {S::ShowDimensionSettings}},
      {"ShowMoreIconsButton", [](auto &V) { V.SetShowMoreIconsButton(false); },
       [](auto &F) { return F.Host.Agg->PivotStatesButton()->isHidden() && !F.Settings->ShowMoreIconsButton(); },
       {S::ShowMoreIconsButton}},
      {"EditOnDoubleClick", [](auto &V) { V.SetEditOnDoubleClick(true); },
       [](auto &F) { return F.Grid->EditOnDoubleClick(); }, {S::EditOnDoubleClick}},
      {"ShowIcons", [](auto &V) { V.SetShowIcons(false); }, [](auto &F) { return !F.Grid->ShowIcons(); },
       {S::ShowIcons}},
      {"ShowAbsentTuples", [](auto &V) { V.SetShowAbsentTuples(true); },
       [](auto &F) { return F.Host.View->ShowAbsentTuples(); }, {S::ShowAbsentTuples}},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Name);
    // Built inside the loop so that each case starts from the defaults with an empty log; the rows
    // that expect no change rely on that.
    SettingsFixture F;
    C.Set(*F.Settings);
    EXPECT_TRUE(C.Effect(F));
    QList<int> Expected;
    for (S N : C.Notices)
      Expected << int(N);
    EXPECT_EQ(F.Notices, Expected);
  }
}

// The setter copies the values into the font object the settings already have. Its address must
// not change, because the grid draws with that same object.
TEST_F(VisualSettingsTest, FontsAreCopiedAndTheirChangesReachThePanels) {
  SettingsFixture F;
  // Declared after the fixture and so destroyed before it; the settings therefore have to copy its
  // values and must not keep its address.
  TFont Big;
  Big.SetSize(14);
  Big.SetName(u"DejaVu Serif"_qs);
  TFont *Own = F.Settings->DataFont();
  F.Settings->SetDataFont(&Big);
  EXPECT_EQ(F.Settings->DataFont(), Own) << "the property keeps the settings' own font";
  EXPECT_TRUE(Own->SameAs(Big));
  EXPECT_EQ(F.Grid->DataFont(), Own);
  F.Settings->SetDimPanelFont(&Big);
  EXPECT_TRUE(F.Host.Agg->Font().SameAs(Big));
  // The font is changed in place, without a setter of the settings. The size 9 reaches the panels
  // only because the settings react to a change of the font object itself.
  F.Settings->DimPanelFont()->SetSize(9);
  for (TPivotPanel *P : F.Host.Panels)
    EXPECT_EQ(P->Font().Size(), 9) << "a change of the panel font is applied again";
  EXPECT_EQ(F.Host.Agg->Font().Size(), 9);
}

// Compares the names and then some of the values written for the settings, once untouched and once
// after several changes.
TEST_F(VisualSettingsTest, WhatIsStoredAtTheDefaultsAndAfterChanges) {
  SettingsFixture F;
  TSettingsHolder Holder(F.Settings.get());
  // Collects each property name once, in the order written, from the lines that begin with the
  // settings' prefix; other lines of the component are passed over.
  auto StoredNames = [&] {
    QStringList Names;
    for (const QString &Line : ComponentToText(&Holder).split(u'\n')) {
      const QString T = Line.trimmed();
      if (T.startsWith(u"VisualSettings."_qs)) {
        // The prefix is 15 characters long. From "VisualSettings.VisualStyle = vsXP" the part up
        // to the blank leaves "VisualStyle"; for a property with parts, such as "CaptionFont.Size
        // = 9", the cut at the dot then leaves "CaptionFont".
        const QString Name = T.mid(15).section(u' ', 0, 0).section(u'.', 0, 0);
        if (!Names.contains(Name))
          Names << Name;
      }
    }
    return Names;
  };
  // Even with nothing changed, the four fonts and ShowMoreIconsButton are written; the other
  // properties are left out at their defaults.
  EXPECT_EQ(StoredNames(), (QStringList{u"CaptionFont"_qs, u"DimPanelFont"_qs, u"LabelFont"_qs, u"DataFont"_qs,
                                        u"ShowMoreIconsButton"_qs}));
  F.Settings->SetDataColor(clWhite);
  F.Settings->SetVisualStyle(vsXP);
  // 150 is the default width, so setting it must not make PivotWidth appear in the list below.
  F.Settings->SetPivotWidth(150);
  F.Settings->SetShowPopups(false);
  F.Settings->SetShowMoreIconsButton(false);
  // The order is that of the writer, not of the setter calls: DataColor was set first, yet it
  // stands between LabelFont and DataFont.
  EXPECT_EQ(StoredNames(), (QStringList{u"CaptionFont"_qs, u"DimPanelFont"_qs, u"LabelFont"_qs, u"DataColor"_qs,
                                        u"DataFont"_qs, u"VisualStyle"_qs, u"ShowPopups"_qs,
                                        u"ShowMoreIconsButton"_qs}));
  // Enumerators, booleans and colours are written as identifiers, not as numbers.
  const QString Text = ComponentToText(&Holder);
  EXPECT_TRUE(Text.contains(u"VisualSettings.VisualStyle = vsXP"_qs)) << Text.toStdString();
  EXPECT_TRUE(Text.contains(u"VisualSettings.ShowMoreIconsButton = False"_qs));
  EXPECT_TRUE(Text.contains(u"VisualSettings.DataColor = clWhite"_qs));
}

} // namespace
