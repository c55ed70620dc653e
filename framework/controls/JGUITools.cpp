// Glyph sets, menu, action, form and list routines, showing exceptions and the host's
// identity.

#include "framework/controls/JGUITools.h"

#include "framework/controls/JDrawTools.h"
#include "platform/data/DataSet.h"
#include "platform/gui/Action.h"
#include "platform/gui/Panel.h"

#include <QComboBox>
#include <QImage>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <unistd.h>

#include <array>
#include <climits>

namespace {

// --- Glyph sets ----------------------------------------------------------------------------

// The colour the glyphs are drawn with where they are to be transparent.
constexpr TColor GlyphTransparent = 0x008080;

// The slots are null until BuildGlyphSets fills them and again after JGUIToolsFinalization;
// GlyphSet relies on this to know when to build.
std::array<std::unique_ptr<TImageList>, 3> &GlyphSets() {
  static std::array<std::unique_ptr<TImageList>, 3> Sets;
  return Sets;
}

// Draws on an image first filled with the transparent colour, then makes that colour
// transparent.
template <class F> QPixmap GlyphImage(int Size, F &&Draw) {
  QImage Image(Size, Size, QImage::Format_ARGB32);
  const QColor Transparent = ColorToQColor(GlyphTransparent);
  Image.fill(Transparent);
  {
    // The inner block ends the painter before the pixels are read and rewritten below; a QImage
    // must not be altered while a painter is still active on it.
    QPainter P(&Image);
    TCanvas Canvas(&P);
    Canvas.Brush = {GlyphTransparent, bsSolid};
    Draw(Canvas, P);
  }
  // Only an exact match is cleared. A pixel blended with the transparent colour, such as a
  // smoothed edge, stays as drawn.
  for (int Y = 0; Y < Size; ++Y)
    for (int X = 0; X < Size; ++X)
      if (Image.pixelColor(X, Y) == Transparent)
        Image.setPixelColor(X, Y, Qt::transparent);
  return QPixmap::fromImage(Image);
}

// Each set gets its images in the order of States, so the unchecked, checked and grayed glyphs
// take the same positions in all three. A second call replaces the lists, which ends references
// obtained earlier from GlyphSet.
void BuildGlyphSets() {
  auto &Sets = GlyphSets();
  const TCheckBoxState States[] = {cbUnchecked, cbChecked, cbGrayed};
  Sets[0] = std::make_unique<TImageList>(12, 12);
  Sets[1] = std::make_unique<TImageList>(16, 16);
  Sets[2] = std::make_unique<TImageList>(16, 16);
  for (const TCheckBoxState State : States) {
    // The field is left transparent, so the marker's square shows through it.
    const QPixmap Small = GlyphImage(12, [&](TCanvas &C, QPainter &) {
      C.Brush = {clWindow, bsSolid};
      C.FillRect({0, 0, 12, 12});
      DrawCheckBoxSized(C, GlyphTransparent, {0, 0, 12, 12}, State, 12);
    });
    Sets[0]->Add(Small);
    // The square is painted first and the small glyph over it. The glyph covers pixels 2 to 13 and
    // the square 4 to 12, so the square appears only where the glyph was left transparent.
    Sets[1]->Add(GlyphImage(16, [&](TCanvas &C, QPainter &P) {
      C.Brush = {clWindow, bsSolid};
      C.FillRect({0, 0, 16, 16});
      C.Brush = {0xFFFF00, bsSolid};
      C.FillRect({4, 4, 13, 13});
      P.drawPixmap(2, 2, Small);
    }));
    Sets[2]->Add(GlyphImage(16, [&](TCanvas &C, QPainter &) { DrawCheckBox(C, clWindow, {4, 4, 12, 12}, State); }));
  }
}

// --- Host identity -------------------------------------------------------------------------

const QString Unknown = QStringLiteral("nieznany");

class TSystemHostIdentity : public THostIdentitySource {
public:
  bool HostName(QString &Name) override {
    // The buffer is zeroed and its last byte is withheld from gethostname, so even a name cut to
    // fit ends with a null.
    char Buffer[HOST_NAME_MAX + 1] = {};
    if (gethostname(Buffer, sizeof Buffer - 1) != 0 || !Buffer[0])
      return false;
    Name = QString::fromLocal8Bit(Buffer);
    return true;
  }

  std::vector<THostAddress> Addresses() override {
    std::vector<THostAddress> Result;
    ifaddrs *List = nullptr;
    if (getifaddrs(&List) != 0)
      return Result;
    for (const ifaddrs *A = List; A; A = A->ifa_next) {
      // An interface may be listed without an address, so the pointer is tested before the family
      // is read through it. Interfaces that are not up are left out.
      if (!A->ifa_addr || !(A->ifa_flags & IFF_UP))
        continue;
      char Text[INET6_ADDRSTRLEN] = {};
      const int Family = A->ifa_addr->sa_family;
      const void *Raw = nullptr;
      if (Family == AF_INET)
        Raw = &reinterpret_cast<const sockaddr_in *>(A->ifa_addr)->sin_addr;
      else if (Family == AF_INET6)
        Raw = &reinterpret_cast<const sockaddr_in6 *>(A->ifa_addr)->sin6_addr;
      // Raw stays null for families other than IPv4 and IPv6, for example link-layer entries. Text
      // has the IPv6 length, which is enough for both kinds.
      if (!Raw || !inet_ntop(Family, Raw, Text, sizeof Text))
        continue;
      Result.push_back({QString::fromLatin1(Text), Family == AF_INET, (A->ifa_flags & IFF_LOOPBACK) != 0});
    }
    freeifaddrs(List);
    return Result;
  }
};

// The source is created on first use. It is never null, because SetHostIdentitySource puts the
// system source in place of a null one, so callers use it without a test.
std::unique_ptr<THostIdentitySource> &HostSource() {
  static std::unique_ptr<THostIdentitySource> Source = std::make_unique<TSystemHostIdentity>();
  return Source;
}

// The item is created under Parent's own parent() and is not yet in any menu; the caller has to
// add or insert it.
TJMenuItem *MakeItem(TMenuItem *Parent, const QString &Caption, int Tag) {
  auto *Item = new TJMenuItem(Parent->parent());
  Item->SetCaption(Caption);
  Item->SetTag(Tag);
  return Item;
}

// Copies of the items of Source's submenu, with their submenus, for Insert to place.
void CopySubItems(const TMenuItem *Source, TMenuItem *Owner, const std::function<void(TMenuItem *)> &Insert) {
  for (int I = 0; I < Source->Count(); ++I) {
    const TMenuItem *From = Source->Items(I);
    TJMenuItem *Copy = MakeItem(Owner, From->Caption(), From->Tag());
    CopyMenuItem(Copy, From);
    // Insert places the top level only; deeper levels are added to their copied parent. For a
    // source holding A, with B beneath it, and C, Insert receives A and C, while B goes into the
    // copy of A.
    Insert(Copy);
    CopySubItems(From, Copy, [Copy](TMenuItem *Item) { Copy->Add(Item); });
  }
}

} // namespace

// The glyphs are pixmaps, so the QGuiApplication must exist before this runs.
void JGUIToolsInitialization() { BuildGlyphSets(); }

void JGUIToolsFinalization() {
  for (auto &Set : GlyphSets())
    Set.reset();
}

const TImageList &GlyphSet(TGlyphSet Set) {
  auto &Sets = GlyphSets();
  // Testing the first slot is enough, since the three sets are built together and reset together.
  if (!Sets[0])
    BuildGlyphSets();
  return *Sets[size_t(Set)];
}

// --- Menus, actions, forms, lists ------------------------------------------------------------

TJMenuItem *NewMenuItem(TMenuItem *Parent, const QString &Caption, int Tag) {
  return Parent ? MakeItem(Parent, Caption, Tag) : nullptr;
}

TJMenuItem *AddMenuItem(TMenuItem *Parent, const QString &Caption, int Tag) {
  TJMenuItem *Item = NewMenuItem(Parent, Caption, Tag);
  if (Item)
    Parent->Add(Item);
  return Item;
}

TJMenuItem *InsertMenuItem(TMenuItem *Parent, int Index, const QString &Caption, int Tag) {
  TJMenuItem *Item = NewMenuItem(Parent, Caption, Tag);
  if (Item)
    Parent->Insert(Index, Item);
  return Item;
}

// Copies the item's own properties only; submenu items are left to CopyMenuItems. The event
// handler is copied too, so both items run the same code on a click.
void CopyMenuItem(TMenuItem *Dest, const TMenuItem *Source) {
  if (!Dest || !Source)
    return;
  Dest->SetEnabled(Source->Enabled());
  Dest->SetHelpContext(Source->HelpContext());
  Dest->SetHint(Source->Hint());
  Dest->SetImageIndex(Source->ImageIndex());
  Dest->SetCaption(Source->Caption());
  Dest->SetVisible(Source->Visible());
  Dest->SetChecked(Source->Checked());
  Dest->SetRadioItem(Source->RadioItem());
  Dest->OnClick = Source->OnClick;
  Dest->SetSubMenuImages(Source->SubMenuImages());
  Dest->SetTag(Source->Tag());
  if (Source->Action())
    Dest->SetAction(Source->Action());
  // Without a bitmap in Source, Dest keeps the one it has. Otherwise the picture is stretched to
  // 16 x 16 whatever its proportions, and the image index is set again so that Source's value is
  // the last one applied.
  if (!Source->Bitmap().isNull()) {
    Dest->SetBitmap(Source->Bitmap().scaled(16, 16, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    Dest->SetImageIndex(Source->ImageIndex());
  }
}

void CopyMenuItems(TMenuItem *Dest, const TMenuItem *Source, TMenuCopyMode Mode) {
  if (!Dest || !Source)
    return;
  if (Mode == TMenuCopyMode::Children) {
    CopySubItems(Source, Dest, [Dest](TMenuItem *Item) { Dest->Add(Item); });
    return;
  }
  TMenuItem *Parent = Dest->Parent();
  if (!Parent)
    return;
  // The copies become siblings following Dest. The position advances with each one to keep the
  // source order: with Dest at 2 they go to 3, 4, 5; a fixed position would reverse them.
  int At = Parent->IndexOf(Dest) + 1;
  CopySubItems(Source, Parent, [&](TMenuItem *Item) { Parent->Insert(At++, Item); });
}

void CopyActionProps(const TAction *Source, TAction *Dest) {
  if (!Dest)
    return;
  // The handlers are cleared before Source is tested, so a null Source detaches Dest from its code
  // and leaves its other properties as they were.
  Dest->OnExecute = nullptr;
  Dest->OnUpdate = nullptr;
  if (!Source)
    return;
  Dest->SetCaption(Source->Caption());
  Dest->SetHint(Source->Hint());
  Dest->SetImageIndex(Source->ImageIndex());
  // The checkable state goes first, because a checked state takes effect only on a checkable
  // action.
  Dest->setCheckable(Source->isCheckable());
  Dest->SetChecked(Source->Checked());
  Dest->SetEnabled(Source->Enabled());
  Dest->SetVisible(Source->Visible());
  Dest->SetShortCut(Source->ShortCut());
  Dest->OnExecute = Source->OnExecute;
  Dest->OnUpdate = Source->OnUpdate;
  Dest->SetTag(Source->Tag());
  const auto *From = qobject_cast<const TCommonDialogAction *>(Source);
  if (auto *To = qobject_cast<TCommonDialogAction *>(Dest); From && To)
    To->OnAccept = From->OnAccept;
}

void EmbedFormInPanel(QWidget *Panel, QWidget *Form, TAlign Align, bool Visible) {
  if (!Panel || !Form)
    return;
  Form->hide();
  const QPoint Origin = [&] {
    if (const auto *P = qobject_cast<TPanel *>(Panel))
      return QPoint(P->AlignRect().Left, P->AlignRect().Top);
    return Panel->contentsRect().topLeft();
  }();
  // Reparenting as a plain child drops the frame and the border icons.
  const QPoint Pos = Form->pos();
  // QWidget::setParent moves the widget to the parent's origin and hides it, so the position was
  // read beforehand and visibility is set afterwards.
  Form->setParent(Panel, Qt::Widget);
  if (Align != alNone) {
    SetAlign(Form, Align);
  } else {
    // The form's former position now counts from the panel's inner corner: a form at (10, 20) with
    // an origin of (2, 2) lands at (12, 22).
    Form->move(Pos + Origin);
  }
  Form->setVisible(Visible);
  if (auto *P = qobject_cast<TPanel *>(Panel))
    P->Realign();
}

void SetControlsEnabled(QWidget *Control, bool Enabled) {
  if (!Control)
    return;
  Control->setEnabled(Enabled);
  // Enabling a parent does not enable children that were disabled explicitly, so every descendant
  // is set as well. Their individual states are lost: disabling and then enabling leaves them all
  // enabled.
  for (QWidget *Child : Control->findChildren<QWidget *>())
    Child->setEnabled(Enabled);
}

// Returns the index selected, or -1 with the selection unchanged when Index is out of range or the
// widget is neither a QListWidget nor a QComboBox. Passing -1 therefore does not clear a
// selection.
int SetListItemIndex(QWidget *List, int Index) {
  if (auto *L = qobject_cast<QListWidget *>(List)) {
    if (Index < 0 || Index >= L->count())
      return -1;
    L->setCurrentRow(Index);
    return Index;
  }
  if (auto *C = qobject_cast<QComboBox *>(List)) {
    if (Index < 0 || Index >= C->count())
      return -1;
    C->setCurrentIndex(Index);
    return Index;
  }
  return -1;
}

// The first match wins. A null Object matches the first item that carries no object, as its data
// also converts to null.
int SelectComboItemByObject(QComboBox *Combo, const QObject *Object) {
  if (!Combo)
    return -1;
  for (int I = 0; I < Combo->count(); ++I)
    if (Combo->itemData(I, Qt::UserRole).value<QObject *>() == Object) {
      Combo->setCurrentIndex(I);
      return I;
    }
  return -1;
}

void ShowException(const std::exception &E) {
  if (dynamic_cast<const EAbort *>(&E))
    return;
  // The handler in force, read by putting it back at once.
  const TExceptionHandler Handler = SetApplicationExceptionHandler(nullptr);
  // The handler is restored before it is called, so it is in force while it runs.
  SetApplicationExceptionHandler(Handler);
  if (Handler)
    Handler(E);
  else
    qWarning("%s", E.what());
}

void ShowCurrentException() { ApplicationHandleException(); }

// --- Host identity -------------------------------------------------------------------------

THostIdentitySource::~THostIdentitySource() = default;

// Hands the previous source to the caller, who can pass it back later to restore it; null brings
// back the system source.
std::unique_ptr<THostIdentitySource> SetHostIdentitySource(std::unique_ptr<THostIdentitySource> Source) {
  if (!Source)
    Source = std::make_unique<TSystemHostIdentity>();
  return std::exchange(HostSource(), std::move(Source));
}

QString GetLocalHostName() {
  QString Name;
  return HostSource()->HostName(Name) && !Name.isEmpty() ? Name : Unknown;
}

QString GetLocalIPAddress() {
  // Takes the first match in the order the source lists them. The text test also excludes 127.x
  // addresses whose Loopback flag is not set.
  for (const THostAddress &A : HostSource()->Addresses())
    if (A.IPv4 && !A.Loopback && !A.Text.startsWith(QLatin1String("127.")) && !A.Text.isEmpty())
      return A.Text;
  return Unknown;
}

QString GetLocalHostText() {
  // Both values are filled in by one arg call, so a percent sequence inside either is not taken
  // for a placeholder. With neither known the text is IP: [nieznany], alias:"nieznany".
  return QStringLiteral("IP: [%1], alias:\"%2\"").arg(GetLocalIPAddress(), GetLocalHostName());
}
