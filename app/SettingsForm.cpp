/*
 * Carries the grid's visual settings between the grid and a dialog that edits them. Read takes a
 * snapshot into TGridVisualValues, SetValues puts it into the controls, Values builds a new
 * snapshot from the controls, and WriteTo applies one to the settings. The dialog itself changes
 * nothing in the grid: its buttons just set the modal result. Colours and fonts are edited in
 * TColorPanel, which holds the picked values until Values collects them. A new setting has to be
 * added to all four steps, or it is lost on the way.
 */
#include "app/SettingsForm.h"

#include "cube/grid/xhVisualSettings.h"
#include "cube/grid/xhVorantisGrid.h"
#include "platform/gui/ColorDialog.h"
#include "platform/gui/FontDialog.h"
#include "platform/gui/UpDown.h"
#include "platform/rtl/FloatText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

// ChartFollowsMouse is not among the visual settings, so the caller supplies it and it travels in
// the same snapshot.
TGridVisualValues TGridVisualValues::Read(const TVisualSettings &S, bool ChartFollowsMouse) {
  TGridVisualValues V;
  V.VisualStyle = S.VisualStyle();
  V.ColorSchema = S.ColorSchema();
  V.ShowColorHint = S.ShowColorHint();
  V.PivotVisible = S.PivotVisible();
  V.ShowPopups = S.ShowPopups();
  V.ShowPivotControlButton = S.ShowPivotControlButton();
  V.ShowDimensionSettings = S.ShowDimensionSettings();
  V.ShowSummarySettings = S.ShowSummarySettings();
  V.ShowMoreIconsButton = S.ShowMoreIconsButton();
  V.LowestSubLevelNode = S.LowestSubLevelNode();
  V.BackgroundColor = S.BackgroundColor();
  V.DimPanelColor = S.DimPanelColor();
  V.CaptionColor = S.CaptionColor();
  V.LabelColor = S.LabelColor();
  V.DataColor = S.DataColor();
  V.LabelSumColor = S.LabelSumColor();
  V.GridLineColor = S.GridLineColor();
  // Fonts are copied by content into the snapshot's own objects, so editing the snapshot leaves
  // the grid's fonts alone.
  V.CaptionFont->Assign(*S.CaptionFont());
  V.LabelFont->Assign(*S.LabelFont());
  V.DataFont->Assign(*S.DataFont());
  V.DimPanelFont->Assign(*S.DimPanelFont());
  V.WordWrap = S.WordWrap();
  V.PivotWidth = S.PivotWidth();
  V.DimPanelLines = S.DimPanelLines();
  V.ChartFollowsMouse = ChartFollowsMouse;
  return V;
}

// ChartFollowsMouse is not written here, as TVisualSettings does not take it; the caller has to
// apply it separately. The other values are all passed on, changed or not.
void TGridVisualValues::WriteTo(TVisualSettings &S) const {
  S.SetVisualStyle(VisualStyle);
  S.SetColorSchema(ColorSchema);
  S.SetShowColorHint(ShowColorHint);
  S.SetPivotVisible(PivotVisible);
  S.SetShowPopups(ShowPopups);
  S.SetShowPivotControlButton(ShowPivotControlButton);
  S.SetShowDimensionSettings(ShowDimensionSettings);
  S.SetShowSummarySettings(ShowSummarySettings);
  S.SetShowMoreIconsButton(ShowMoreIconsButton);
  S.SetLowestSubLevelNode(LowestSubLevelNode);
  S.SetBackgroundColor(BackgroundColor);
  S.SetDimPanelColor(DimPanelColor);
  S.SetCaptionColor(CaptionColor);
  S.SetLabelColor(LabelColor);
  S.SetDataColor(DataColor);
  S.SetLabelSumColor(LabelSumColor);
  S.SetGridLineColor(GridLineColor);
  S.SetCaptionFont(CaptionFont.get());
  S.SetLabelFont(LabelFont.get());
  S.SetDataFont(DataFont.get());
  S.SetDimPanelFont(DimPanelFont.get());
  S.SetWordWrap(WordWrap);
  S.SetPivotWidth(PivotWidth);
  S.SetDimPanelLines(DimPanelLines);
}

// --- Colour panels ----------------------------------------------------------------------

TColorPanel::TColorPanel(const QString &Name, bool WithFont, QWidget *Parent) : QFrame(Parent) {
  setObjectName(Name);
  setFrameShape(QFrame::Panel);
  setFrameShadow(QFrame::Sunken);
  // Without this the panel would not paint its palette's Window colour, which is how ShowColor
  // displays the choice.
  setAutoFillBackground(true);
  setMinimumSize(60, 24);
  // A panel made without a font has no sample label and its FFont stays null; code that reads the
  // font must know which kind it has.
  if (WithFont) {
    FFont = std::make_unique<TFont>();
    FFontLabel = new QLabel(QStringLiteral("Text"), this);
    FFontLabel->setObjectName(Name + QStringLiteral("Font"));
    // The sample's clicks are taken by eventFilter, so a click on the text edits the font and one
    // beside it edits the colour.
    FFontLabel->installEventFilter(this);
    auto *Layout = new QHBoxLayout(this);
    // Narrow margins: the sample keeps the panel's height for its font.
    Layout->setContentsMargins(4, 2, 4, 2);
    Layout->addWidget(FFontLabel, 0, Qt::AlignCenter);
  }
  ShowColor();
}

void TColorPanel::SetColor(TColor Value) {
  FColor = Value;
  ShowColor();
}

// Keeps a copy of the font and redraws the sample with it. Panels made without a font ignore the
// call.
void TColorPanel::SetLabelFont(const TFont &Value) {
  if (!FFont)
    return;
  FFont->Assign(Value);
  FFontLabel->setFont(FFont->Handle());
  // A QFont carries no colour, so the font's colour is shown through the label's palette.
  QPalette P = FFontLabel->palette();
  P.setColor(QPalette::WindowText, ColorToQColor(FFont->Color()));
  FFontLabel->setPalette(P);
}

// Must follow each change of FColor, since the palette is the only place the colour becomes
// visible.
void TColorPanel::ShowColor() {
  QPalette P = palette();
  P.setColor(QPalette::Window, ColorToQColor(FColor));
  setPalette(P);
}

void TColorPanel::mouseReleaseEvent(QMouseEvent *Event) {
  QFrame::mouseReleaseEvent(Event);
  // The dialog starts from the current colour and works on a copy, so the panel changes only when
  // the dialog is accepted.
  TColor Picked = FColor;
  if (ExecuteColorDialog(Picked))
    SetColor(Picked);
}

bool TColorPanel::eventFilter(QObject *Watched, QEvent *Event) {
  if (Watched == FFontLabel && Event->type() == QEvent::MouseButtonRelease) {
    // The font dialog edits a copy; when it is cancelled, FFont and the sample stay as they were.
    TFont F;
    F.Assign(*FFont);
    if (ExecuteFontDialog(F))
      SetLabelFont(F);
    // The release is consumed even after a cancel. Otherwise it would pass on to the parent panel,
    // whose mouseReleaseEvent would open the colour dialog as well.
    return true;
  }
  return QFrame::eventFilter(Watched, Event);
}

// --- The dialog -------------------------------------------------------------------------

namespace {

// The object name repeats the member's name, which lets the control be found by name from outside.
QCheckBox *CheckBox(QWidget *Parent, const char *Name, const QString &Caption) {
  auto *B = new QCheckBox(Caption, Parent);
  B->setObjectName(QLatin1String(Name));
  return B;
}

QRadioButton *Radio(QWidget *Parent, const char *Name, const QString &Caption) {
  auto *B = new QRadioButton(Caption, Parent);
  B->setObjectName(QLatin1String(Name));
  return B;
}

} // namespace

TSettingsFRM::TSettingsFRM(QWidget *Owner) : TForm(Owner) {
  setObjectName(QStringLiteral("SettingsFRM"));
  setWindowTitle(QStringLiteral("Visual Settings"));
  auto *Main = new QVBoxLayout(this);
  // Two columns, so the dialog stays lower than a small screen: the options on the left,
  // the fonts, colours and visibility on the right.
  auto *Columns = new QHBoxLayout;
  auto *Left = new QVBoxLayout;
  auto *Right = new QVBoxLayout;
  Columns->addLayout(Left);
  Columns->addLayout(Right);
  Main->addLayout(Columns);

  auto *Options = new QGroupBox(QStringLiteral("Opcje"), this);
  auto *OptionsLayout = new QGridLayout(Options);
  cbLowestNode = new QComboBox(Options);
  cbLowestNode->setObjectName(QStringLiteral("cbLowestNode"));
  // The order of the items is the order of TSubLevelNodeType: SetValues uses the enum's number as
  // the index and Values casts the index back. Reordering or inserting an item here alone would
  // select the wrong level.
  cbLowestNode->addItems({QStringLiteral("Summary"), QStringLiteral("Function"), QStringLiteral("SubFunction")});
  // The texts are only starting values; SetValues replaces them, and so does showEvent when a grid
  // is set. The up-down works on the edit, and Values reads the edit's text.
  nPivotWidth = new QLineEdit(QStringLiteral("10"), Options);
  nPivotWidth->setObjectName(QStringLiteral("nPivotWidth"));
  udPivotWidth = new TUpDown(Options);
  udPivotWidth->SetAssociate(nPivotWidth);
  udPivotWidth->SetRange(0, 10000);
  nPivotLines = new QLineEdit(QStringLiteral("1"), Options);
  nPivotLines->setObjectName(QStringLiteral("nPivotLines"));
  udPivotLines = new TUpDown(Options);
  udPivotLines->SetAssociate(nPivotLines);
  udPivotLines->SetRange(1, 100);
  OptionsLayout->addWidget(cbLowestNode, 0, 0, 1, 3);
  OptionsLayout->addWidget(nPivotWidth, 1, 0);
  OptionsLayout->addWidget(udPivotWidth, 1, 1);
  OptionsLayout->addWidget(nPivotLines, 2, 0);
  OptionsLayout->addWidget(udPivotLines, 2, 1);
  Left->addWidget(Options);

  auto *Styles = new QGroupBox(QStringLiteral(" Style wizualne"), this);
  auto *StylesLayout = new QVBoxLayout(Styles);
  // Radio buttons exclude each other within one parent, so the styles and the colour schemas need
  // separate group boxes to keep two independent choices.
  rbNormal = Radio(Styles, "rbNormal", QStringLiteral("Płaski"));
  rbXP = Radio(Styles, "rbXP", QStringLiteral("Styl XP"));
  StylesLayout->addWidget(rbNormal);
  StylesLayout->addWidget(rbXP);
  Left->addWidget(Styles);

  auto *Schema = new QGroupBox(QStringLiteral(" Schemat kolorów wartości "), this);
  auto *SchemaLayout = new QVBoxLayout(Schema);
  rbHighestIsHot = Radio(Schema, "rbHighestIsHot", QStringLiteral("Koloruj narastająco"));
  rbHighestIsCold = Radio(Schema, "rbHighestIsCold", QStringLiteral("Koloruj melejąco"));
  cbShowColorHint = CheckBox(Schema, "cbShowColorHint", QStringLiteral("Pokazuj podpowiedzi"));
  SchemaLayout->addWidget(rbHighestIsHot);
  SchemaLayout->addWidget(rbHighestIsCold);
  SchemaLayout->addWidget(cbShowColorHint);
  Left->addWidget(Schema);

  WordWrapCB = CheckBox(this, "WordWrapCB", QStringLiteral("Zawijaj"));
  Left->addWidget(WordWrapCB);
  Left->addStretch(1);

  auto *Colors = new QGroupBox(QStringLiteral("Czcionki i kolory"), this);
  auto *ColorsLayout = new QGridLayout(Colors);
  // The flag must stay true for these four panels: SetValues gives each a font, and Values
  // dereferences the font of each. The three panels made with false have a colour alone.
  CaptionColorPanel = new TColorPanel(QStringLiteral("CaptionColorPanel"), true, Colors);
  LabelColorPanel = new TColorPanel(QStringLiteral("LabelColorPanel"), true, Colors);
  DataColorPanel = new TColorPanel(QStringLiteral("DataColorPanel"), true, Colors);
  DimPanelColorPanel = new TColorPanel(QStringLiteral("DimPanelColorPanel"), true, Colors);
  BackgroundColorPanel = new TColorPanel(QStringLiteral("BackgroundColorPanel"), false, Colors);
  LabelSumColorPanel = new TColorPanel(QStringLiteral("LabelSumColorPanel"), false, Colors);
  GridLineColorPanel = new TColorPanel(QStringLiteral("GridLineColorPanel"), false, Colors);
  const std::pair<TColorPanel *, const char *> Panels[] = {
      {CaptionColorPanel, "Nagłówki"},       {LabelColorPanel, "Etykiety"},
      {DataColorPanel, "Dane"},               {DimPanelColorPanel, "Panel wymiarów"},
      {BackgroundColorPanel, "Tło"},          {LabelSumColorPanel, "Sumy etykiet"},
      {GridLineColorPanel, "Linie siatki"}};
  int Row = 0;
  // The row number grows only after the panel is placed, so a caption and its panel share a row:
  // "Nagłówki" in row 0, "Linie siatki" in row 6.
  for (const auto &[Panel, Caption] : Panels) {
    ColorsLayout->addWidget(new QLabel(QString::fromUtf8(Caption), Colors), Row, 0);
    ColorsLayout->addWidget(Panel, Row++, 1);
  }
  Right->addWidget(Colors);

  auto *Visibility = new QGroupBox(QStringLiteral("Visiblity Settings"), this);
  auto *VisibilityLayout = new QVBoxLayout(Visibility);
  cbShowPivot = CheckBox(Visibility, "cbShowPivot", QStringLiteral("Panele wymiarów"));
  cbShowPopups = CheckBox(Visibility, "cbShowPopups", QStringLiteral("Menu podręczne"));
  cbShowPivotBtn = CheckBox(Visibility, "cbShowPivotBtn", QStringLiteral("Przycisk paneli"));
  cbShowDimension = CheckBox(Visibility, "cbShowDimension", QStringLiteral("Ustawienia wymiarów"));
  cbShowSummary = CheckBox(Visibility, "cbShowSummary", QStringLiteral("Ustawienia agregacji"));
  // This box stands for ShowMoreIconsButton, despite its different name.
  cbShowSavePivot = CheckBox(Visibility, "cbShowSavePivot", QStringLiteral("Zapis układu"));
  // Stands for ChartFollowsMouse, the one value here that does not come from the visual settings.
  cbChartVisible = CheckBox(Visibility, "cbChartVisible", QStringLiteral("Wykres podręczny"));
  for (QCheckBox *B :
       {cbShowPivot, cbShowPopups, cbShowPivotBtn, cbShowDimension, cbShowSummary, cbShowSavePivot, cbChartVisible})
    VisibilityLayout->addWidget(B);
  Right->addWidget(Visibility);
  Right->addStretch(1);

  btnOK = new QPushButton(QStringLiteral("OK"), this);
  btnOK->setDefault(true);
  btnCancel = new QPushButton(QStringLiteral("Anuluj"), this);
  connect(btnOK, &QPushButton::clicked, this, [this] { SetModalResult(mrOk); });
  connect(btnCancel, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
  auto *Buttons = new QHBoxLayout;
  Buttons->addStretch(1);
  Buttons->addWidget(btnOK);
  Buttons->addWidget(btnCancel);
  Main->addLayout(Buttons);
}

// With a grid set, the pivot width and the line count are read again from it at each show and
// replace what SetValues put there. To open the dialog with other numbers, set them after the show
// or leave the grid unset. Without a grid the numbers from SetValues stay.
void TSettingsFRM::showEvent(QShowEvent *Event) {
  if (FGrid) {
    nPivotWidth->setText(QString::number(FGrid->VisualSettings()->PivotWidth()));
    nPivotLines->setText(QString::number(FGrid->VisualSettings()->DimPanelLines()));
  }
  TForm::showEvent(Event);
}

void TSettingsFRM::SetValues(const TGridVisualValues &V) {
  // Both buttons of a pair are set, but the one that becomes checked does the work: Qt ignores
  // unchecking the checked button of an exclusive group. Going from vsNormal to vsXP, the first
  // line has no effect and the second checks rbXP, which clears rbNormal.
  rbNormal->setChecked(V.VisualStyle == vsNormal);
  rbXP->setChecked(V.VisualStyle == vsXP);
  rbHighestIsHot->setChecked(V.ColorSchema == xhcHighestIsHot);
  rbHighestIsCold->setChecked(V.ColorSchema == xhcHighestIsCold);
  cbShowColorHint->setChecked(V.ShowColorHint);
  cbShowPivot->setChecked(V.PivotVisible);
  cbShowPopups->setChecked(V.ShowPopups);
  cbShowPivotBtn->setChecked(V.ShowPivotControlButton);
  cbShowDimension->setChecked(V.ShowDimensionSettings);
  cbShowSummary->setChecked(V.ShowSummarySettings);
  cbShowSavePivot->setChecked(V.ShowMoreIconsButton);
  // An index outside the list leaves the box with no selection, which Values handles.
  cbLowestNode->setCurrentIndex(int(V.LowestSubLevelNode));
  BackgroundColorPanel->SetColor(V.BackgroundColor);
  DimPanelColorPanel->SetColor(V.DimPanelColor);
  CaptionColorPanel->SetColor(V.CaptionColor);
  LabelColorPanel->SetColor(V.LabelColor);
  DataColorPanel->SetColor(V.DataColor);
  LabelSumColorPanel->SetColor(V.LabelSumColor);
  GridLineColorPanel->SetColor(V.GridLineColor);
  CaptionColorPanel->SetLabelFont(*V.CaptionFont);
  LabelColorPanel->SetLabelFont(*V.LabelFont);
  DataColorPanel->SetLabelFont(*V.DataFont);
  DimPanelColorPanel->SetLabelFont(*V.DimPanelFont);
  WordWrapCB->setChecked(V.WordWrap);
  nPivotWidth->setText(QString::number(V.PivotWidth));
  nPivotLines->setText(QString::number(V.DimPanelLines));
  cbChartVisible->setChecked(V.ChartFollowsMouse);
}

// Builds the snapshot from the controls alone, without looking at the grid, so it can be called
// after the dialog has closed as long as the form exists.
TGridVisualValues TSettingsFRM::Values() const {
  TGridVisualValues V;
  V.PivotWidth = StrToInt(nPivotWidth->text());
  V.DimPanelLines = StrToInt(nPivotLines->text());
  // With neither button checked the result is vsNormal, and in the same way the schema below falls
  // back to xhcHighestIsHot.
  V.VisualStyle = rbXP->isChecked() ? vsXP : vsNormal;
  V.ColorSchema = rbHighestIsCold->isChecked() ? xhcHighestIsCold : xhcHighestIsHot;
  V.ShowColorHint = cbShowColorHint->isChecked();
  V.PivotVisible = cbShowPivot->isChecked();
  V.ShowPopups = cbShowPopups->isChecked();
  V.ShowPivotControlButton = cbShowPivotBtn->isChecked();
  V.ShowDimensionSettings = cbShowDimension->isChecked();
  V.ShowSummarySettings = cbShowSummary->isChecked();
  V.ShowMoreIconsButton = cbShowSavePivot->isChecked();
  // The bound keeps the cast inside the enum: with nothing selected the index is -1 and becomes 0,
  // the first level.
  V.LowestSubLevelNode = TSubLevelNodeType(qBound(0, cbLowestNode->currentIndex(), int(ltSubFunction)));
  V.BackgroundColor = BackgroundColorPanel->Color();
  V.DimPanelColor = DimPanelColorPanel->Color();
  V.CaptionColor = CaptionColorPanel->Color();
  V.LabelColor = LabelColorPanel->Color();
  V.DataColor = DataColorPanel->Color();
  V.LabelSumColor = LabelSumColorPanel->Color();
  V.GridLineColor = GridLineColorPanel->Color();
  // Copied by content, so the returned fonts are independent of the panels and remain valid after
  // the dialog is destroyed.
  V.CaptionFont->Assign(*CaptionColorPanel->LabelFont());
  V.LabelFont->Assign(*LabelColorPanel->LabelFont());
  V.DataFont->Assign(*DataColorPanel->LabelFont());
  V.DimPanelFont->Assign(*DimPanelColorPanel->LabelFont());
  V.WordWrap = WordWrapCB->isChecked();
  V.ChartFollowsMouse = cbChartVisible->isChecked();
  return V;
}
