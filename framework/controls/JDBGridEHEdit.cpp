/*
 * Edits one cell of the grid in place and runs the drop-downs that go with it: a pick list, a
 * lookup list or a calendar. UpdateContents takes the edit style from the current column, and the
 * key, mouse, paint and close-up code branches on that style. DropDown fills the popup for the
 * style and ShowPopup places it; CloseUp ends it and has the matching routine write the choice to
 * the field. FListVisible and FActiveList hold the open state between these calls. The editor
 * keeps the keyboard throughout, so keys for an open popup pass through it first.
 */
#include "framework/controls/JDBGridEHEdit.h"

#include "framework/controls/JDBGridEH.h"
#include "framework/controls/JDubleCalendar.h"
#include "framework/controls/JGUITools.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Fields.h"
#include "platform/dbgui/DBLookupList.h"
#include "platform/gui/TextMeasurer.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Scope.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <algorithm>

namespace {

// The screen area a drop-down must stay in.
QRect AvailableArea(const QWidget *Near) {
  // Without any screen the area falls back to a square of 32768 pixels, so placement still has
  // bounds to work with.
  const QScreen *S = Near->screen();
  if (!S)
    S = QGuiApplication::primaryScreen();
  return S ? S->availableGeometry() : QRect(0, 0, 1 << 15, 1 << 15);
}

// A missing field, a field without a data set and key names that fail to resolve all give an empty
// list. Callers must test for that, since an all_of check over no fields is true.
std::vector<TField *> KeyFieldsOf(TField *Lookup) {
  if (!Lookup || !Lookup->DataSet())
    return {};
  try {
    return Lookup->DataSet()->GetFieldList(Lookup->KeyFields());
  } catch (...) {
    return {};
  }
}

// One field gives its plain value, any other number gives an array in field order. SetValues takes
// the same two shapes apart, so a value read here can be written back there.
Variant ValuesOf(const std::vector<TField *> &Fields) {
  if (Fields.size() == 1)
    return Fields[0]->Value();
  std::vector<Variant> Values;
  for (TField *F : Fields)
    Values.push_back(F->Value());
  return VarArrayOf(Values);
}

// Array elements are matched to fields by position, so they must follow the order of Fields. With
// several fields, a value that is no array goes to each of them.
void SetValues(const std::vector<TField *> &Fields, const Variant &Value) {
  if (Fields.size() == 1) {
    Fields[0]->SetValue(Value);
    return;
  }
  for (size_t I = 0; I < Fields.size(); ++I)
    Fields[I]->SetValue(VarIsArray(Value) ? Value[int(I)] : Value);
}

} // namespace

// --- TPopupListbox ----------------------------------------------------------------------------

TPopupListbox::TPopupListbox(QWidget *Owner) : QListWidget(Owner) {
  setFrameShape(QFrame::Box);
  setLineWidth(1);
  setUniformItemSizes(true);
  // The list never takes the focus; its keys arrive through the editor's ForwardKey.
  setFocusPolicy(Qt::NoFocus);
  setSelectionMode(QAbstractItemView::SingleSelection);
}

int TPopupListbox::ItemHeight() const { return std::max(1, FItemHeight); }

// Only items present at the call are touched, so the list has to be filled first, as DropDown
// does.
void TPopupListbox::SetItemHeight(int Value) {
  FItemHeight = std::max(1, Value);
  for (int I = 0; I < count(); ++I)
    item(I)->setSizeHint(QSize(-1, FItemHeight));
}

// Characters typed no more than SearchPauseMs apart build up one prefix; a longer pause starts a
// new one. Typing "w" then "a" quickly looks for "wa" and takes the first item in list order that
// begins so, whatever the case. Without a match the current row stays, but the prefix keeps the
// character. Once the prefix is full, further characters are dropped and the same search runs
// again.
void TPopupListbox::TypeAhead(QChar Ch) {
  const int64_t Now = DBGridEHTicks();
  if (Now - FSearchTickCount > SearchPauseMs)
    FSearchText.clear();
  FSearchTickCount = Now;
  if (FSearchText.size() < MaxSearchLength)
    FSearchText += Ch;
  for (int I = 0; I < count(); ++I)
    if (item(I)->text().startsWith(FSearchText, Qt::CaseInsensitive)) {
      setCurrentRow(I);
      return;
    }
}

void TPopupListbox::keyPressEvent(QKeyEvent *Event) {
  // Either key drops the whole prefix, not just its last character, and leaves the current row
  // alone.
  if (Event->key() == Qt::Key_Backspace || Event->key() == Qt::Key_Escape) {
    FSearchText.clear();
    Event->accept();
    return;
  }
  const QString Text = Event->text();
  // Any printable character searches (Polish letters lie beyond Latin-1).
  if (Text.size() == 1 && Text[0].isPrint() && !(Event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
    TypeAhead(Text[0]);
    Event->accept();
    return;
  }
  QListWidget::keyPressEvent(Event);
}

void TPopupListbox::mouseReleaseEvent(QMouseEvent *Event) {
  QListWidget::mouseReleaseEvent(Event);
  // The place of the release decides: inside the list it accepts the current row, outside it
  // reports false and the choice is dropped.
  if (Event->button() == Qt::LeftButton && OnCloseUp)
    OnCloseUp(rect().contains(Event->position().toPoint()));
}

// --- TInplaceDBComboBox -----------------------------------------------------------------------

TInplaceDBComboBox::TInplaceDBComboBox(QWidget *Owner) : QComboBox(Owner) {
  setObjectName(QStringLiteral("EDBCombo"));
  setEditable(true);
  setFrame(false);
  hide();
}

TField *TInplaceDBComboBox::Field() const { return FField; }

TDataSource *TInplaceDBComboBox::DataSource() const { return FSource; }

// Clearing also resets the combo's current index, so a match found for an earlier cell does not
// carry over.
void TInplaceDBComboBox::Bind(TField *Field, TDataSource *Source, const QStringList &Items) {
  FField = Field;
  FSource = Source;
  clear();
  addItems(Items);
}

// The selection is forced into the text: start 3 and length 9 on a text of 5 characters become
// start 3 and length 2.
void TInplaceDBComboBox::SetText(const QString &Text, int SelStart, int SelLength) {
  FText = Text;
  FSelStart = std::clamp(SelStart, 0, int(Text.size()));
  FSelLength = std::clamp(SelLength, 0, int(Text.size()) - FSelStart);
}

// Completes the typed character to an item. With "Green" held and "reen" selected (start 1, length
// 4), typing "r" gives the prefix "Gr"; the first item starting with it becomes the text, and the
// part not yet typed is selected again (start 2, length 3 for "Green"). Text behind the caret
// plays no part, as the prefix ends at the new character. Without a match nothing changes and the
// caller handles the character.
bool TInplaceDBComboBox::ProcessChar(QChar Ch) {
  QString Typed = FText;
  Typed.replace(FSelStart, FSelLength, Ch);
  const QString Prefix = Typed.left(FSelStart + 1);
  for (int I = 0; I < count(); ++I) {
    const QString Item = itemText(I);
    if (Item.startsWith(Prefix, Qt::CaseInsensitive)) {
      setCurrentIndex(I);
      FText = Item;
      FSelStart = int(Prefix.size());
      FSelLength = int(Item.size()) - FSelStart;
      return true;
    }
  }
  return false;
}

// --- TDBGridInplaceEdit -----------------------------------------------------------------------

TDBGridInplaceEdit::TDBGridInplaceEdit(TCustomDBGridEH &Grid)
    : TInplaceEdit(Grid), FDBGrid(Grid), FButtonWidth(style()->pixelMetric(QStyle::PM_ScrollBarExtent)) {
  // Moves must arrive with no button held, so that mouseMoveEvent can switch the cursor over the
  // edit button.
  setMouseTracking(true);
}

TDBGridInplaceEdit::~TDBGridInplaceEdit() { WatchOutside(false); }

TColumnEH *TDBGridInplaceEdit::Column() const { return FDBGrid.CurrentColumn(); }

// Plain columns get an empty rectangle, so the hit tests on it fail without a check of the style.
// The button sits at the trailing edge, left in right-to-left layout, and is never wider than the
// cell: 17 pixels in a cell of 100 start at 83.
QRect TDBGridInplaceEdit::ButtonRect() const {
  if (FEditStyle == TEditStyle::Plain)
    return {};
  const int W = std::min(FButtonWidth, width());
  return isRightToLeft() ? QRect(0, 0, W, height()) : QRect(width() - W, 0, W, height());
}

QWidget *TDBGridInplaceEdit::ActiveList() const { return FListVisible ? FActiveList.data() : nullptr; }

void TDBGridInplaceEdit::UpdateContents() {
  TColumnEH *C = Column();
  const TEditStyle Style = TEditStyle(FDBGrid.ColumnEditStyle(C));
  // This must come before FEditStyle changes, because CloseUp picks its routine by the old style.
  if (Style != FEditStyle && FListVisible)
    CloseUp(false);
  FEditStyle = Style;
  // The wider margin keeps the text from running under the button.
  const int Right = Style == TEditStyle::Plain ? 2 : FButtonWidth + 2;
  if (isRightToLeft())
    setTextMargins(Right, 2, 2, 2);
  else
    setTextMargins(2, 2, Right, 2);
  if (C) {
    // A copy, because GetCellParams is handed the font and background to alter for this cell; the
    // column's own settings must not change with it.
    TFont F;
    F.Assign(*C->Font());
    TColor Background = C->Color();
    FDBGrid.GetCellParams(C, &F, Background, gdFocused);
    setFont(F.Handle());
    QPalette P = palette();
    P.setColor(QPalette::Base, ColorToQColor(Background));
    P.setColor(QPalette::Text, ColorToQColor(F.Color()));
    setPalette(P);
  }
  // Without the focus the combo is left alone here; focusInEvent binds it when the focus comes.
  if (Style == TEditStyle::PickList && hasFocus())
    BindComboBox();
  update();
}

void TDBGridInplaceEdit::BindComboBox() {
  TColumnEH *C = Column();
  if (!C)
    return;
  // The stored values count only when there is one for each shown text. With three texts and two
  // values the pairing is unknown, and the texts serve as values themselves.
  const QStringList &Items = C->PickValues().size() == C->PickList().size() ? C->PickValues() : C->PickList();
  FDBGrid.ComboBox()->Bind(C->Field(), FDBGrid.DataSource(), Items);
}

// Places the popup below the editor, or above it when it would pass the lower edge. On a screen
// 1080 high, an editor from 1000 to 1019 and a popup of 200 give 1020 at first, which would end at
// 1220, so the popup goes to 800. The final clamp covers the case where neither side has room.
// QRect's right and bottom are the last pixels inside, hence the added ones.
QRect TDBGridInplaceEdit::PlaceDropDown(const QRect &EditorRect, QSize Size, const QRect &Screen) {
  const int W = std::min(Size.width(), Screen.width());
  const int H = std::min(Size.height(), Screen.height());
  int X = EditorRect.left();
  if (X + W > Screen.right() + 1)
    X = Screen.right() + 1 - W;
  // Tested after the right edge, so the left edge wins if both cannot hold.
  X = std::max(X, Screen.left());
  int Y = EditorRect.bottom() + 1;
  if (Y + H > Screen.bottom() + 1)
    Y = EditorRect.top() - H;
  Y = std::clamp(Y, Screen.top(), std::max(Screen.top(), Screen.bottom() + 1 - H));
  return {X, Y, W, H};
}

// Turns the child widget into a window of its own that takes neither activation nor focus. If it
// took the focus, focusOutEvent would close the drop-down. The editor stays its Qt parent and so
// destroys it.
void TDBGridInplaceEdit::MakePopup(QWidget *Popup) {
  Popup->setParent(this, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                             Qt::WindowDoesNotAcceptFocus);
  Popup->setAttribute(Qt::WA_ShowWithoutActivating);
  Popup->setFocusPolicy(Qt::NoFocus);
  Popup->hide();
}

void TDBGridInplaceEdit::ShowPopup(QWidget *Popup, QSize Size) {
  const QRect Editor(mapToGlobal(QPoint(0, 0)), size());
  const QRect Place = PlaceDropDown(Editor, Size, AvailableArea(this));
  Popup->setGeometry(Place);
  // Both are set before the popup shows, so events raised while showing already find the drop-down
  // open.
  FActiveList = Popup;
  FListVisible = true;
  {
    // Tells focusOutEvent that a focus change caused by showing the popup is no reason to close
    // it. The scope restores the flag even if showing throws.
    TValueScope<bool> Showing(FShowingPopup, true);
    if (Popup == FCalendar)
      FCalendar->Popup(Place.topLeft());
    else
      Popup->show();
    Popup->raise();
    // The editor keeps the keyboard: the drop-down only shows.
    if (!hasFocus())
      setFocus(Qt::OtherFocusReason);
  }
  WatchOutside(true);
}

// Does nothing when a popup is open, when the style has no drop-down or when the column has no
// field. Each popup is made on first use and kept, so its contents are set anew at every opening.
void TDBGridInplaceEdit::DropDown() {
  if (FListVisible || FEditStyle == TEditStyle::Plain || FEditStyle == TEditStyle::Ellipsis)
    return;
  TColumnEH *C = Column();
  TField *F = C ? C->Field() : nullptr;
  if (!C || !F)
    return;
  TFont EditFont;
  EditFont.Assign(*C->Font());
  switch (FEditStyle) {
  case TEditStyle::PickList: {
    if (!FPickList) {
      FPickList = new TPopupListbox(this);
      FPickList->setObjectName(QStringLiteral("PickList"));
      MakePopup(FPickList);
      FPickList->OnCloseUp = [this](bool Accept) { CloseUp(Accept); };
    }
    FPickList->setFont(font());
    FPickList->setPalette(palette());
    FPickList->clear();
    FPickList->addItems(C->PickList());
    FPickList->SetItemHeight(TextMeasurer().TextHeight(EditFont));
    const int Items = FPickList->count();
    const int Rows = std::max(1, int(C->DropDownRows()));
    // The list shrinks to few items and scrolls many. At 16 pixels an item and 7 rows, 3 items
    // give 3 * 16 + 4 = 52 and 20 items give 7 * 16 + 4 = 116.
    const int Height = (Items < Rows ? Items : Rows) * FPickList->ItemHeight() + 4;
    // Row -1 means no choice, and CloseUpPickList writes nothing for it. It stays that way when
    // the field is null or its text is not in the list.
    FPickList->setCurrentRow(-1);
    if (!F->IsNull()) {
      const QString Text = F->Text();
      for (int I = 0; I < Items; ++I)
        if (FPickList->item(I)->text() == Text) {
          FPickList->setCurrentRow(I);
          break;
        }
    }
    // The list is at least as wide as the editor and grows to its widest item, with room for a
    // scroll bar when not all items fit: text of 120, 10 items over 7 rows and a bar of 17 need
    // 120 + 8 + 17 = 145.
    int Width = width();
    for (int I = 0; I < Items; ++I)
      Width = std::max(Width, TextMeasurer().TextWidth(EditFont, FPickList->item(I)->text()) + 8 +
                                  (Items > Rows ? FButtonWidth : 0));
    ShowPopup(FPickList, QSize(Width, Height));
    break;
  }
  case TEditStyle::DataList: {
    if (!FDataList) {
      FDataList = new TDBLookupListBox(this);
      FDataList->setObjectName(QStringLiteral("DataList"));
      MakePopup(FDataList);
      FDataList->OnChoose = [this](TObject *) { CloseUp(true); };
      FLookupSource = std::make_unique<TDataSource>();
    }
    FDataList->SetColor(C->Color());
    FDataList->Font().Assign(EditFont);
    FDataList->SetVisibleRows(std::max(1, int(C->DropDownRows())));
    FLookupSource->SetDataSet(F->LookupDataSet());
    FDataList->SetKeyField(F->LookupKeyFields());
    FDataList->SetListField(C->LookupDisplayFields());
    // CloseUp detaches this source again, so it has to be set at each opening.
    FDataList->SetListSource(FLookupSource.get());
    FDataList->SetKeyValue(ValuesOf(KeyFieldsOf(F)));
    int ClientWidth = width();
    if (C->DropDownWidth() == -1) {
      ClientWidth = std::max(width(), FDataList->ListFieldsWidth());
      // Picks the lookup's result field among the displayed ones: with "Code;Name" and result
      // field Name the index is 1. If it is not among them, the first field is used.
      const QStringList Names = C->LookupDisplayFields().split(QLatin1Char(';'), Qt::SkipEmptyParts);
      int Index = 0;
      for (int I = 0; I < Names.size(); ++I)
        if (Names[I].trimmed().compare(F->LookupResultField(), Qt::CaseInsensitive) == 0)
          Index = I;
      FDataList->SetListFieldIndex(Index);
    } else if (C->DropDownWidth() > 0) {
      ClientWidth = C->DropDownWidth();
      FDataList->SetListFieldIndex(0);
    } else {
      FDataList->SetListFieldIndex(0);
    }
    // The part of the list's width its client area does not get; it is added on top so that the
    // rows receive the full ClientWidth.
    const int Bar = FDataList->width() - FDataList->ClientWidth();
    const int Height = FDataList->VisibleRows() * (FDataList->RowHeight() + FDataList->GridLineWidth() * 0);
    ShowPopup(FDataList, QSize(ClientWidth + std::max(0, Bar), Height));
    // The bar may have come or gone with the rows: the client keeps its width.
    if (FDataList->ClientWidth() != ClientWidth)
      FDataList->resize(FDataList->width() + ClientWidth - FDataList->ClientWidth(), FDataList->height());
    break;
  }
  case TEditStyle::DateTime: {
    if (!FCalendar) {
      FCalendar = new TJPopupCalendar(this);
      FCalendar->setObjectName(QStringLiteral("PopupCalendar"));
      MakePopup(FCalendar);
      FCalendar->OnCloseUp = [this](bool Accept) {
        if (FListVisible)
          CloseUp(Accept);
      };
    }
    // A null field hands the calendar Null instead of converting a missing value to a date.
    FCalendar->SetValue(F->IsNull() ? Null() : Variant::FromDate(F->AsDateTime()));
    FCalendar->resize(160, FCalendar->height());
    ShowPopup(FCalendar, QSize(160, FCalendar->height()));
    break;
  }
  default: break;
  }
}

void TDBGridInplaceEdit::CloseUp(bool Accept) {
  if (!FListVisible)
    return;
  // Cleared first, because hiding the list or showing an error can lead back here through focus or
  // close-up events; the nested call then returns at once.
  FListVisible = false;
  WatchOutside(false);
  StopTracking();
  QWidget *List = FActiveList;
  FActiveList = nullptr;
  // The style's routine runs while the list is still filled and attached, since it reads the
  // selection from it. On failure the list is hidden and detached in the same way and the error is
  // shown here, so callers see no exception.
  try {
    switch (FEditStyle) {
    case TEditStyle::DateTime: CloseUpDateTime(Accept); break;
    case TEditStyle::DataList: CloseUpDataList(Accept); break;
    case TEditStyle::PickList: CloseUpPickList(Accept); break;
    default: break;
    }
  } catch (...) {
    if (List)
      List->hide();
    if (FDataList)
      FDataList->SetListSource(nullptr);
    ShowCurrentException();
    return;
  }
  if (List)
    List->hide();
  if (FDataList)
    FDataList->SetListSource(nullptr);
}

void TDBGridInplaceEdit::CloseUpDateTime(bool Accept) {
  TColumnEH *C = Column();
  TField *F = C ? C->Field() : nullptr;
  // CanEditModify comes last, so a cancelled close-up does not ask the grid to modify anything.
  if (!Accept || !F || !FCalendar || !FDBGrid.CanEditModify())
    return;
  const Variant Chosen = FCalendar->GetValue();
  if (VarIsNull(Chosen) || VarIsEmpty(Chosen))
    return;
  // The chosen day with the old time of day, joined as parts: adding the old value's
  // fraction to whole days goes wrong before 1899-12-30, where the fraction's sign flips.
  int Year, Month, Day, Hour = 0, Min = 0, Sec = 0, MSec = 0;
  DecodeDate(Chosen.AsDateTime(), Year, Month, Day);
  // With 14:30 in the field, picking another day keeps 14:30; a null field gets midnight.
  if (!F->IsNull())
    DecodeTime(F->AsDateTime(), Hour, Min, Sec, MSec);
  F->SetAsDateTime(EncodeDateTime(Year, Month, Day, Hour, Min, Sec, MSec));
}

// Writes the chosen key to the key fields first and then, if it still differs, the shown text to
// the lookup field. Leaving without a choice still refreshes the editor, as browsing the list may
// have put another row's text in it through SyncFromDataList.
void TDBGridInplaceEdit::CloseUpDataList(bool Accept) {
  TColumnEH *C = Column();
  TField *F = C ? C->Field() : nullptr;
  if (!Accept || !F || !FDataList || !FDataList->HasSelection()) {
    FDBGrid.InvalidateEditor();
    return;
  }
  const std::vector<TField *> Keys = KeyFieldsOf(F);
  // All keys or none: one read-only key field blocks the write of the whole key. The test for an
  // empty list is needed because all_of is true for it.
  const bool CanModify =
      !Keys.empty() && std::all_of(Keys.begin(), Keys.end(), [](TField *K) { return K->CanModify(); });
  if (CanModify) {
    FDBGrid.DataLink()->Edit();
    const Variant Old = ValuesOf(Keys);
    try {
      SetValues(Keys, FDataList->KeyValue());
    } catch (...) {
      // The key and its lookup keep what they held before the choice.
      try {
        // A failure while restoring is swallowed, so the rethrow below passes on the first error,
        // the one that explains what went wrong.
        if (ValuesOf(Keys) != Old)
          SetValues(Keys, Old);
      } catch (...) {
      }
      FDBGrid.InvalidateEditor();
      throw;
    }
  }
  const QString Text = FDataList->SelectedText();
  if (F->Text() != Text && F->CanModify())
    F->SetText(Text);
  FDBGrid.InvalidateEditor();
}

void TDBGridInplaceEdit::CloseUpPickList(bool Accept) {
  TColumnEH *C = Column();
  TField *F = C ? C->Field() : nullptr;
  if (!Accept || !F || !FPickList || FPickList->currentRow() < 0 || !FDBGrid.CanEditModify())
    return;
  const int Index = FPickList->currentRow();
  // The row indexes the values, not the shown texts: with texts "Yes", "No" and values "1", "0",
  // row 1 writes "0".
  const QStringList &Values = C->PickValues().size() == C->PickList().size() ? C->PickValues() : C->PickList();
  // The column's lists are read again here and may have become shorter than the filled popup.
  if (Index < Values.size())
    F->SetText(Values[Index]);
  FDBGrid.InvalidateEditor();
}

// Only the editor's text follows the list; the field is not written before the close-up accepts.
void TDBGridInplaceEdit::SyncFromDataList() {
  if (FDataList && FDataList->HasSelection())
    LoadText(FDataList->SelectedText());
}

void TDBGridInplaceEdit::ForwardKey(QKeyEvent *Event) {
  if (!FActiveList)
    return;
  // The popup gets a copy, so whether it accepts or ignores the key does not change the original
  // event.
  QKeyEvent Copy(Event->type(), Event->key(), Event->modifiers(), Event->text(), Event->isAutoRepeat(),
                 ushort(Event->count()));
  QCoreApplication::sendEvent(FActiveList, &Copy);
}

// Returns true when the key is used up. The order of the tests matters: keys that close or toggle
// the drop-down are taken before the rest is forwarded to an open list, and Delete is reached only
// with the list closed.
bool TDBGridInplaceEdit::HandleDropDownKey(QKeyEvent *Event) {
  const int Key = Event->key();
  const bool Alt = Event->modifiers().testFlag(Qt::AltModifier);
  if (FListVisible && !Alt && (Key == Qt::Key_Return || Key == Qt::Key_Enter || Key == Qt::Key_Escape)) {
    CloseUp(Key != Qt::Key_Escape);
    return true;
  }
  // The same keys open and close; closing this way accepts the current choice, unlike Escape.
  if (Alt && (Key == Qt::Key_Up || Key == Qt::Key_Down)) {
    if (FListVisible)
      CloseUp(true);
    else
      DropDown();
    return true;
  }
  // An open list uses up the key even if it has no use for it, so the editor beneath does not act
  // on it as well.
  if (FListVisible) {
    ForwardKey(Event);
    if (FEditStyle == TEditStyle::DataList)
      SyncFromDataList();
    return true;
  }
  // Needs the whole text selected; an empty editor meets the test too. The lookup is emptied
  // through its key fields, not through its own text.
  if (FEditStyle == TEditStyle::DataList && Key == Qt::Key_Delete && Event->modifiers() == Qt::NoModifier &&
      CaretAtStart() && selectedText().size() == text().size()) {
    TField *F = Column() ? Column()->Field() : nullptr;
    const std::vector<TField *> Keys = KeyFieldsOf(F);
    if (!Keys.empty() && std::all_of(Keys.begin(), Keys.end(), [](TField *K) { return K->CanModify(); })) {
      FDBGrid.DataLink()->Edit();
      for (TField *K : Keys)
        K->Clear();
    }
    LoadText(QString());
    return true;
  }
  return false;
}

void TDBGridInplaceEdit::keyPressEvent(QKeyEvent *Event) {
  bool Handled = false;
  try {
    if (FEditStyle == TEditStyle::Ellipsis && (Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter) &&
        Event->modifiers().testFlag(Qt::ControlModifier)) {
      FDBGrid.EditButtonClick();
      Handled = true;
    } else if (FEditStyle >= TEditStyle::PickList) {
      // The comparison in this branch relies on the enum order: the styles with a drop-down have
      // to start at PickList.
      Handled = HandleDropDownKey(Event);
    }
  } catch (...) {
    // A key that failed counts as handled, so the base editor does not process it a second time.
    Handled = true;
    ShowCurrentException();
  }
  if (Handled) {
    Event->accept();
    return;
  }
  TInplaceEdit::keyPressEvent(Event);
}

void TDBGridInplaceEdit::KeyPress(QChar Ch) {
  // The flag works once: it swallows a single character and is reset in the same step.
  if (std::exchange(FSkipNextChar, false))
    return;
  TColumnEH *C = Column();
  // Codes below 32 are control characters and do not open the list. Once a pick list has opened
  // here, the completion below is skipped and the character goes on to the base editor.
  if (FEditStyle >= TEditStyle::PickList && !FListVisible && Ch.unicode() >= 32 && C && C->AutoDropDown())
    DropDown();
  if (FEditStyle == TEditStyle::PickList && Ch.unicode() >= 32 && !FListVisible && FDBGrid.CanEditAcceptKey(Ch)) {
    // Three outcomes: a refused edit drops the character, a match replaces the text with the
    // completed item, and no match leaves the character to the base editor as ordinary typing.
    bool Consumed = false;
    bool Refused = false;
    try {
      if (!FDBGrid.CanEditModify()) {
        Refused = true;
      } else {
        TInplaceDBComboBox *Combo = FDBGrid.ComboBox();
        Combo->hide();
        // Without a selection the caret is the start and the length is 0, so the character is
        // inserted instead of replacing anything.
        const int Start = hasSelectedText() ? selectionStart() : cursorPosition();
        Combo->SetText(text(), Start, int(selectedText().size()));
        Consumed = Combo->ProcessChar(Ch);
        if (Consumed) {
          LoadText(Combo->Text());
          setSelection(Combo->SelStart(), Combo->SelLength());
          // The grid is given the completed text as well, since this path returns without the base
          // editor's handling.
          FDBGrid.SetEditText(Combo->Text());
        }
      }
    } catch (...) {
      ShowCurrentException();
      return;
    }
    if (Refused || Consumed)
      return;
  }
  TInplaceEdit::KeyPress(Ch);
}

// Installed on the application while a drop-down is open, it closes the drop-down on a press
// elsewhere without accepting. The press itself still goes on to its target. Watched objects that
// are not widgets are passed over.
bool TDBGridInplaceEdit::eventFilter(QObject *Watched, QEvent *Event) {
  if (FListVisible && Event->type() == QEvent::MouseButtonPress) {
    auto *W = qobject_cast<QWidget *>(Watched);
    // The popup needs a test of its own, because Qt's isAncestorOf stops at window borders and the
    // popup is a separate window. Menus count as inside, so using one leaves the list open.
    const bool Inside = W && (W == this || isAncestorOf(W) || (FActiveList && (W == FActiveList ||
                                                                              FActiveList->isAncestorOf(W))) ||
                              (FCalendar && FActiveList == FCalendar && FCalendar->IsPopupControl(W)) ||
                              qobject_cast<QMenu *>(W->window()));
    if (W && !Inside)
      CloseUp(false);
  }
  return TInplaceEdit::eventFilter(Watched, Event);
}

void TDBGridInplaceEdit::WatchOutside(bool Value) {
  // Keeps installing and removing in pairs, so repeated calls do no harm.
  if (Value == FWatching)
    return;
  FWatching = Value;
  if (Value)
    qApp->installEventFilter(this);
  else if (qApp)
    qApp->removeEventFilter(this);
}

void TDBGridInplaceEdit::paintEvent(QPaintEvent *Event) {
  TInplaceEdit::paintEvent(Event);
  if (FEditStyle == TEditStyle::Plain)
    return;
  QPainter P(this);
  DrawEditButtonOn(P, ButtonRect(), FEditStyle == TEditStyle::Ellipsis, FPressed, FDBGrid.DataLink()->Active(),
                   style());
}

void TDBGridInplaceEdit::StopTracking() {
  if (!FTracking && !FPressed)
    return;
  FTracking = false;
  FPressed = false;
  update();
}

void TDBGridInplaceEdit::mousePressEvent(QMouseEvent *Event) {
  if (Event->button() == Qt::LeftButton && ButtonRect().contains(Event->position().toPoint())) {
    // The filter counts the editor as inside, so the list is still open when a press on the button
    // gets here. Had the filter closed it, this same press would open it again.
    if (FListVisible) {
      CloseUp(false);
    } else {
      // DropDown does nothing for an ellipsis button; these two flags let mouseReleaseEvent
      // recognise its click.
      FTracking = true;
      FPressed = true;
      update();
      try {
        DropDown();
      } catch (...) {
        ShowCurrentException();
      }
    }
    Event->accept();
    return;
  }
  TInplaceEdit::mousePressEvent(Event);
}

void TDBGridInplaceEdit::mouseMoveEvent(QMouseEvent *Event) {
  const QPoint P = Event->position().toPoint();
  if (!FTracking) {
    setCursor(ButtonRect().contains(P) ? Qt::ArrowCursor : Qt::IBeamCursor);
    TInplaceEdit::mouseMoveEvent(Event);
    return;
  }
  const QPoint Global = Event->globalPosition().toPoint();
  if (FListVisible && FActiveList && FActiveList->geometry().contains(Global)) {
    // Onto the drop-down: the press goes on there.
    StopTracking();
    const QPoint Local = FActiveList->mapFromGlobal(Global);
    QWidget *Target = FActiveList;
    // Scroll areas take mouse input on their viewport, so the press is sent there, in the
    // viewport's coordinates.
    if (auto *List = qobject_cast<QAbstractScrollArea *>(FActiveList.data()))
      Target = List->viewport();
    const QPoint At = Target->mapFromGlobal(Global);
    QMouseEvent Press(QEvent::MouseButtonPress, QPointF(At), QPointF(Global), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(Target, &Press);
    (void)Local;
    return;
  }
  const bool Pressed = ButtonRect().contains(P);
  // Dragging off the button raises it without ending the tracking, so it goes down again when the
  // pointer returns.
  if (Pressed != FPressed) {
    FPressed = Pressed;
    update();
  }
}

void TDBGridInplaceEdit::mouseReleaseEvent(QMouseEvent *Event) {
  // Both flags are read before StopTracking clears them.
  const bool WasPressed = FPressed;
  const bool WasTracking = FTracking;
  StopTracking();
  const QPoint Global = Event->globalPosition().toPoint();
  if (FListVisible && FActiveList && FActiveList->geometry().contains(Global)) {
    // Released over the drop-down after a drag from the button.
    QWidget *Target = FActiveList;
    if (auto *List = qobject_cast<QAbstractScrollArea *>(FActiveList.data()))
      Target = List->viewport();
    const QPoint At = Target->mapFromGlobal(Global);
    QMouseEvent Release(QEvent::MouseButtonRelease, QPointF(At), QPointF(Global), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(Target, &Release);
    Event->accept();
    return;
  }
  if (WasTracking) {
    // An ellipsis click counts only if the press began on the button and the release is on it too;
    // sliding off before releasing cancels it.
    if (WasPressed && FEditStyle == TEditStyle::Ellipsis && ButtonRect().contains(Event->position().toPoint())) {
      try {
        FDBGrid.EditButtonClick();
      } catch (...) {
        ShowCurrentException();
      }
    }
    Event->accept();
    return;
  }
  TInplaceEdit::mouseReleaseEvent(Event);
}

void TDBGridInplaceEdit::mouseDoubleClickEvent(QMouseEvent *Event) {
  // A double click on the button is two presses of it, nothing more.
  if (ButtonRect().contains(Event->position().toPoint())) {
    Event->accept();
    return;
  }
  TInplaceEdit::mouseDoubleClickEvent(Event);
}

void TDBGridInplaceEdit::focusInEvent(QFocusEvent *Event) {
  TInplaceEdit::focusInEvent(Event);
  // Covers the case UpdateContents leaves out, when the style was set before the editor had the
  // focus.
  if (FEditStyle == TEditStyle::PickList)
    BindComboBox();
}

void TDBGridInplaceEdit::focusOutEvent(QFocusEvent *Event) {
  // A drop-down does not outlive the editor's focus, and the pending choice is dropped.
  if (FListVisible && !FShowingPopup)
    CloseUp(false);
  TInplaceEdit::focusOutEvent(Event);
}
