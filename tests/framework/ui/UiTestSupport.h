#pragma once
// Shared set-up of the user-interface services' tests: Polish settings, real events and
// the modal driver.

#include "platform/gui/GuiTestSupport.h"
#include "platform/gui/ModalDriver.h"
#include "platform/rtl/FormatSettings.h"

#include <QAbstractItemView>

class UiFixture : public GuiTest::Fixture {
protected:
  UiFixture() : Settings(TFormatSettings::Polish()) {}
  TFormatSettingsScope Settings;
};

template <class T> T *Child(QWidget &Form, const char *Name) {
  T *W = Form.findChild<T *>(QLatin1String(Name));
  EXPECT_NE(W, nullptr) << Name;
  return W;
}

// A click (or a double click) in the middle of a view's row.
inline void ClickRow(QAbstractItemView *View, const QModelIndex &Index, bool Double = false) {
  const QPoint P = View->visualRect(Index).center();
  if (Double)
    GuiTest::DoubleClick(View->viewport(), P);
  else
    GuiTest::Click(View->viewport(), P);
}
