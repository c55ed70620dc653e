/*
 * Checks a persistent form control by sending it window events and by calling it through an
 * interface. The helper form counts runs of the protected activation hook, so the count can be
 * compared with the number of events sent.
 */
#include "framework/core/Window_DB.h"
#include "platform/gui/GuiTestSupport.h"

#include <QApplication>
#include <QPointer>

namespace {

class TCountingForm : public TPersistFormControl {
public:
  using TPersistFormControl::TPersistFormControl;
  int Runs = 0;

protected:
  void SetActivated() override {
    ++Runs;
    // The base call keeps the form's own activation handling in play; the override adds just the
    // count.
    TPersistFormControl::SetActivated();
  }
};

void Activate(QWidget &Form) {
  QEvent Activation(QEvent::WindowActivate);
  QApplication::sendEvent(&Form, &Activation);
  // Deactivating makes the next call a new activation, so three rounds must still leave Runs at 1.
  QEvent Deactivation(QEvent::WindowDeactivate);
  QApplication::sendEvent(&Form, &Deactivation);
}

} // namespace

TEST(PersistFormControl, SetActivatedRunsOnTheFirstActivationOnly) {
  GuiTest::App();
  TCountingForm Form;
  EXPECT_FALSE(Form.Activated());
  EXPECT_FALSE(Form.RefCounted());
  for (int I = 0; I < 3; ++I)
    Activate(Form);
  EXPECT_EQ(Form.Runs, 1);
  EXPECT_TRUE(Form.Activated());
}

TEST(PersistFormControl, WindowBoundsAreTheFormsOwn) {
  GuiTest::App();
  TPersistFormControl Form;
  IWindowBounds *Bounds = nullptr;
  ASSERT_TRUE(Supports(&Form, Bounds));
  Bounds->SetWindowWidth(320);
  Bounds->SetWindowHeight(200);
  Bounds->SetWindowLeft(15);
  Bounds->SetWindowTop(25);
  EXPECT_EQ(Form.width(), 320);
  EXPECT_EQ(Form.height(), 200);
  EXPECT_EQ(Bounds->GetWindowWidth(), 320);
  EXPECT_EQ(Bounds->GetWindowHeight(), 200);
  EXPECT_EQ(Bounds->GetWindowLeft(), 15);
  EXPECT_EQ(Bounds->GetWindowTop(), 25);
}

TEST(PersistFormControl, ReferenceCountedFormIsFreedWithItsLastInterface) {
  GuiTest::App();
  auto *Form = TFormIntf::CreateRefCounted<TPersistFormControl>();
  // QPointer turns null when its QObject is destroyed, so the deletion can be seen without
  // touching the freed form.
  QPointer<QWidget> Guard(Form);
  EXPECT_TRUE(Form->RefCounted());
  std::shared_ptr<IWindowBounds> Bounds = GetInterface<IWindowBounds>(Form);
  Bounds->SetWindowWidth(100);
  // Form is a raw pointer and must not be used from here on.
  Bounds = nullptr;
  EXPECT_FALSE(Guard);
}
