// The date editor asks the one factory for its popup, hands it its text and takes the
// popup's value only when the popup is accepted.

#include "GuiTestSupport.h"

#include "platform/gui/DateEdit.h"
#include "platform/rtl/FormatSettings.h"

namespace {

class TFakePopup : public TPopupWindow {
public:
  using TPopupWindow::TPopupWindow;

  Variant Value;
  QList<int> Keys;

  Variant GetValue() const override { return Value; }
  void SetValue(const Variant &V) override { Value = V; }

protected:
  void PopupKeyDown(TKey &Key, TShiftState) override {
    Keys << Key;
    Key = 0;
  }
};

class DateEditTest : public GuiTest::Fixture {
protected:
  DateEditTest() : Settings(TFormatSettings::Polish()) {
    Edit = new TDateEdit(&Window);
    Edit->setGeometry(10, 10, 120, 22);
    Edit->OnChange = [this](TObject *) { ++Changes; };
    Window.resize(200, 100);
    Window.show();
  }
  ~DateEditTest() override { SetPopupCalendarFactory(nullptr); }

  TFormatSettingsScope Settings;
  QWidget Window;
  TDateEdit *Edit;
  int Changes = 0;
};

} // namespace

TEST_F(DateEditTest, TheFactorysPopupTakesTheTextAndGivesItsValueWhenAccepted) {
  Edit->DropDown(); // no factory: nothing
  EXPECT_EQ(Edit->Popup(), nullptr);

  int Made = 0;
  SetPopupCalendarFactory([&](QWidget *Owner) {
    ++Made;
    return new TFakePopup(Owner);
  });
  Edit->setText(QStringLiteral("2024-03-05"));
  GuiTest::PressKey(Edit, Qt::Key_Down, Qt::AltModifier);
  auto *Popup = dynamic_cast<TFakePopup *>(Edit->Popup());
  ASSERT_NE(Popup, nullptr);
  EXPECT_EQ(Popup->Editor(), Edit);
  EXPECT_TRUE(Edit->PopupVisible());
  EXPECT_EQ(VarToStr(Popup->Value), QStringLiteral("2024-03-05"));

  GuiTest::PressKey(Popup, Qt::Key_PageDown);
  EXPECT_EQ(Popup->Keys, QList<int>({Qt::Key_PageDown}));
  Popup->Value = Variant::FromDate(EncodeDate(2024, 12, 24));
  GuiTest::PressKey(Popup, Qt::Key_Escape); // cancelled: the text stays
  EXPECT_FALSE(Edit->PopupVisible());
  EXPECT_EQ(Edit->text(), QStringLiteral("2024-03-05"));
  EXPECT_EQ(Changes, 0);

  Edit->DropDown(); // the same popup again, with the text again
  EXPECT_EQ(Made, 1);
  EXPECT_EQ(VarToStr(Popup->Value), QStringLiteral("2024-03-05"));
  Popup->Value = Variant::FromDate(EncodeDate(2024, 12, 24));
  GuiTest::PressKey(Popup, Qt::Key_Return);
  EXPECT_EQ(Edit->text(), QStringLiteral("2024-12-24"));
  EXPECT_EQ(Edit->Date(), EncodeDate(2024, 12, 24));
  EXPECT_EQ(Changes, 1);

  // Closed from outside (a click elsewhere hides it): cancelled.
  Edit->DropDown();
  Popup->Value = Variant::FromDate(EncodeDate(2000, 1, 1));
  Popup->hide();
  EXPECT_FALSE(Edit->PopupVisible());
  EXPECT_EQ(Edit->text(), QStringLiteral("2024-12-24"));

  // Text that is no date: no date, a Null value.
  Edit->setText(QStringLiteral("2024-13-45"));
  EXPECT_EQ(Edit->Date(), 0);
  EXPECT_EQ(Edit->Value().Type(), varNull);
  EXPECT_TRUE(Popup->IsPopupControl(Popup));
  EXPECT_FALSE(Popup->IsPopupControl(Edit));
}
