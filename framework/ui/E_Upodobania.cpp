/*
 * Edits a packet of preference rows in a grid whose single value column changes its behaviour with
 * the current row's Type. EditPreferences loads the text into a client data set, runs the dialog
 * and writes the text back only when it is accepted. Typed cells pass through the Value field's
 * handlers, which convert between stored and shown text with the free functions below, while the
 * ellipsis goes through EditValue and writes the stored form directly. PrepareValueColumn has to
 * run again whenever the row changes, since pick list, button and read-only state belong to the
 * column and field, not to the row.
 */
#include "framework/ui/E_Upodobania.h"

#include "framework/controls/E_EditValues.h"
#include "framework/controls/JDBGrid.h"
#include "framework/controls/JDBGridEHColumns.h"
#include "framework/core/JProps.h"
#include "framework/core/JStartup.h"
#include "framework/core/JmDisplayFormat.h"
#include "framework/data/JDBClientShell.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Fields.h"
#include "platform/gui/Canvas.h"
#include "platform/gui/Color.h"
#include "platform/gui/ColorDialog.h"
#include "platform/gui/Font.h"
#include "platform/gui/FontDialog.h"
#include "platform/gui/ModalRunner.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/DateTimeFormat.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/FloatText.h"
#include "platform/rtl/FormatSettings.h"

#include <QComboBox>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QStringList>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// CR LF is folded before lone CR, otherwise each pair would count as two breaks and shift the
// indexes. One trailing empty line is dropped, so "A\r\nB\r\n" gives A and B, and an empty text
// gives no entries; blank lines in between stay, because a Choice stores the position.
QStringList ValueListLines(const QString &List) {
  QString T = List;
  T.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
  QStringList L = T.split(u'\n');
  if (!L.isEmpty() && L.last().isEmpty())
    L.removeLast();
  return L;
}

// Dates are kept as numbers with '.' decimals whatever the user's settings.
const TFormatSettings &DotSettings() {
  static const TFormatSettings S = TFormatSettings::English();
  return S;
}

bool ToNumber(const QString &Text, double &Value) { return TryStrToFloat(Text.trimmed(), Value, DotSettings()); }

} // namespace

// LongText and Binary are answered before the null test because their content lives in ValueMemo
// and ValueBlob, so an empty Value says nothing about them. Text that does not fit its type is
// mostly shown as it is stored, not raised as an error.
QString PreferenceDisplayText(int Type, const Variant &Value, const QString &ValueList) {
  const auto Kind = TPreferenceType(Type);
  if (Kind == TPreferenceType::LongText)
    return QStringLiteral("<Text>");
  if (Kind == TPreferenceType::Binary)
    return QStringLiteral("<Binarne>");
  if (VarIsNull(Value) || VarIsEmpty(Value))
    return QStringLiteral("(Pusty)");
  const QString Text = VarToStr(Value);
  switch (Kind) {
  case TPreferenceType::Choice: {
    const QStringList L = ValueListLines(ValueList);
    bool Ok = false;
    const int Index = Text.trimmed().toInt(&Ok);
    // With the list Red, Green the stored "1" shows Green; "2" or a text that is no number shows
    // unchanged.
    return Ok && Index >= 0 && Index < L.size() ? L[Index] : Text;
  }
  case TPreferenceType::Date:
  case TPreferenceType::DateText: {
    double Date = 0;
    return ToNumber(Text, Date) ? FormatDateWithMonthName(QStringLiteral("ddd d mmmmm yyyy"), Date) : Text;
  }
  case TPreferenceType::YesNo: {
    double N = 0;
    // Text that is no number counts as no.
    return ToNumber(Text, N) && N != 0 ? QStringLiteral("Tak") : QStringLiteral("Nie");
  }
  case TPreferenceType::Colour: {
    bool Ok = false;
    const qlonglong N = Text.trimmed().toLongLong(&Ok);
    // Both the signed and the unsigned 32-bit spelling of a colour are accepted, hence the range
    // from INT32_MIN to UINT32_MAX. Within it, -1 is kept apart as the undefined colour.
    if (!Ok || N < INT32_MIN || N > UINT32_MAX)
      return QStringLiteral("(nie znany)");
    if (N == -1)
      return QStringLiteral("nieokreślony");
    QString Ident;
    // A named colour loses its two-letter prefix, so clRed would show as Red. One without a name
    // shows as eight hexadecimal digits: 1193046 gives "Kolor zdefin.:$00123456".
    if (ColorToIdent(TColor(N), Ident))
      return Ident.mid(2);
    // The defined colour's text as it always was: its first two characters dropped.
    return QStringLiteral("  Kolor zdefin.:$%1").arg(QStringLiteral("%1").arg(uint32_t(N), 8, 16, QLatin1Char('0')).toUpper()).mid(2);
  }
  case TPreferenceType::Object: return QStringLiteral("<Obiekt>");
  case TPreferenceType::Font: return QStringLiteral("<Czcionka>");
  case TPreferenceType::Graphic: return QStringLiteral("<Grafika>");
  case TPreferenceType::Icon: return QStringLiteral("<Ikona>");
  case TPreferenceType::Bitmap: return QStringLiteral("<Bitmapa>");
  case TPreferenceType::Metafile: return QStringLiteral("<Metaplik>");
  default: return Text;
  }
}

// Reverses the display text for typed input. With the list Red, Green, typing Green stores "1";
// the match is exact and case-sensitive, and the first of two equal entries wins. Text outside the
// list, or a date that cannot be parsed, is stored as typed.
QString PreferenceInputValue(int Type, const QString &Typed, const QString &ValueList) {
  switch (TPreferenceType(Type)) {
  case TPreferenceType::Choice: {
    const int Index = int(ValueListLines(ValueList).indexOf(Typed));
    return Index >= 0 ? QString::number(Index) : Typed;
  }
  case TPreferenceType::YesNo:
    return Typed.contains(QStringLiteral("TAK"), Qt::CaseInsensitive) ? QStringLiteral("1") : QStringLiteral("0");
  case TPreferenceType::Date:
  case TPreferenceType::DateText: {
    TDateTime Date = 0;
    // The date is read in the user's format but stored with a '.' decimal, so the packet does not
    // depend on the settings of the machine that wrote it.
    return TryStrToDate(Typed.trimmed(), Date) ? FloatToStr(Date, DotSettings()) : Typed;
  }
  default: return Typed;
  }
}

// A null value starts the editor empty instead of with "(Pusty)", which would otherwise be stored
// as if typed. Choice and yes/no rows start from their shown text because PreferenceInputValue
// turns exactly that text back into the index or the digit.
QString PreferenceEditText(int Type, const Variant &Value, const QString &ValueList) {
  if (VarIsNull(Value) || VarIsEmpty(Value))
    return QString();
  const QString Text = VarToStr(Value);
  switch (TPreferenceType(Type)) {
  case TPreferenceType::Date:
  case TPreferenceType::DateText: {
    double Date = 0;
    return ToNumber(Text, Date) ? DateToStr(Date) : Text;
  }
  case TPreferenceType::Choice:
  case TPreferenceType::YesNo: return PreferenceDisplayText(Type, Value, ValueList);
  default: return Text;
  }
}

// ---------------------------------------------------------------------------
// The editor

namespace {

// The sort chosen last, for the next editor.
TPreferenceSort RememberedSort = TPreferenceSort::Category;

// Indexed by the number of a TPreferenceSort, so this array, the enum and the items of CBSort must
// keep the same order. In the last entry Type orders the rows whose values are equal.
const char *const SortIndexFields[] = {"Type", "Name", "Value;Type"};

// The ellipsis of these types edits the value elsewhere: the cell itself is read only.
bool EditedElsewhere(TPreferenceType Type) {
  switch (Type) {
  case TPreferenceType::LongText:
  case TPreferenceType::Binary:
  case TPreferenceType::Colour:
  case TPreferenceType::Object:
  case TPreferenceType::Graphic:
  case TPreferenceType::Icon:
  case TPreferenceType::Bitmap:
  case TPreferenceType::Metafile: return true;
  default: return false;
  }
}

// Date and Font rows have the button while their cell can still be typed into; DateText gets no
// button.
bool HasEllipsis(TPreferenceType Type) {
  return EditedElsewhere(Type) || Type == TPreferenceType::Date || Type == TPreferenceType::Font;
}

void ShowError(const QString &Text) {
  ShowModalBox(MessageBoxOf(QStringLiteral("Upodobania"), Text, 0x10));
}

} // namespace

TEUpodobania::TEUpodobania(QWidget *AOwner)
    : TEOkCancelDlg(AOwner), FData(std::make_unique<TClientDataSet>()), FSource(std::make_unique<TDataSource>()) {
  setObjectName(QStringLiteral("EUpodobania"));
  setWindowTitle(QStringLiteral("Upodobania"));
  UseDialogFont(this);
  resize(520, 420);
  struct TColumn {
    const char *Name;
    TFieldType Type;
    int Size;
  };
  // These definitions shape the data set that LoadText creates for an empty text; a loaded packet
  // brings its own fields instead.
  static const TColumn Columns[] = {
      {"Name", ftString, 20},    {"Value", ftString, 250}, {"Type", ftInteger, 0},
      {"ValueList", ftMemo, 0},  {"ValueList2", ftString, 250}, {"EditType", ftInteger, 0},
      {"ValueMemo", ftMemo, 0},  {"ValueBlob", ftBlob, 0},  {"Adres", ftString, 38},
  };
  for (const TColumn &C : Columns)
    FData->FieldDefs().Add(QString::fromLatin1(C.Name), C.Type, C.Size, false);
  FData->SetName(QStringLiteral("cds"));

  CBSort = new QComboBox(ClientArea());
  CBSort->setObjectName(QStringLiteral("CBSort"));
  CBSort->addItems({QStringLiteral("Sortuj według kategorii właściwości"), QStringLiteral("Sortuj według nazwy właściwości"),
                    QStringLiteral("Sortuj według wartości")});
  ClientLayout()->addWidget(CBSort);

  GL = new TGridList(ClientArea());
  GL->setObjectName(QStringLiteral("GL"));
  GL->SetOptions(TDBGridOptions(dgEditing | dgAlwaysShowEditor | dgTitles | dgColLines | dgRowLines | dgTabs |
                                dgCancelOnExit | dgIndicator));
  GL->SetAllowDelete(false);
  GL->SetSortWhenTitleClick(false);
  GL->SetDataSource(FSource.get());
  ClientLayout()->addWidget(GL, 1);

  GL->OnColEnter = [this](TObject *) { PrepareValueColumn(); };
  GL->OnEditButtonClick = [this](TObject *) { EditValue(); };
  // RowType reads the current record, so this handler and the drawing one below rely on the grid
  // making the painted row current.
  GL->OnGetCellParams = [this](TObject *, TColumnEH *Column, TFont *Font, TColor &, TGridDrawState) {
    if (Column == ValueColumn() && RowType() == int(TPreferenceType::LongText))
      Font->SetStyle(Font->Style() | fsBold);
  };
  GL->OnDrawColumnCell = [this](TObject *, const TRect &Rect, int, TColumnEH *Column, TGridDrawState) {
    if (Column != ValueColumn() || RowType() != int(TPreferenceType::Colour))
      return;
    bool Ok = false;
    const qlonglong N = FData->FieldByName(QStringLiteral("Value"))->AsString().trimmed().toLongLong(&Ok);
    // Text that is no colour, and -1 for the undefined colour, get no swatch.
    if (!Ok || N == -1 || N < INT32_MIN || N > UINT32_MAX)
      return;
    TRect R = Rect;
    R.Left += SwatchLeft;
    R.Left += 2;
    R.Top += 2;
    R.Right -= 2;
    R.Bottom -= 2;
    // The swatch keeps two pixels from its edges: a cell from 100 to 300 is filled from 232 to
    // 298. A cell of 134 pixels or less has no room left and stays without one.
    if (R.Right <= R.Left || R.Bottom <= R.Top)
      return;
    TCanvas &Cv = GL->Canvas();
    Cv.Brush = {TColor(N), bsSolid};
    Cv.FillRect(R);
  };
  // A null Field means the record or the whole data set changed, perhaps to a row of another type;
  // a change in one field needs no new setup.
  FSource->OnDataChange = [this](TObject *, TField *Field) {
    if (!Field)
      PrepareValueColumn();
  };
  connect(CBSort, &QComboBox::currentIndexChanged, this, [this](int Index) {
    if (Index >= 0)
      SetSort(TPreferenceSort(Index));
  });
}

TEUpodobania::~TEUpodobania() {
  // The grid is a child widget and is destroyed by the base class, after the data set and source
  // members are gone, so it must let go of them here.
  GL->SetDataSource(nullptr);
  FSource->SetDataSet(nullptr);
}

// Looks the column up by field name on each call and returns null while the grid has no column
// bound to Value, so callers must check the result.
TColumnEH *TEUpodobania::ValueColumn() const {
  for (int I = 0; I < GL->Columns()->Count(); ++I)
    if (TField *F = GL->Columns()->Items(I)->Field(); F && F->FieldName() == QLatin1String("Value"))
      return GL->Columns()->Items(I);
  return nullptr;
}

// Returns 0 when the data set is closed, the field is missing or the type is null. No
// TPreferenceType has that number, so such a row is treated as plain text.
int TEUpodobania::RowType() const {
  TField *F = FData->Active() ? FData->FindField(QStringLiteral("Type")) : nullptr;
  return F && !F->IsNull() ? F->AsInteger() : 0;
}

void TEUpodobania::LoadText(const QString &Text) {
  // The source is detached while the data is replaced and attached again only after the fields
  // have their handlers, labels and visibility, so the grid never works with half-prepared fields.
  // If a required field is missing, the exception leaves it detached.
  FSource->SetDataSet(nullptr);
  if (Text.isEmpty()) {
    FData->Close();
    FData->CreateDataSet();
  } else
    LoadClientDataSetFromText(FData.get(), Text);
  // The loaded packet brings its own fields; the names the editor reads must be there.
  for (const char *Name : {"Name", "Value", "Type"})
    if (!FData->FindField(QString::fromLatin1(Name)))
      throw EDatabaseError(QStringLiteral("The preferences hold no field \"%1\"").arg(QLatin1String(Name)));
  InstallValueHandlers();
  FSource->SetDataSet(FData.get());
  CBSort->setCurrentIndex(int(RememberedSort));
  // The combo box signals only a change of index, so when it already stands on the remembered
  // order this explicit call is what sorts the new data.
  SetSort(RememberedSort);
  PrepareValueColumn();
}

QString TEUpodobania::SaveText() {
  // Posts an edit still open in the grid, so the saved text includes the last typed value.
  FData->CheckBrowseMode();
  return SaveClientDataSetToText(FData.get());
}

// Must run after every load, because the handlers hang on field objects that come with the packet.
// All fields but Name and Value are hidden from the grid and read by name.
void TEUpodobania::InstallValueHandlers() {
  for (int I = 0; I < FData->FieldCount(); ++I) {
    TField *F = FData->Fields().Fields(I);
    F->SetVisible(F->FieldName() == QLatin1String("Name") || F->FieldName() == QLatin1String("Value"));
  }
  FData->FieldByName(QStringLiteral("Name"))->SetDisplayLabel(QStringLiteral("Właściwość"));
  TField *Value = FData->FieldByName(QStringLiteral("Value"));
  Value->SetDisplayLabel(QStringLiteral("Wartość"));
  // Looked up at each call, since the list differs from row to row and a packet may lack the
  // field, which then counts as an empty list.
  auto List = [this] {
    TField *L = FData->FindField(QStringLiteral("ValueList"));
    return L ? L->AsString() : QString();
  };
  Value->OnGetText = [this, List](TField *Sender, QString &Text, bool DisplayText) {
    // Null is passed on as null, so that it shows as "(Pusty)" while an empty string can show as
    // blank.
    const Variant V = Sender->IsNull() ? Null() : Variant(Sender->AsString());
    Text = DisplayText ? PreferenceDisplayText(RowType(), V, List()) : PreferenceEditText(RowType(), V, List());
  };
  Value->OnSetText = [this, List](TField *Sender, const QString &Text) {
    Sender->SetAsString(PreferenceInputValue(RowType(), Text, List()));
  };
}

void TEUpodobania::SetSort(TPreferenceSort Sort) {
  // Remembered even while the data set is closed; the next LoadText then applies it.
  RememberedSort = Sort;
  // Moving the box fires its signal and re-enters this method once; the index then matches, so the
  // nesting ends there.
  if (CBSort->currentIndex() != int(Sort))
    CBSort->setCurrentIndex(int(Sort));
  if (FData->Active()) {
    // Pending input is posted before the index changes the order of the rows.
    FData->CheckBrowseMode();
    FData->SetIndexFieldNames(QString::fromLatin1(SortIndexFields[int(Sort)]));
  }
}

void TEUpodobania::PrepareValueColumn() {
  TColumnEH *Column = ValueColumn();
  if (!Column || !FData->Active())
    return;
  const auto Type = TPreferenceType(RowType());
  QStringList Picks;
  if (Type == TPreferenceType::Choice || Type == TPreferenceType::Suggested) {
    QString L = FData->FindField(QStringLiteral("ValueList")) ? FData->FieldByName(QStringLiteral("ValueList"))->AsString()
                                                            : QString();
    // Splits by the same rules as ValueListLines; the two must agree, or a picked entry would be
    // stored under another position.
    L.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    Picks = L.split(u'\n');
    if (!Picks.isEmpty() && Picks.last().isEmpty())
      Picks.removeLast();
  } else if (Type == TPreferenceType::YesNo)
    Picks = {QStringLiteral("Tak"), QStringLiteral("Nie")};
  // Only a change of kind touches the editor: the data set going into edit state calls
  // here too, and the text being typed must stay.
  bool Changed = false;
  if (Column->PickList() != Picks) {
    Column->SetPickList(Picks);
    Changed = true;
  }
  const TColumnButtonStyle Style = HasEllipsis(Type) ? cbsEllipsis : cbsAuto;
  if (Column->ButtonStyle() != Style) {
    Column->SetButtonStyle(Style);
    Changed = true;
  }
  // The flag sits on the field shared by all rows, so leaving a colour row, for instance, must
  // clear it again for the next one.
  if (Column->Field()->ReadOnly() != EditedElsewhere(Type)) {
    Column->Field()->SetReadOnly(EditedElsewhere(Type));
    Changed = true;
  }
  if (Changed)
    GL->InvalidateEditor();
}

// Value must already be in stored form, as it does not pass through PreferenceInputValue. If
// posting raises, the data set stays in edit state and EditValue cancels it.
void TEUpodobania::PostField(const QString &FieldName, const QString &Value) {
  FData->Edit();
  FData->FieldByName(FieldName)->SetAsString(Value);
  FData->Post();
}

// Runs the editor for the current row's type and turns any failure into a message box. An edit
// left half done is cancelled first, so the row keeps its old values; for a colour row one fixed
// message replaces the exception's own.
void TEUpodobania::EditValue() {
  if (!FData->Active() || FData->IsEmpty())
    return;
  const int Type = RowType();
  try {
    EditRowValue(Type);
  } catch (const Exception &E) {
    if (FData->State() != dsBrowse)
      FData->Cancel();
    ShowError(Type == int(TPreferenceType::Colour) ? QStringLiteral("Niewłaściwa wartość koloru") : E.Message());
  }
  GL->InvalidateEditor();
}

// Each case opens its dialog on the stored value and posts only when the dialog is accepted.
// FieldByName raises for a field the packet lacks, such as ValueMemo, which LoadText does not
// check; EditValue reports it.
void TEUpodobania::EditRowValue(int Type) {
  TField *Value = FData->FieldByName(QStringLiteral("Value"));
  const QString Name = FData->FieldByName(QStringLiteral("Name"))->AsString();
  switch (TPreferenceType(Type)) {
  case TPreferenceType::Date: {
    double Date = 0;
    // An empty or unreadable date starts the calendar at the current moment.
    if (!ToNumber(Value->AsString(), Date))
      Date = Now();
    TDateTime D = Date;
    if (EditDateDialog(Name, D, true))
      PostField(QStringLiteral("Value"), FloatToStr(D, DotSettings()));
    break;
  }
  case TPreferenceType::LongText: {
    QString Text = FData->FieldByName(QStringLiteral("ValueMemo"))->AsString();
    if (EditMemoDialog(Text, Name))
      PostField(QStringLiteral("ValueMemo"), Text);
    break;
  }
  case TPreferenceType::Binary: {
    TFileDialogRequest Request;
    Request.Title = Name;
    Request.Filter = QStringLiteral("Wszystkie|*.*");
    if (!ShowFileDialog(Request))
      break;
    QFile File(Request.FileName);
    if (!File.open(QIODevice::ReadOnly))
      throw EFOpenError(QStringLiteral("Cannot read \"%1\": %2").arg(Request.FileName, File.errorString()));
    // The whole file is read and checked before Edit, so a read error leaves the record untouched.
    const QByteArray Bytes = File.readAll();
    if (File.error() != QFileDevice::NoError)
      throw EFOpenError(QStringLiteral("Cannot read \"%1\": %2").arg(Request.FileName, File.errorString()));
    FData->Edit();
    auto *Blob = dynamic_cast<TBlobField *>(FData->FieldByName(QStringLiteral("ValueBlob")));
    if (!Blob)
      throw EDatabaseError(QStringLiteral("The preferences' field \"ValueBlob\" holds no bytes"));
    Blob->SetAsBytes(Bytes);
    FData->Post();
    break;
  }
  case TPreferenceType::Colour: {
    TColor Color = 0;
    // A null value starts the dialog at colour 0, while an empty text is no number and raises.
    if (!Value->IsNull()) {
      bool Ok = false;
      const qlonglong N = Value->AsString().trimmed().toLongLong(&Ok);
      if (!Ok || N < INT32_MIN || N > UINT32_MAX)
        throw EConvertError(QStringLiteral("\"%1\" is no colour").arg(Value->AsString()));
      Color = TColor(N);
    }
    // The result is stored as a signed 32-bit number, so a value kept as 4278190085 comes back as
    // -16777211.
    if (ExecuteColorDialog(Color))
      PostField(QStringLiteral("Value"), QString::number(int32_t(Color)));
    break;
  }
  case TPreferenceType::Font: {
    TFont Font;
    const QString Stored = FData->FieldByName(QStringLiteral("ValueMemo"))->AsString();
    if (!Stored.isEmpty())
      TextToFont(Stored, Font);
    if (ExecuteFontDialog(Font))
      PostField(QStringLiteral("ValueMemo"), FontToText(Font));
    break;
  }
  default: break;
  }
}

// The value column takes the whole change of width: when the dialog grows from 520 to 600, a
// column of 200 becomes 280. It never goes below 10. The first event only records the width, as
// there is nothing yet to compare with.
void TEUpodobania::resizeEvent(QResizeEvent *Event) {
  TEOkCancelDlg::resizeEvent(Event);
  const int Width = Event->size().width();
  if (FLastWidth >= 0 && Width != FLastWidth)
    if (TColumnEH *Column = ValueColumn())
      Column->SetWidth(std::max(10, Column->Width() + Width - FLastWidth));
  FLastWidth = Width;
}

// On cancel Text stays as it was. Exceptions from LoadText, such as for a missing field, reach the
// caller.
bool EditPreferences(QString &Text) {
  TEUpodobania Dialog;
  Dialog.LoadText(Text);
  if (!Dialog.Execute())
    return false;
  Text = Dialog.SaveText();
  return true;
}

// Registers two actions for the unit: one points PreferencesEditor at EditPreferences, the other
// sets it back to null, so users of that hook must be ready to find it null.
void InstallPreferencesStartupUnit() {
  InstallStartupUnit(
      QStringLiteral("UIServices"), QStringLiteral("E_Upodobania"), [] { PreferencesEditor = EditPreferences; },
      [] { PreferencesEditor = nullptr; });
}
