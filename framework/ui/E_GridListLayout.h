#pragma once
// The appearance dialog "Ustawienia wyglądu przeglądarki": a browser frame's colours,
// font, lines, graphics and row numbers, with a live sample grid.

#include "framework/controls/E_OkCancelDlg.h"
#include "platform/gui/Color.h"
#include "platform/gui/Font.h"

#include <memory>

class QCheckBox;
class QFontComboBox;
class QPushButton;
class TClientDataSet;
class TDataSource;
class TGridList;
class TGridListLayout;

class TEGridListLayout : public TEOkCancelDlg {
  Q_OBJECT

public:
  explicit TEGridListLayout(QWidget *AOwner = nullptr);
  ~TEGridListLayout() override;

  void LoadFrom(TGridListLayout *Layout);
  void SaveTo(TGridListLayout *Layout);
  // The sample follows the dialog's settings.
  void RefreshSample();

  // The four colours: background, tag, font, status.
  TColor Colors[4] = {clWhite, clWhite, clBlack, clGray};
  QPushButton *ColorButtons[4];
  QCheckBox *cbVLines, *cbHLines, *cbGraphics, *cbLP, *cbTitles;
  QFontComboBox *FontCombo;
  QPushButton *btFont;
  TFont DialogFont;
  TGridList *GL;
  TClientDataSet *Sample;

private:
  void ShowColor(int Index);
  void OptionChanged();
  TDataSource *FSampleSource;
  QPixmap FPicture;
};

// Loads the dialog from Layout, shows it modally and on OK writes Layout back.
bool EditGridListLayout(TGridListLayout *Layout);
