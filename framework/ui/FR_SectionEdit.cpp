/*
 * Turns one section of an XML form into a scrolling panel of editors bound to one data set. Build
 * walks the section's items: MakeEditor looks up the field item and works out the position,
 * MakeControl creates the widget for the item's kind, Bind ties it to the shared data source, and
 * MakeCaptionLabel puts a caption above it. Sub-sections then become nested frames built the same
 * way, and Layout stacks them under the editors. Form and OnEnterControl must be set before Build,
 * because the nested frames get copies of them; the data set may also come later, since SetDataSet
 * passes it down.
 */
#include "framework/ui/FR_SectionEdit.h"

#include "framework/core/JClasses.h"
#include "framework/ui/JXML_Forms.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DB.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Fields.h"
#include "platform/dbgui/DBChoiceCtrls.h"
#include "platform/dbgui/DBCtrls.h"
#include "platform/dbgui/LookupComboBox.h"
#include "platform/gui/Color.h"
#include "platform/gui/Font.h"
#include "platform/gui/ModalRunner.h"
#include "platform/gui/TextFormatPolicy.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/RtfText.h"

#include <QEvent>
#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QToolButton>
#include <algorithm>
#include <memory>

namespace {

// The panels' colour ($E8EBEC as the platform writes colours: blue, green, red).
const QColor PanelColor(0xEC, 0xEB, 0xE8);
constexpr int LineHeight = 21;      // one-line editors
constexpr int CheckBoxHeight = 17;
constexpr int DefaultMemoHeight = 101;
constexpr int DefaultListHeight = 97;
constexpr int ButtonGap = 8;
constexpr int ButtonWidth = 75;
constexpr int LabelAbove = 16;
constexpr int AutoGap = 20;

// The lines of a list property: ";" or line breaks between them.
QStringList ListLines(const QString &Text) {
  // All separators are first reduced to a single line feed, with "\r\n" before a lone "\r" so that
  // one Windows line break does not count as two. "a;b\r\nc;" gives a, b, c, and "a;;b" keeps its
  // empty middle line, which matters where values and items are paired by position.
  QString T = Text;
  T.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n').replace(u';', u'\n');
  QStringList L = T.split(u'\n');
  // Only one trailing empty line goes. Splitting an empty text gives a single empty line, so this
  // also turns an empty property into an empty list, which the check box code tests for.
  if (!L.isEmpty() && L.last().isEmpty())
    L.removeLast();
  return L;
}

// Labels and check boxes: left stays left, right and centre are drawn right-aligned.
Qt::Alignment MappedAlignment(TAlignment A) { return A == taLeftJustify ? Qt::AlignLeft : Qt::AlignRight; }

// Centre stays centred here, unlike in MappedAlignment, which sends it to the right.
Qt::Alignment EditAlignment(TAlignment A) {
  switch (A) {
  case taRightJustify: return Qt::AlignRight;
  case taCenter: return Qt::AlignHCenter;
  default: return Qt::AlignLeft;
  }
}

// ColorToRGB comes first because a TColor may name a system colour instead of holding one. The
// lowest byte is red, so 0x0000FF becomes pure red and 0xFF0000 pure blue.
QColor QColorOf(TColor C) {
  const TColor Rgb = ColorToRGB(C);
  return QColor(int(Rgb & 0xFF), int(Rgb >> 8 & 0xFF), int(Rgb >> 16 & 0xFF));
}

void ApplyFont(QWidget *W, const TFont *Font) {
  W->setFont(Font->Handle());
  QPalette P = W->palette();
  // Labels and check boxes draw with WindowText, while edit fields draw with Text, so both roles
  // get the font's colour.
  P.setColor(QPalette::WindowText, QColorOf(Font->Color()));
  P.setColor(QPalette::Text, QColorOf(Font->Color()));
  W->setPalette(P);
}

// A rectangle outline with a clear inside.
class TShapeOutline : public QWidget {
public:
  TShapeOutline(QWidget *Parent, QColor Pen) : QWidget(Parent), FPen(Pen) {
    // Clicks pass through the outline, so it never blocks a widget that it overlaps.
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }
  QColor Pen() const { return FPen; }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter P(this);
    P.setPen(FPen);
    P.setBrush(Qt::NoBrush);
    // A one-pixel pen draws the right and bottom edges one pixel outside the rectangle given, so
    // the rectangle is shrunk by one. In a widget 100 pixels wide the line then runs from 0 to 99
    // and no edge is clipped.
    P.drawRect(rect().adjusted(0, 0, -1, -1));
  }

private:
  QColor FPen;
};

// The flat editors: no frame of the style's, a one-pixel grey line instead (drawn, not
// styled: a style sheet per editor costs more than the rest of the editor).
template <class TEditor> class TFlat : public TEditor {
public:
  explicit TFlat(QWidget *Parent) : TEditor(Parent) {
    this->setFrame(false);
    this->setTextMargins(2, 1, 2, 1);
  }

protected:
  void paintEvent(QPaintEvent *Event) override {
    // The base class paints first; in the other order its background could cover the grey line.
    TEditor::paintEvent(Event);
    QPainter P(this);
    P.setPen(QColor(0xA0, 0xA0, 0xA0));
    P.drawRect(this->rect().adjusted(0, 0, -1, -1));
  }
};

// The RTF editor: a field holding RTF shows its text and stays read-only (editing the
// plain text would drop the formatting); other texts are edited as in a memo.
class TDBRtfMemo : public TDBMemo {
public:
  explicit TDBRtfMemo(QWidget *Parent, bool ReadOnlyItem) : TDBMemo(Parent), FReadOnlyItem(ReadOnlyItem) {
    // The handler installed by the base class is kept, so that ordinary text still loads the way a
    // plain memo loads it. The replacement runs on every load and decides anew for the current
    // row.
    auto Plain = FLink->OnLoad;
    FLink->OnLoad = [this, Plain] {
      TField *F = Field();
      QByteArray Bytes;
      if (auto *B = dynamic_cast<TBlobField *>(F); B && !B->IsNull())
        Bytes = B->AsBytes();
      else if (F && !F->IsNull())
        Bytes = F->AsString().toLatin1();
      if (LooksLikeRtf(Bytes)) {
        FLink->SetReadOnly(true);
        setReadOnly(true);
        QString Text = RtfToText(Bytes);
        setPlainText(Text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        return;
      }
      // The state must be set back here, because the row shown before may have held RTF and locked
      // the editor. The item's own read-only setting applies again.
      FLink->SetReadOnly(FReadOnlyItem);
      setReadOnly(FReadOnlyItem);
      Plain();
    };
  }

private:
  bool FReadOnlyItem;
};

} // namespace

struct TFRSectionEdit::TPlaced {
  int Top = 0;
};

TFRSectionEdit::TFRSectionEdit(QWidget *AOwner)
    : QFrame(AOwner), FSource(std::make_unique<TDataSource>()), FStrip(new QWidget(this)), FToggle(new QToolButton(FStrip)),
      FHeader(NewPlainLabel(QString(), this)), FScroll(new QScrollArea(this)), FContents(new QWidget),
      FBindingEdit(new TDBEdit(this)) {
  setObjectName(QStringLiteral("FRSectionEdit"));
  setAutoFillBackground(true);
  QPalette P = palette();
  P.setColor(QPalette::Window, Qt::white);
  setPalette(P);
  resize(522, 317);

  FStrip->setObjectName(QStringLiteral("PanelLeft"));
  FStrip->setAutoFillBackground(true);
  QPalette SP = FStrip->palette();
  SP.setColor(QPalette::Window, PanelColor);
  FStrip->setPalette(SP);
  FToggle->setObjectName(QStringLiteral("SBToggle"));
  FToggle->setToolTip(QStringLiteral("Zamknij/otwórz sekcję"));
  FToggle->setArrowType(Qt::UpArrow);
  FToggle->setAutoRaise(true);
  FToggle->setGeometry(0, 0, StripWidth, StripWidth);
  // The button only flips the current state; SetCollapsed does the rest, so code and clicks take
  // the same path.
  connect(FToggle, &QToolButton::clicked, this, [this] { SetCollapsed(!FCollapsed); });

  FHeader->setObjectName(QStringLiteral("PanelHeader"));
  FHeader->setStyleSheet(QStringLiteral("QLabel { background: qlineargradient(x1:0, y1:0, x2:1, y2:0, "
                                        "stop:0 #ECEBE8, stop:1 white); padding-left: 4px; }"));

  FScroll->setObjectName(QStringLiteral("ScrollBox"));
  FScroll->setFrameShape(QFrame::NoFrame);
  // The contents keep the size that Layout gives them instead of following the viewport. Scroll
  // bars appear when the editors need more room than the frame has.
  FScroll->setWidgetResizable(false);
  FContents->setObjectName(QStringLiteral("ScrollBoxContents"));
  FContents->setAutoFillBackground(true);
  FContents->setPalette(P);
  FScroll->setWidget(FContents);

  FBindingEdit->setObjectName(QStringLiteral("BindingEdit"));
  FBindingEdit->hide();
  FBindingEdit->SetDataSource(FSource.get());
  // A hidden widget receives its resize event only when it is shown, so the parts are placed by an
  // explicit call.
  Layout();
}

// Members are destroyed before the QWidget base deletes the child widgets, so without these
// explicit deletes the editors would outlive FSource and the private lists they are linked to.
TFRSectionEdit::~TFRSectionEdit() {
  // The editors go before the private lists and the data source they use.
  delete FScroll;
  // Layout returns at once while this is null, so a resize during the rest of the teardown does
  // not touch the deleted box.
  FScroll = nullptr;
  delete FBindingEdit;
  FBindingEdit = nullptr;
}

void TFRSectionEdit::SetDataSet(TDataSet *DataSet) {
  // Frames made earlier get the new data set here, and Build gives it to those it makes, so the
  // call works before and after Build.
  FDataSet = DataSet;
  FSource->SetDataSet(DataSet);
  for (TFRSectionEdit *Sub : FSubFrames)
    Sub->SetDataSet(DataSet);
}

void TFRSectionEdit::Layout() {
  if (!FScroll)
    return;
  const int W = width(), H = height();
  FStrip->setGeometry(BorderWidth, BorderWidth, StripWidth, std::max(0, H - 2 * BorderWidth));
  const int Left = BorderWidth + StripWidth;
  // With the default width of 522, Left is 6 + 18 = 24 and Inner is 522 - 24 - 6 = 492. The clamps
  // at zero keep a very small frame from producing negative sizes.
  const int Inner = std::max(0, W - Left - BorderWidth);
  FHeader->setGeometry(Left, BorderWidth, Inner, HeaderHeight);
  FScroll->setGeometry(Left, BorderWidth + HeaderHeight, Inner,
                       std::max(0, H - BorderWidth - HeaderHeight - BorderWidth));
  // Sub-sections line up under the editors, as wide as the box.
  int Bottom = FMaxBottom;
  int Right = 0;
  for (QObject *O : FContents->children())
    if (auto *C = qobject_cast<QWidget *>(O); C && !qobject_cast<TFRSectionEdit *>(C))
      Right = std::max(Right, C->geometry().right() + 1);
  // Nested frames are left out of Right, since their width is what is being worked out; counting
  // them would keep them from ever shrinking again. With Inner at 492 they are 490 wide, or wider
  // if an editor reaches further right.
  const int SubWidth = std::max(Inner - 2, Right);
  for (TFRSectionEdit *Sub : FSubFrames) {
    Sub->setGeometry(0, Bottom, SubWidth, Sub->height());
    Bottom += Sub->height();
  }
  FContents->resize(std::max(Right, SubWidth), std::max(Bottom, 1));
}

void TFRSectionEdit::resizeEvent(QResizeEvent *Event) {
  QFrame::resizeEvent(Event);
  Layout();
}

// Only reports the focus change; the event itself goes on to its receiver. The sender is the frame
// that watches the control, so a nested frame reports itself and not its parent.
bool TFRSectionEdit::eventFilter(QObject *Watched, QEvent *Event) {
  if (Event->type() == QEvent::FocusIn && OnEnterControl)
    OnEnterControl(this);
  return QFrame::eventFilter(Watched, Event);
}

void TFRSectionEdit::Watch(QWidget *Control) {
  Control->installEventFilter(this);
  // In a composite control the focus goes to an inner widget, so the children are watched as well.
  // Children created after this call are not covered, so a control must be complete before it is
  // watched.
  for (QWidget *Child : Control->findChildren<QWidget *>())
    Child->installEventFilter(this);
}

// The result is null when Form is unset, when it has no field list, or when the entry found is of
// another type. Callers must cope with null, and then fall back on the item's own data or on empty
// lists.
TRepFieldPropsItem *TFRSectionEdit::FieldItem(const QString &FieldName) const {
  if (!Form || !Form->Fields())
    return nullptr;
  return dynamic_cast<TRepFieldPropsItem *>(Form->Fields()->FPC()->FindField(FieldName));
}

// The item's own label wins over that of the field item, and a required field gets a star: "Name"
// becomes "Name *".
QString TFRSectionEdit::LabelText(TEditFieldItem *Item, TRepFieldPropsItem *Props) const {
  QString Text = Item->DisplayLabel();
  if (Text.isEmpty() && Props)
    Text = Props->DisplayLabel();
  if (Props && Props->Required())
    Text += QStringLiteral(" *");
  return Text;
}

void TFRSectionEdit::Build(int Level, int Tag, QWidget *Box, TSectionItem *Section) {
  FSection = Section;
  FLevel = Level;
  FTag = Tag;
  QStringList Caption;
  if (!Section->Number().isEmpty())
    Caption << Section->Number();
  if (!Section->Title().isEmpty())
    Caption << Section->Title();
  // Number "2" and title "Data" give "2. Data"; if one of them is empty, the other stands alone
  // without the dot.
  FHeader->setText(Caption.join(QStringLiteral(". ")));
  if (!Box)
    Box = FContents;

  // The value -1 means that nothing has been placed yet. MakeEditor raises it to the lowest bottom
  // edge so far, which is the base for items with a negative Top.
  int LocalBottom = -1;
  for (int I = 0; I < Section->Fields()->Count(); ++I) {
    MakeEditor(Box, Section->Fields()->GetItem(I), LocalBottom);
    // The count also rises for an item that gets no control, so the suffix in object names follows
    // the item's position. Nested frames continue the same count below.
    ++FCount;
  }
  // Editors ending at 200 give 6 + 18 + 200 + 12 = 236; from 364 on, the limit of 400 holds and
  // the box scrolls. The height is fixed before the sub-sections are made, so they add to the
  // scrolled contents and not to the frame.
  FOpenHeight = std::min(MaxHeight, BorderWidth + HeaderHeight + FMaxBottom + 2 * BorderWidth);
  resize(width(), FOpenHeight);

  for (int I = 0; I < Section->SubSections()->Count(); ++I) {
    auto *Sub = new TFRSectionEdit(Box);
    Sub->OnEnterControl = OnEnterControl;
    Sub->setObjectName(QStringLiteral("FRSectionEdit%1").arg(FCount));
    Sub->Form = Form;
    Sub->SetDataSet(FDataSet);
    // The null box makes the nested frame put its editors into its own scroll box. The data set
    // and Form are assigned before this call because Build uses them.
    Sub->Build(Level + 1, Tag, nullptr, Section->SubSections()->GetItem(I));
    Sub->show();
    FSubFrames.push_back(Sub);
    ++FCount;
  }
  Layout();
}

void TFRSectionEdit::MakeEditor(QWidget *Box, TEditFieldItem *Item, int &LocalBottom) {
  TRepFieldPropsItem *Props = FieldItem(Item->FieldName());
  if (Item->EditDataType() == edtLabel) {
    // Only the caption, where the item says, with or without a field item.
    auto *L = NewPlainLabel(LabelText(Item, Props), Box);
    L->setObjectName(QStringLiteral("L%1%2").arg(Item->FieldName()).arg(FCount));
    ApplyFont(L, Item->Font());
    L->setAlignment(MappedAlignment(Item->Alignment()) | Qt::AlignVCenter);
    L->setGeometry(Item->Left(), Item->Top(), Item->Width(), LabelAbove);
    L->setVisible(!L->text().isEmpty());
    const int Bottom = L->geometry().bottom() + 1;
    FMaxBottom = std::max(FMaxBottom, Bottom);
    LocalBottom = std::max(LocalBottom, Bottom);
    return;
  }
  TPlaced Place;
  // If the lowest edge is 95, the next editor starts at 115 and its 16-pixel caption takes 99 to
  // 114, leaving a gap of 4. A first editor starts at 20.
  Place.Top = Item->Top() >= 0 ? Item->Top() : std::max(LocalBottom, 0) + AutoGap;
  QWidget *Control = MakeControl(Box, Item, Props, Place);
  if (!Control)
    return;
  if (!FFirstControl)
    FFirstControl = Control;
  Watch(Control);
  const int Bottom = Control->geometry().bottom() + 1;
  FMaxBottom = std::max(FMaxBottom, Bottom);
  LocalBottom = std::max(LocalBottom, Bottom);
  // A check box carries the caption as its own text.
  if (Item->EditDataType() != edtCheckBox)
    MakeCaptionLabel(Box, Item, Props, Control);
}

void TFRSectionEdit::MakeCaptionLabel(QWidget *Box, TEditFieldItem *Item, TRepFieldPropsItem *Props,
                                      const QWidget *Control) {
  // Without a field item no caption is made, even if the item has a label of its own.
  if (!Props)
    return;
  auto *L = NewPlainLabel(LabelText(Item, Props), Box);
  L->setObjectName(QStringLiteral("L%1%2").arg(Item->FieldName()).arg(FCount));
  ApplyFont(L, Item->Font());
  L->setAlignment(MappedAlignment(Item->Alignment()) | Qt::AlignVCenter);
  L->setGeometry(Control->x(), Control->y() - LabelAbove, Item->Width(), LabelAbove);
  L->setVisible(!L->text().isEmpty());
}

void TFRSectionEdit::Bind(QWidget *Control, TEditFieldItem *Item) {
  // Controls that are not data-aware pass through unchanged.
  if (TDBFieldControl *D = DBFieldControlOf(Control)) {
    // Before the field loads: the RTF editor decides its own state from the text.
    D->Link()->SetReadOnly(Item->ReadOnly());
    D->SetDataSource(FSource.get());
    D->SetDataField(Item->FieldName());
  }
}

// Most kinds fall through to the shared end, which names and binds the control. Value lists,
// lookups and shapes return early because they set their own names, and do their own binding where
// they have any. A null result tells MakeEditor to add neither control nor caption.
QWidget *TFRSectionEdit::MakeControl(QWidget *Box, TEditFieldItem *Item, TRepFieldPropsItem *Props, TPlaced &Place) {
  const QString Name = QStringLiteral("%1%2").arg(Item->FieldName()).arg(FCount);
  const int Left = Item->Left(), Width = Item->Width(), Top = Place.Top;
  const int BoxHeight = Item->Height() > 0 ? Item->Height() : DefaultMemoHeight;
  // The button is placed from the geometry of its neighbour, so the editor must be positioned
  // first: one at 10 with width 200 puts its button at 10 + 200 + 8 = 218.
  auto Button = [&](const QString &Caption, QWidget *Beside, auto Handler) {
    auto *B = new QPushButton(Caption, Box);
    B->setObjectName(QStringLiteral("Btn%1").arg(Name));
    B->setGeometry(Beside->geometry().right() + 1 + ButtonGap, Beside->y(), ButtonWidth, LineHeight + 4);
    connect(B, &QPushButton::clicked, this, Handler);
    Watch(B);
  };
  QWidget *Control = nullptr;
  switch (Item->EditDataType()) {
  case edtDBText: {
    auto *T = new TDBText(Box);
    ApplyFont(T, Item->Font());
    T->setAlignment(EditAlignment(Item->Alignment()) | Qt::AlignVCenter);
    T->setGeometry(Left, Top, Width, Item->Height() > 0 ? Item->Height() : CheckBoxHeight);
    Control = T;
    break;
  }
  case edtSimpleEdit: {
    auto *E = new TFlat<TDBEdit>(Box);
    E->setAlignment(EditAlignment(Item->Alignment()));
    E->setReadOnly(Item->ReadOnly());
    E->setGeometry(Left, Top, Width, LineHeight);
    Control = E;
    break;
  }
  case edtMemo:
  case edtCheckList: {
    auto *M = new TDBMemo(Box);
    M->setFrameShape(QFrame::Box);
    M->setReadOnly(Item->ReadOnly());
    M->setGeometry(Left, Top, Width, BoxHeight);
    Control = M;
    if (Item->EditDataType() == edtCheckList) {
      const QString Field = Item->FieldName();
      // The handler runs long after this method returns, so the field name is copied. Props stays
      // a bare pointer, and the form's field items must therefore outlive this frame.
      Button(QStringLiteral("Edytuj"), M, [this, Field, Props] { EditCheckList(Field, Props); });
    }
    break;
  }
  case edtMemoRTF: {
    auto *M = new TDBRtfMemo(Box, Item->ReadOnly());
    M->setFrameShape(QFrame::Box);
    M->setGeometry(Left, Top, Width, BoxHeight);
    Control = M;
    const QString Field = Item->FieldName();
    Button(QStringLiteral("Otwórz"), M, [this, Field] { LoadFile(Field); });
    break;
  }
  case edtList: {
    auto *L = new TDBListBox(Box);
    L->SetItems(Props ? ListLines(Props->ListItems()) : QStringList());
    L->setGeometry(Left, Top, Width, Item->Height() > 0 ? Item->Height() : DefaultListHeight);
    FBindingEdit->SetDataField(Item->FieldName());
    Control = L;
    break;
  }
  case edtListValues: {
    auto *L = new TDBLookupListField(Box);
    L->setObjectName(QStringLiteral("LB%1").arg(Name));
    // The pairs in a private table of two columns named after this control.
    FLists.push_back(std::make_unique<TClientDataSet>());
    TClientDataSet *List = FLists.back().get();
    const QString Key = QStringLiteral("CDS1%1").arg(FCount), Shown = QStringLiteral("CDS2%1").arg(FCount);
    List->FieldDefs().Add(Key, ftString, 250, false);
    List->FieldDefs().Add(Shown, ftString, 250, false);
    List->CreateDataSet();
    const QStringList Values = Props ? ListLines(Props->ListValues()) : QStringList();
    const QStringList Items = Props ? ListLines(Props->ListItems()) : QStringList();
    // Values and items are paired by position and the surplus is dropped: three values with two
    // items give two rows.
    const int Rows = int(std::min(Values.size(), Items.size()));
    for (int I = 0; I < Rows; ++I)
      List->AppendRecord({Variant(Values[I]), Variant(Items[I])});
    List->First();
    FListSources.push_back(std::make_unique<TDataSource>());
    TDataSource *ListSource = FListSources.back().get();
    ListSource->SetDataSet(List);
    L->SetListSource(ListSource);
    L->SetKeyField(Key);
    L->SetListField(Shown);
    // Without a height of its own the list has room for at least five rows. With a row height of
    // 16, three rows give 18 * 5 + 4 = 94, and twelve give 220, cut to 160; the cut applies to an
    // explicit height too.
    const int Height = Item->Height() > 0 ? Item->Height() : (L->RowHeight() + 2) * std::max(Rows, 5) + 4;
    L->setGeometry(Left, Top, Width, std::min(Height, MaxLookupListHeight));
    FBindingEdit->SetDataField(Item->FieldName());
    Bind(L, Item);
    Watch(L);
    return L;
  }
  case edtComboValues: {
    auto *C = new TDBComboBox(Box);
    C->SetItems(Props ? ListLines(Props->ListItems()) : QStringList());
    C->SetValues(Props ? ListLines(Props->ListValues()) : QStringList());
    C->setGeometry(Left, Top, Width, LineHeight);
    Control = C;
    break;
  }
  case edtLookUp: {
    auto *C = new TLookupComboBox(Box);
    C->setObjectName(Name);
    C->SetDataSource(FSource.get());
    C->SetDataField(Item->FieldName());
    if (Props && !Props->LookUpField().isEmpty())
      C->SetKeyFieldNames(Props->LookUpField());
    if (Props && !Props->LookUpDisplay().isEmpty())
      C->SetListFieldNames(Props->LookUpDisplay());
    C->SetDropDownRows(30);
    C->SetDropDownWidth(Width);
    C->setGeometry(Left, Top, Width, LineHeight);
    return C;
  }
  case edtDatePicker: {
    auto *D = new TFlat<TDBDateEdit>(Box);
    D->setReadOnly(Item->ReadOnly());
    D->setGeometry(Left, Top, Width, LineHeight);
    Control = D;
    break;
  }
  case edtRadioPanel: {
    auto *R = new TDBRadioGroup(Box);
    R->setAutoFillBackground(true);
    R->setPalette(FContents->palette());
    R->SetColumns(3);
    R->SetItems(Props ? ListLines(Props->ListItems()) : QStringList());
    R->SetValues(Props ? ListLines(Props->ListValues()) : QStringList());
    // The size hint is asked for after the columns and items are set, since it depends on them.
    R->setGeometry(Left, Top, Width, Item->Height() > 0 ? Item->Height() : R->sizeHint().height());
    Control = R;
    break;
  }
  case edtCheckBox: {
    auto *C = new TDBCheckBox(Box);
    C->setText(LabelText(Item, Props));
    ApplyFont(C, Item->Font());
    if (MappedAlignment(Item->Alignment()) == Qt::AlignRight)
      C->setLayoutDirection(Qt::RightToLeft);
    // The first value stands for unchecked and the second for checked, so "N;T" stores T when the
    // box is ticked.
    const QStringList Values = Props ? ListLines(Props->ListValues()) : QStringList();
    // One value alone is the unchecked one; checked is then "1".
    if (Values.isEmpty())
      C->SetValues(QStringLiteral("1"), QStringLiteral("0"));
    else
      C->SetValues(Values.size() > 1 ? Values[1] : QStringLiteral("1"), Values[0]);
    C->setGeometry(Left, Top, Width, CheckBoxHeight);
    Control = C;
    break;
  }
  case etShape: {
    // White would not show on the white box, so a white shape is drawn in black.
    auto *S = new TShapeOutline(Box, QColorOf(Item->Color() == TColor(0xFFFFFF) ? TColor(0) : Item->Color()));
    S->setObjectName(QStringLiteral("SHP%1").arg(Name));
    S->setGeometry(Left, Item->Top(), Width, Item->Height());
    // Puts the outline behind the widgets already in the box, so that it frames them without
    // covering them.
    S->lower();
    return S;
  }
  case edtCombo:
  case edtDatePickerAndTime:
  default: return nullptr;
  }
  Control->setObjectName(Name);
  Bind(Control, Item);
  return Control;
}

void TFRSectionEdit::LoadFile(const QString &FieldName) {
  if (OnEnterControl)
    OnEnterControl(this);
  TFileDialogRequest Request;
  Request.Filter = QStringLiteral("Dokument RTF|*.RTF|Dokument Tekstowy|*.TXT|Wszystkie|*.*");
  if (!FDataSet || !ShowFileDialog(Request))
    return;
  try {
    QFile File(Request.FileName);
    if (!File.open(QIODevice::ReadOnly))
      throw EFOpenError(QStringLiteral("Cannot open \"%1\": %2").arg(Request.FileName, File.errorString()));
    // The whole file is read before the record is opened for editing, so a failed read leaves the
    // field as it was.
    const QByteArray Bytes = File.readAll();
    if (File.error() != QFileDevice::NoError)
      throw EFOpenError(QStringLiteral("Cannot read \"%1\": %2").arg(Request.FileName, File.errorString()));
    auto *F = dynamic_cast<TBlobField *>(FDataSet->FieldByName(FieldName));
    if (!F)
      throw EDatabaseError(QStringLiteral("The field \"%1\" cannot hold a file").arg(FieldName));
    FDataSet->Edit();
    F->SetAsBytes(Bytes);
    FDataSet->Post();
  } catch (...) {
    // A failure after Edit would leave the record open, so it is cancelled before the error is
    // shown. The exception is handled here because it must not escape from a Qt slot.
    if (FDataSet->State() == dsEdit || FDataSet->State() == dsInsert)
      FDataSet->Cancel();
    ApplicationHandleException();
  }
}

void TFRSectionEdit::EditCheckList(const QString &FieldName, TRepFieldPropsItem *Props) {
  if (OnEnterControl)
    OnEnterControl(this);
  if (!FDataSet || !GuiSupport)
    return;
  try {
    TField *F = FDataSet->FieldByName(FieldName);
    // Checked goes in with the stored text and comes back with the user's choice; if the dialog
    // returns false, nothing is written.
    QString Checked = F->AsString();
    if (!GuiSupport->EditCheckList(Checked, Props ? Props->ListItems() : QString(), QStringLiteral("\r\n"),
                                   QStringLiteral(";"), Props ? Props->DisplayLabel() : QString(), false, false))
      return;
    FDataSet->Edit();
    F->SetAsString(Checked);
    FDataSet->Post();
  } catch (...) {
    if (FDataSet->State() == dsEdit || FDataSet->State() == dsInsert)
      FDataSet->Cancel();
    ApplicationHandleException();
  }
}

void TFRSectionEdit::SetCollapsed(bool Value) {
  if (Value == FCollapsed)
    return;
  FCollapsed = Value;
  FToggle->setArrowType(Value ? Qt::DownArrow : Qt::UpArrow);
  FScroll->setVisible(!Value);
  // Closed, the frame is 18 + 12 = 30 pixels high, just enough for header and button. Opening
  // returns to the height computed by Build, not to one set from outside in the meantime.
  resize(width(), Value ? HeaderHeight + 2 * BorderWidth : FOpenHeight);
}
