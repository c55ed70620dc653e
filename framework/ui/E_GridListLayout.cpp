/*
 * Edits a grid's appearance on working values: LoadFrom copies the layout's settings into the
 * dialog, each change is shown at once on a sample grid, and SaveTo copies the values back after
 * OK. Colors and DialogFont are the shared state, while the check boxes hold their switches
 * themselves. User changes reach RefreshSample directly or through OptionChanged; LoadFrom blocks
 * the signals instead and refreshes once at its end. The sample grid reads a small in-memory data
 * set that the dialog creates and frees.
 */
#include "framework/ui/E_GridListLayout.h"

#include "framework/controls/JDBGrid.h"
#include "framework/ui/F_GridList.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Fields.h"
#include "platform/gui/ColorDialog.h"
#include "platform/gui/FontDialog.h"
#include "platform/rtl/DateTime.h"

#include <QCheckBox>
#include <QFontComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

TEGridListLayout::TEGridListLayout(QWidget *AOwner) : TEOkCancelDlg(AOwner) {
  setObjectName(QStringLiteral("EGridListLayout"));
  setWindowTitle(QStringLiteral("Ustawienia wyglądu przeglądarki"));
  auto *Tabs = new QTabWidget(ClientArea());
  ClientLayout()->addWidget(Tabs);
  auto *Page = new QWidget(Tabs);
  Tabs->addTab(Page, QStringLiteral("Ustawienia"));
  auto *PageLayout = new QVBoxLayout(Page);
  auto *Colours = new QGroupBox(QStringLiteral("Czcionka i kolory"), Page);
  auto *Form = new QFormLayout(Colours);
  const char *Labels[] = {"Kolor tła:", "Kolor zaznacz.:", "Kolor czcionki:", "Kolor statusu:"};
  for (int I = 0; I < 4; ++I) {
    ColorButtons[I] = new QPushButton(Colours);
    Form->addRow(QString::fromUtf8(Labels[I]), ColorButtons[I]);
    connect(ColorButtons[I], &QPushButton::clicked, this, [this, I] {
      TColor C = Colors[I];
      if (ExecuteColorDialog(C)) {
        Colors[I] = C;
        ShowColor(I);
        OptionChanged();
      }
    });
  }
  FontCombo = new QFontComboBox(Colours);
  Form->addRow(FontCombo);
  connect(FontCombo, &QFontComboBox::currentFontChanged, this, [this](const QFont &F) {
    DialogFont.SetName(F.family());
    RefreshSample();
  });
  btFont = new QPushButton(QStringLiteral("Czcionka..."), Colours);
  Form->addRow(btFont);
  connect(btFont, &QPushButton::clicked, this, [this] {
    if (!ExecuteFontDialog(DialogFont))
      return;
    // setCurrentFont would emit currentFontChanged and run the combo's handler as well. With the
    // signal blocked, the sample is refreshed once, by OptionChanged below.
    FontCombo->blockSignals(true);
    FontCombo->setCurrentFont(QFont(DialogFont.Name()));
    FontCombo->blockSignals(false);
    // The font dialog can change the colour too. OptionChanged copies Colors[2] into DialogFont,
    // so without this line the old colour would overwrite the one just picked.
    Colors[2] = DialogFont.Color();
    ShowColor(2);
    OptionChanged();
  });
  PageLayout->addWidget(Colours);
  auto *Lines = new QGroupBox(QStringLiteral("Linie i grafika"), Page);
  auto *LinesLayout = new QVBoxLayout(Lines);
  cbVLines = new QCheckBox(QStringLiteral("Linie pionowe"), Lines);
  cbHLines = new QCheckBox(QStringLiteral("Linie poziome"), Lines);
  cbGraphics = new QCheckBox(QStringLiteral("Pokazuj grafikę"), Lines);
  cbLP = new QCheckBox(QStringLiteral("Pokazuj liczbę porządkową"), Lines);
  cbTitles = new QCheckBox(QStringLiteral("Pokaż nagłówek"), Lines);
  // Set before the toggled signal is connected, because OptionChanged works on GL, which is
  // created further down.
  cbTitles->setChecked(true);
  for (QCheckBox *B : {cbVLines, cbHLines, cbGraphics, cbLP, cbTitles}) {
    LinesLayout->addWidget(B);
    connect(B, &QCheckBox::toggled, this, [this] { OptionChanged(); });
  }
  PageLayout->addWidget(Lines);

  // The sample.
  auto *SampleBox = new QGroupBox(Page);
  auto *SampleLayout = new QVBoxLayout(SampleBox);
  Sample = new TClientDataSet();
  Sample->FieldDefs().Add(QStringLiteral("ID"), ftInteger);
  Sample->FieldDefs().Add(QStringLiteral("Nazwa"), ftString, 60);
  Sample->FieldDefs().Add(QStringLiteral("Wykonano"), ftDate);
  Sample->CreateDataSet();
  Sample->FieldByName(QStringLiteral("Wykonano"))->SetDisplayLabel(QStringLiteral("Wykonano..."));
  if (auto *Done = qobject_cast<TDateTimeField *>(Sample->FieldByName(QStringLiteral("Wykonano"))))
    Done->SetDisplayFormat(QStringLiteral("ddd yyyy-mm-dd"));
  const TDateTime Today = Date();
  // The last number is an age in days: 18 gives a date 18 days before today.
  const std::tuple<int, const char *, int> Rows[] = {{1, "Przedsiębiorstwo Handlowe Kelmo", 18},
                                                     {2, "<nieznany>", 1},
                                                     {8, "Użytkonik systemu", 345},
                                                     {191, "Hurtownia Zachód Sp. z o.o.", 2}};
  for (const auto &[Id, Name, Ago] : Rows)
    Sample->AppendRecord({Id, Variant(QString::fromUtf8(Name)), Variant::FromDate(Today - Ago)});
  // Last goes to ID 191 and Prior steps back to ID 8, so the current row is not the ID 2 row,
  // which carries the tag colour.
  Sample->Last();
  Sample->Prior();
  FSampleSource = new TDataSource();
  FSampleSource->SetDataSet(Sample);
  GL = new TGridList(SampleBox);
  GL->setObjectName(QStringLiteral("GL"));
  GL->SetOptions(TDBGridOptions(dgIndicator | dgRowLines | dgColLines | dgTitles | dgRowSelect));
  GL->SetDataSource(FSampleSource);
  FPicture = QPixmap(16, 16);
  FPicture.fill(QColor(0x40, 0x80, 0xC0));
  GL->OnNeedGraphic = [this](TObject *, int Col, TAlignBmp &, QPixmap &Graphic) {
    if (Col == 0)
      Graphic = FPicture;
  };
  // Colors[1] is read at each call, so a repaint is enough to show a newly chosen tag colour.
  GL->OnGetCellParams = [this](TObject *, TColumnEH *, TFont *, TColor &Background, TGridDrawState) {
    if (Sample->FieldByName(QStringLiteral("ID"))->AsInteger() == 2)
      Background = Colors[1];
  };
  SampleLayout->addWidget(GL);
  PageLayout->addWidget(SampleBox, 1);
  resize(460, 560);
}

TEGridListLayout::~TEGridListLayout() {
  // The grid is a child widget and is deleted by the base class after this body, so it must let go
  // of the source before the source and the data set are freed.
  GL->SetDataSource(nullptr);
  delete FSampleSource;
  delete Sample;
}

void TEGridListLayout::ShowColor(int Index) {
  const QColor C = ColorToQColor(ColorToRGB(Colors[Index]));
  ColorButtons[Index]->setStyleSheet(QStringLiteral("background-color: %1").arg(C.name()));
}

// Colors[2] is the leading copy of the font colour; it goes into DialogFont first because
// RefreshSample takes the colour from the font.
void TEGridListLayout::OptionChanged() {
  DialogFont.SetColor(Colors[2]);
  RefreshSample();
}

void TEGridListLayout::RefreshSample() {
  GL->SetColor(Colors[0]);
  GL->Font().Assign(&DialogFont);
  // Starting from the current options keeps the flags set in the constructor that have no line
  // switch here, such as dgRowSelect. The horizontal box drives the row lines and the vertical box
  // the column lines.
  TDBGridOptions O = GL->Options();
  O.setFlag(dgRowLines, cbHLines->isChecked());
  O.setFlag(dgColLines, cbVLines->isChecked());
  GL->SetOptions(O);
  GL->SetShowGraphics(cbGraphics->isChecked());
  GL->SetShowLP(cbLP->isChecked());
  // The indicator column shows either row numbers or the record pointer, not both.
  GL->SetIndicators(cbLP->isChecked() ? TGridIndicators{ikRowNumber} : TGridIndicators{ikRecordPointer});
  GL->update();
}

void TEGridListLayout::LoadFrom(TGridListLayout *Layout) {
  Colors[0] = TColor(Layout->Color());
  Colors[1] = TColor(Layout->ColorTag());
  Colors[3] = TColor(Layout->ColorStatus1());
  // A layout without a font leaves DialogFont and Colors[2] as they were; in a new dialog that
  // colour is clBlack.
  if (Layout->Font()) {
    DialogFont.Assign(Layout->Font());
    Colors[2] = Layout->Font()->Color();
  }
  for (int I = 0; I < 4; ++I)
    ShowColor(I);
  // Unblocked, each box that changes would run OptionChanged while the boxes after it still hold
  // their old state. The single refresh at the end sees all the loaded values.
  for (QCheckBox *B : {cbVLines, cbHLines, cbGraphics, cbLP})
    B->blockSignals(true);
  cbVLines->setChecked(Layout->VLines());
  cbHLines->setChecked(Layout->HLines());
  cbGraphics->setChecked(Layout->ShowGraphics());
  cbLP->setChecked(Layout->ShowLP());
  for (QCheckBox *B : {cbVLines, cbHLines, cbGraphics, cbLP})
    B->blockSignals(false);
  FontCombo->blockSignals(true);
  FontCombo->setCurrentFont(QFont(DialogFont.Name()));
  FontCombo->blockSignals(false);
  RefreshSample();
}

void TEGridListLayout::SaveTo(TGridListLayout *Layout) {
  Layout->SetColor(int(Colors[0]));
  Layout->SetColorTag(int(Colors[1]));
  Layout->SetColorStatus1(int(Colors[3]));
  Layout->SetVLines(cbVLines->isChecked());
  Layout->SetHLines(cbHLines->isChecked());
  // The font carries its colour into the layout, so Colors[2] has to be in it before SetFont.
  DialogFont.SetColor(Colors[2]);
  Layout->SetFont(&DialogFont);
  Layout->SetShowGraphics(cbGraphics->isChecked());
  Layout->SetShowLP(cbLP->isChecked());
}

// Returns false for a null layout and after a cancel; in both cases nothing has been written,
// since SaveTo runs only once Execute has returned true.
bool EditGridListLayout(TGridListLayout *Layout) {
  if (!Layout)
    return false;
  TEGridListLayout Dialog;
  Dialog.LoadFrom(Layout);
  if (!Dialog.Execute())
    return false;
  Dialog.SaveTo(Layout);
  return true;
}
