/*
 * Implements the spreadsheet automation interfaces without an office: calls become text lines in
 * one TRecordingState. TRecordingSpreadsheet creates that state, and the workbooks, sheets, ranges
 * and fonts it hands out share it, so it lasts as long as the last of them. A call is recorded
 * first, which may raise the error that was asked for, and only then stores its value or creates
 * the next object. Fonts, fills and alignment can be read back from the stored writes; other
 * settings leave just their line.
 */
#include "platform/automation/RecordingSpreadsheet.h"

#include <QHash>

// Shared by the root and the objects handed out, so the order of lines holds across all of them.
struct TRecordingState {
  // One property set on one block. Values are kept as text, so a single list serves names, numbers
  // and booleans; the getters convert them back.
  struct TWrite {
    TSheetArea Area;
    QString Property;
    QString Value;
  };

  QStringList Calls;
  // Counts from 1; 0 turns it off.
  int FailAt = 0;
  QString FailOn;
  int Live = 0;
  // In order of writing. Blocks may overlap, and Read relies on the order to let the later write
  // win.
  std::vector<TWrite> Writes;
  TSheetValues LastValues;
  TSheetArea LastValuesArea;

  void Record(const QString &Line) {
    // The line is added before the test, so a failing call is listed and counted too. With FailAt
    // = 3 the third call raises and a fourth passes again, since the size must match exactly.
    // FailOn instead raises for each line that contains its text, letter case included, until it
    // is set empty.
    Calls << Line;
    if ((FailAt > 0 && Calls.size() == FailAt) || (!FailOn.isEmpty() && Line.contains(FailOn)))
      throw ESpreadsheetError(QStringLiteral("Automation call failed: %1").arg(Line));
  }
  void Write(const TSheetArea &Area, const QString &Property, const QString &Value) {
    Writes.push_back({Area, Property, Value});
  }
  // The last value written to a block holding Area, or Default.
  QString Read(const TSheetArea &Area, const QString &Property, const QString &Default) const {
    // Searches from the newest write back and takes the first block that covers the whole of Area.
    // After Font.Bold is set on A1:C3, a read of B2 finds it, but a read of A1:D1 gives Default,
    // because column 4 lies outside. Partly covered areas are not combined.
    for (auto It = Writes.rbegin(); It != Writes.rend(); ++It)
      if (It->Property == Property && It->Area.Top <= Area.Top && It->Area.Left <= Area.Left &&
          It->Area.Bottom >= Area.Bottom && It->Area.Right >= Area.Right)
        return It->Value;
    return Default;
  }
};

namespace {

// The grid that Columns() spans. A property written to whole columns is thereby found by a read of
// a single cell in them.
constexpr int RecMaxRows = 1048576;
constexpr int RecMaxCols = 16384;

// Used for the recorded lines and for the stored values alike; the boolean getters compare with
// this same text.
QString RecBool(bool V) { return V ? QStringLiteral("True") : QStringLiteral("False"); }

// Counts itself among the live objects while it exists.
class TRecObject {
public:
  // Objects are created after their call was recorded, so a call that raises leaves the count
  // unchanged.
  explicit TRecObject(std::shared_ptr<TRecordingState> State) : S(std::move(State)) { ++S->Live; }
  virtual ~TRecObject() { --S->Live; }
  // A copy made by the default constructor would not be counted in, yet its destructor would count
  // it out.
  TRecObject(const TRecObject &) = delete;
  TRecObject &operator=(const TRecObject &) = delete;

protected:
  std::shared_ptr<TRecordingState> S;
};

// FName only forms the lines, such as "A1.Font.Bold := True"; FArea decides which stored writes a
// getter sees. Two fonts taken from the same cell therefore see each other's changes.
class TRecFont final : public ISheetFont, TRecObject {
public:
  TRecFont(std::shared_ptr<TRecordingState> State, TSheetArea Area, QString Name)
      : TRecObject(std::move(State)), FArea(Area), FName(std::move(Name)) {}
  QString Name() override { return Get(u"Name"_qs, u"Arial"_qs); }
  void SetName(const QString &V) override { Set(u"Name"_qs, V); }
  int Size() override { return Get(u"Size"_qs, u"10"_qs).toInt(); }
  void SetSize(int V) override { Set(u"Size"_qs, QString::number(V)); }
  bool Bold() override { return Get(u"Bold"_qs, RecBool(false)) == RecBool(true); }
  void SetBold(bool V) override { Set(u"Bold"_qs, RecBool(V)); }
  bool Italic() override { return Get(u"Italic"_qs, RecBool(false)) == RecBool(true); }
  void SetItalic(bool V) override { Set(u"Italic"_qs, RecBool(V)); }
  bool Underline() override { return Get(u"Underline"_qs, RecBool(false)) == RecBool(true); }
  void SetUnderline(bool V) override { Set(u"Underline"_qs, RecBool(V)); }
  int32_t Color() override { return Get(u"Color"_qs, u"0"_qs).toInt(); }
  void SetColor(int32_t V) override { Set(u"Color"_qs, QString::number(V)); }

private:
  // Reading is a call as well: it is recorded with a question mark, counts towards FailAt and can
  // raise.
  QString Get(const QString &Property, const QString &Default) {
    S->Record(FName + u".Font."_qs + Property + u"?"_qs);
    return S->Read(FArea, u"Font."_qs + Property, Default);
  }
  void Set(const QString &Property, const QString &Value) {
    // Recorded before it is stored, so a call that raises leaves the former value readable.
    S->Record(FName + u".Font."_qs + Property + u" := "_qs + Value);
    S->Write(FArea, u"Font."_qs + Property, Value);
  }
  TSheetArea FArea;
  QString FName;
};

class TRecInterior final : public ISheetInterior, TRecObject {
public:
  TRecInterior(std::shared_ptr<TRecordingState> State, TSheetArea Area, QString Name)
      : TRecObject(std::move(State)), FArea(Area), FName(std::move(Name)) {}
  int32_t Color() override {
    S->Record(FName + u".Interior.Color?"_qs);
    // White is the answer as long as no write covers the block.
    return S->Read(FArea, u"Interior.Color"_qs, QString::number(0xFFFFFF)).toInt();
  }
  void SetColor(int32_t V) override {
    S->Record(FName + u".Interior.Color := "_qs + QString::number(V));
    S->Write(FArea, u"Interior.Color"_qs, QString::number(V));
  }

private:
  TSheetArea FArea;
  QString FName;
};

// The name comes complete from the range, with the index if one was given, for example
// "A1.Borders(9)". Weight and line style are not stored, only recorded.
class TRecBorders final : public ISheetBorders, TRecObject {
public:
  TRecBorders(std::shared_ptr<TRecordingState> State, QString Name) : TRecObject(std::move(State)), FName(std::move(Name)) {}
  void SetWeight(int V) override { S->Record(FName + u".Weight := "_qs + QString::number(V)); }
  void SetLineStyle(int V) override { S->Record(FName + u".LineStyle := "_qs + QString::number(V)); }

private:
  QString FName;
};

// Rows and columns count from 1, and Bottom and Right belong to the block. Area() is not recorded,
// so asking for it does not shift the call count.
class TRecRange final : public ISheetRange, TRecObject {
public:
  TRecRange(std::shared_ptr<TRecordingState> State, TSheetArea Area, QString Name)
      : TRecObject(std::move(State)), FArea(Area), FName(std::move(Name)) {}
  TSheetArea Area() const override { return FArea; }
  std::unique_ptr<ISheetFont> Font() override {
    S->Record(FName + u".Font"_qs);
    return std::make_unique<TRecFont>(S, FArea, FName);
  }
  std::unique_ptr<ISheetInterior> Interior() override {
    S->Record(FName + u".Interior"_qs);
    return std::make_unique<TRecInterior>(S, FArea, FName);
  }
  int HorizontalAlignment() override {
    S->Record(FName + u".HorizontalAlignment?"_qs);
    return S->Read(FArea, u"HorizontalAlignment"_qs, u"1"_qs).toInt();
  }
  void SetHorizontalAlignment(int V) override {
    S->Record(FName + u".HorizontalAlignment := "_qs + QString::number(V));
    S->Write(FArea, u"HorizontalAlignment"_qs, QString::number(V));
  }
  std::unique_ptr<ISheetBorders> Borders() override {
    S->Record(FName + u".Borders"_qs);
    return std::make_unique<TRecBorders>(S, FName + u".Borders"_qs);
  }
  std::unique_ptr<ISheetBorders> Borders(int Index) override {
    const QString Name = FName + u".Borders(%1)"_qs.arg(Index);
    S->Record(Name);
    return std::make_unique<TRecBorders>(S, Name);
  }
  void SetNumberFormat(const QString &V) override { S->Record(FName + u".NumberFormat := "_qs + V); }
  void SetValue(const TSheetValue &V) override {
    QString Text;
    switch (V.Kind) {
    case TSheetValue::Empty:
      Text = u"<empty>"_qs;
      break;
    case TSheetValue::Number:
      // Fifteen significant digits hide binary rounding: 0.1 + 0.2 is recorded as 0.3.
      Text = QString::number(V.NumberValue, 'g', 15);
      break;
    case TSheetValue::Text:
      // The quotes keep the text "5" apart from the number 5 in the recorded line.
      Text = u"\""_qs + V.TextValue + u"\""_qs;
      break;
    }
    S->Record(FName + u".Value := "_qs + Text);
  }
  void SetValues(const TSheetValues &V) override {
    // The line holds just the size, such as "[3x2]" for three rows and two columns. The values
    // themselves go to LastValues, where the next block replaces them. The size is not compared
    // with the range's area.
    S->Record(FName + u".Value := [%1x%2]"_qs.arg(V.Rows()).arg(V.Cols()));
    S->LastValues = V;
    S->LastValuesArea = FArea;
  }
  void Merge() override { S->Record(FName + u".Merge"_qs); }
  void SetColumnWidth(int V) override { S->Record(FName + u".ColumnWidth := "_qs + QString::number(V)); }
  void AutoFit() override { S->Record(FName + u".EntireColumn.AutoFit"_qs); }

private:
  TSheetArea FArea;
  QString FName;
};

class TRecPageSetup final : public ISheetPageSetup, TRecObject {
public:
  using TRecObject::TRecObject;
  void SetLeftMargin(double V) override { Set(u"LeftMargin"_qs, V); }
  void SetRightMargin(double V) override { Set(u"RightMargin"_qs, V); }
  void SetTopMargin(double V) override { Set(u"TopMargin"_qs, V); }
  void SetBottomMargin(double V) override { Set(u"BottomMargin"_qs, V); }
  void SetHeaderMargin(double V) override { Set(u"HeaderMargin"_qs, V); }
  void SetFooterMargin(double V) override { Set(u"FooterMargin"_qs, V); }
  void SetOrientation(int V) override { S->Record(u"PageSetup.Orientation := "_qs + QString::number(V)); }
  // The two measurements are ignored; only the code reaches the line.
  void SetPaperSize(int Code, double, double) override {
    S->Record(u"PageSetup.PaperSize := "_qs + QString::number(Code));
  }
  void SetCenterHeader(const QString &V) override { S->Record(u"PageSetup.CenterHeader := "_qs + V); }
  void SetCenterFooter(const QString &V) override { S->Record(u"PageSetup.CenterFooter := "_qs + V); }

private:
  void Set(const QString &Name, double V) {
    // Two fixed decimals give margins one spelling: 1.5 is recorded as "1.50".
    S->Record(u"PageSetup."_qs + Name + u" := "_qs + QString::number(V, 'f', 2));
  }
};

class TRecSheet final : public ISheet, TRecObject {
public:
  using TRecObject::TRecObject;
  std::unique_ptr<ISheetRange> Cells(int Row, int Col) override {
    S->Record(u"Cells(%1,%2)"_qs.arg(Row).arg(Col));
    const TSheetArea A{Row, Col, Row, Col};
    // The call is recorded by numbers but the range is named by address: after "Cells(2,3)" its
    // lines begin with "C2".
    return std::make_unique<TRecRange>(S, A, TRecordingSpreadsheet::Address(A));
  }
  std::unique_ptr<ISheetRange> Range(const ISheetRange &First, const ISheetRange &Last) override {
    // Takes the top left of First and the bottom right of Last without sorting them, so First must
    // be the upper left one. A range made from two new cells counts as three calls: two for Cells
    // and one for Range.
    const TSheetArea A{First.Area().Top, First.Area().Left, Last.Area().Bottom, Last.Area().Right};
    const QString Name = u"Range(%1)"_qs.arg(TRecordingSpreadsheet::Address(A));
    S->Record(Name);
    return std::make_unique<TRecRange>(S, A, Name);
  }
  std::unique_ptr<ISheetPageSetup> PageSetup() override {
    S->Record(u"PageSetup"_qs);
    return std::make_unique<TRecPageSetup>(S);
  }
  std::unique_ptr<ISheetRange> Columns() override {
    S->Record(u"Columns"_qs);
    return std::make_unique<TRecRange>(S, TSheetArea{1, 1, RecMaxRows, RecMaxCols}, u"Columns"_qs);
  }
  std::unique_ptr<ISheetRange> Columns(int Index) override {
    const QString Name = u"Columns(%1)"_qs.arg(Index);
    S->Record(Name);
    // Columns(2) covers B1 to the last row, so a font set on it is also read back from B5.
    return std::make_unique<TRecRange>(S, TSheetArea{1, Index, RecMaxRows, Index}, Name);
  }
};

class TRecWorkbook final : public IWorkbook, TRecObject {
public:
  using TRecObject::TRecObject;
  // No file is written. The line names ActiveWorkbook even when the object came from
  // Workbooks.Add.
  void SaveAs(const QString &FileName) override { S->Record(u"ActiveWorkbook.SaveAs("_qs + FileName + u")"_qs); }
};

// The workbooks returned carry no identity of their own; they differ from each other only as
// counted objects.
class TRecWorkbooks final : public IWorkbooks, TRecObject {
public:
  using TRecObject::TRecObject;
  std::unique_ptr<IWorkbook> Add() override {
    S->Record(u"Workbooks.Add()"_qs);
    return std::make_unique<TRecWorkbook>(S);
  }
  std::unique_ptr<IWorkbook> Add(const QString &Template) override {
    S->Record(u"Workbooks.Add("_qs + Template + u")"_qs);
    return std::make_unique<TRecWorkbook>(S);
  }
  void Close() override { S->Record(u"Workbooks.Close"_qs); }
};

} // namespace

TRecordingSpreadsheet::TRecordingSpreadsheet() : FState(std::make_shared<TRecordingState>()) {}

TRecordingSpreadsheet::~TRecordingSpreadsheet() = default;

std::unique_ptr<IWorkbooks> TRecordingSpreadsheet::Workbooks() {
  FState->Record(u"Workbooks"_qs);
  return std::make_unique<TRecWorkbooks>(FState);
}

std::unique_ptr<IWorkbook> TRecordingSpreadsheet::ActiveWorkbook() {
  FState->Record(u"ActiveWorkbook"_qs);
  return std::make_unique<TRecWorkbook>(FState);
}

std::unique_ptr<ISheet> TRecordingSpreadsheet::ActiveSheet() {
  FState->Record(u"ActiveSheet"_qs);
  return std::make_unique<TRecSheet>(FState);
}

void TRecordingSpreadsheet::SetVisible(bool Value) { FState->Record(u"Visible := "_qs + RecBool(Value)); }

// Only recorded: objects already handed out go on working and recording afterwards.
void TRecordingSpreadsheet::Quit() { FState->Record(u"Quit"_qs); }

// Includes calls that raised, because their lines were added first.
int64_t TRecordingSpreadsheet::CallCount() const { return FState->Calls.size(); }

// Refers to the live list, which grows with further calls; copy it to keep a snapshot.
const QStringList &TRecordingSpreadsheet::Calls() const { return FState->Calls; }

// Keeps the order of the calls and respects letter case. An empty prefix returns them all.
QStringList TRecordingSpreadsheet::CallsStartingWith(const QString &Prefix) const {
  QStringList Result;
  for (const QString &C : FState->Calls)
    if (C.startsWith(Prefix))
      Result << C;
  return Result;
}

// The number is counted from the first call recorded, not from this one: with five calls made, 6
// fails the next one, while 5 or less no longer has an effect.
void TRecordingSpreadsheet::SetFailAt(int Call) { FState->FailAt = Call; }

void TRecordingSpreadsheet::SetFailOn(const QString &Text) { FState->FailOn = Text; }

// The root object is not counted, so 0 means that everything it handed out has been released.
int TRecordingSpreadsheet::LiveObjects() const { return FState->Live; }

// Refers to the shared state, so the next SetValues changes what the caller sees.
const TSheetValues &TRecordingSpreadsheet::LastValues() const { return FState->LastValues; }

TSheetArea TRecordingSpreadsheet::LastValuesArea() const { return FState->LastValuesArea; }

QString TRecordingSpreadsheet::Address(const TSheetArea &Area) {
  const auto Column = [](int C) {
    QString Letters;
    // Letters have no zero digit, hence the C - 1. For 28, 27 % 26 = 1 gives B and 27 / 26 = 1
    // goes on to give A, so "AB"; 26 gives Z and ends.
    for (; C > 0; C = (C - 1) / 26)
      Letters.prepend(QChar(u'A' + (C - 1) % 26));
    return Letters;
  };
  const QString First = Column(Area.Left) + QString::number(Area.Top);
  // A single cell is written without a colon: row 2, column 3 is "C2", while rows 1 to 3 of
  // columns 1 to 2 are "A1:B3".
  if (Area.Top == Area.Bottom && Area.Left == Area.Right)
    return First;
  return First + u":"_qs + Column(Area.Right) + QString::number(Area.Bottom);
}
