/*
 * Turns button clicks into calls on a data set, and the data set's state back into enabled
 * buttons. A private data link reports changes of activity, data and editing, and each report ends
 * in UpdateButtons, which recomputes every button from scratch. BtnClick runs the operation and
 * then refreshes the buttons itself, so they are right even after an error. The button order of
 * TNavigateBtn ties the enum, the look table and FButtons together.
 */
#include "platform/gui/DBNavigator.h"

#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"

#include <QHBoxLayout>
#include <QToolButton>

class TDBNavigator::TNavigatorLink : public TDataLink {
public:
  explicit TNavigatorLink(TDBNavigator *Navigator) : FNavigator(Navigator) {}

protected:
  void ActiveChanged() override { FNavigator->UpdateButtons(); }
  void DataSetChanged() override { FNavigator->UpdateButtons(); }
  void EditingChanged() override { FNavigator->UpdateButtons(); }

private:
  TDBNavigator *FNavigator;
};

namespace {
struct TButtonLook {
  const char *Name;
  const char16_t *Glyph;
  const char *Hint;
};
// Must stay in the order of TNavigateBtn: the constructor uses one index for the look, the
// FButtons slot and the click, so row 4 is both "Insert" and nbInsert.
const TButtonLook ButtonLooks[] = {
    {"First", u"|\u25C0", "First record"}, {"Prior", u"\u25C0", "Prior record"}, {"Next", u"\u25B6", "Next record"},
    {"Last", u"\u25B6|", "Last record"},   {"Insert", u"+", "Insert record"},    {"Delete", u"\u2212", "Delete record"},
    {"Edit", u"\u270E", "Edit record"},   {"Post", u"\u2713", "Post edit"},     {"Cancel", u"\u2717", "Cancel edit"},
    {"Refresh", u"\u21BB", "Refresh data"},
};
} // namespace

TDBNavigator::TDBNavigator(QWidget *Parent) : QWidget(Parent), FLink(std::make_unique<TNavigatorLink>(this)) {
  auto *Layout = new QHBoxLayout(this);
  Layout->setContentsMargins(0, 0, 0, 0);
  Layout->setSpacing(0);
  for (size_t I = 0; I < std::size(FButtons); ++I) {
    auto *B = new QToolButton(this);
    B->setObjectName(QString::fromLatin1(ButtonLooks[I].Name));
    B->setText(QString::fromUtf16(ButtonLooks[I].Glyph));
    B->setToolTip(QString::fromLatin1(ButtonLooks[I].Hint));
    // A button never takes the focus from the control being edited.
    B->setFocusPolicy(Qt::NoFocus);
    connect(B, &QToolButton::clicked, this, [this, I] { BtnClick(TNavigateBtn(I)); });
    Layout->addWidget(B);
    FButtons[I] = B;
  }
  Layout->addStretch();
  // Comes after the loop because UpdateButtons dereferences every entry of FButtons.
  UpdateButtons();
}

// reset() empties FLink before it deletes the link, so a notification sent during the link's
// destruction returns at the check in UpdateButtons.
TDBNavigator::~TDBNavigator() { FLink.reset(); }

TDataSource *TDBNavigator::DataSource() const { return FLink->DataSource(); }

void TDBNavigator::SetDataSource(TDataSource *Value) {
  FLink->SetDataSource(Value);
  UpdateButtons();
}

// Checks the link again because the method is public and can be called without a click on an
// enabled button.
void TDBNavigator::BtnClick(TNavigateBtn Index) {
  TDataSet *DS = FLink->DataSet();
  if (!DS || !FLink->Active())
    return;
  try {
    switch (Index) {
    case TNavigateBtn::nbFirst: DS->First(); break;
    case TNavigateBtn::nbPrior: DS->Prior(); break;
    case TNavigateBtn::nbNext: DS->Next(); break;
    case TNavigateBtn::nbLast: DS->Last(); break;
    case TNavigateBtn::nbInsert: DS->Insert(); break;
    case TNavigateBtn::nbDelete: DS->Delete(); break;
    case TNavigateBtn::nbEdit: DS->Edit(); break;
    case TNavigateBtn::nbPost: DS->Post(); break;
    case TNavigateBtn::nbCancel: DS->Cancel(); break;
    case TNavigateBtn::nbRefresh: DS->Refresh(); break;
    }
  } catch (const std::exception &) {
    // Called inside the catch block, while the exception is still the current one.
    ApplicationHandleException();
  }
  UpdateButtons();
}

void TDBNavigator::UpdateButtons() {
  if (!FLink)
    return;
  TDataSet *DS = FLink->DataSet();
  // Active implies a non-null DS; the conditions below test it first and so never dereference
  // null.
  const bool Active = DS && FLink->Active();
  const bool Editing = Active && (DS->State() == dsEdit || DS->State() == dsInsert);
  // Any active state other than edit and insert counts as browsing.
  const bool Browsing = Active && !Editing;
  const bool CanModify = Active && DS->CanModify() && !FLink->ReadOnly();
  auto Enable = [&](TNavigateBtn B, bool On) { Button(B)->setEnabled(On); };
  Enable(TNavigateBtn::nbFirst, Active && !DS->Bof());
  Enable(TNavigateBtn::nbPrior, Active && !DS->Bof());
  Enable(TNavigateBtn::nbNext, Active && !DS->Eof());
  Enable(TNavigateBtn::nbLast, Active && !DS->Eof());
  Enable(TNavigateBtn::nbInsert, CanModify);
  Enable(TNavigateBtn::nbDelete, CanModify && Browsing && !DS->IsEmpty());
  Enable(TNavigateBtn::nbEdit, CanModify && Browsing && !DS->IsEmpty());
  Enable(TNavigateBtn::nbPost, CanModify && Editing);
  // Cancel and Post share one condition: a pending edit or insert in a data set that can be
  // modified.
  Enable(TNavigateBtn::nbCancel, CanModify && Editing);
  Enable(TNavigateBtn::nbRefresh, Browsing);
}
