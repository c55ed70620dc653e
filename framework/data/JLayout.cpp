#include "framework/data/JLayout.h"

#include "framework/core/JStartup.h"
#include "platform/data/DataSet.h"
#include "platform/data/Fields.h"
#include "platform/rtl/FloatText.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/StringList.h"

#include <QHash>
#include <QStringList>
#include <algorithm>
#include <vector>

namespace {

const QString Placeholder = QStringLiteral("_");

// "\", "|", CR and LF written with a backslash.
QString EscapeLayoutText(const QString &Text) {
  QString R;
  R.reserve(Text.size());
  for (const QChar C : Text) {
    switch (C.unicode()) {
    case u'\\': R += QLatin1String("\\\\"); break;
    case u'|': R += QLatin1String("\\|"); break;
    case u'\r': R += QLatin1String("\\r"); break;
    case u'\n': R += QLatin1String("\\n"); break;
    default: R += C;
    }
  }
  return R;
}

// A field name as the key of its line: escaped, and "=" as "\=" so the first
// unescaped "=" ends the key.
QString LayoutKey(const QString &FieldName) {
  return EscapeLayoutText(FieldName).replace(u'=', QLatin1String("\\="));
}

// The position of the "=" that ends a line's key; -1 when there is none.
qsizetype LayoutKeyEnd(const QString &Line) {
  for (qsizetype I = 0; I < Line.size(); ++I) {
    if (Line[I] == u'\\')
      ++I;
    else if (Line[I] == u'=')
      return I;
  }
  return -1;
}

struct TLayoutLine {
  QString Key;
  QString Value;
};

// Lines by key, letter case aside; the first line of a key is the one found.
class TLayoutLines {
public:
  std::vector<TLayoutLine> Lines;

  // The line of Key; nil when there is none.
  TLayoutLine *Find(const QString &Key) {
    const auto Found = FIndex.constFind(Key.toCaseFolded());
    return Found == FIndex.cend() ? nullptr : &Lines[*Found];
  }
  void Add(const QString &Key, const QString &Value) {
    FIndex.insert(Key.toCaseFolded(), Lines.size());
    Lines.push_back({Key, Value});
  }

private:
  QHash<QString, size_t> FIndex;
};

// A text part of a line: "_" for an empty text, "\_" for the text "_".
QString LayoutPart(const QString &Text) {
  if (Text.isEmpty())
    return Placeholder;
  if (Text == Placeholder)
    return QStringLiteral("\\_");
  return EscapeLayoutText(Text);
}

// The text of a part as read: "_" is empty; the escapes are undone, and a
// backslash before any other character stays (older lines never escaped).
QString LayoutPartText(const QString &Part) {
  if (Part == Placeholder)
    return QString();
  QString R;
  R.reserve(Part.size());
  for (qsizetype I = 0; I < Part.size(); ++I) {
    const QChar C = Part[I];
    if (C != u'\\' || I + 1 == Part.size()) {
      R += C;
      continue;
    }
    const QChar Next = Part[++I];
    switch (Next.unicode()) {
    case u'\\':
    case u'|':
    case u'_': R += Next; break;
    case u'r': R += u'\r'; break;
    case u'n': R += u'\n'; break;
    default:
      R += C;
      R += Next;
    }
  }
  return R;
}

// The parts of a layout value: split at runs of unescaped "|", no empty part.
QStringList SplitLayoutParts(const QString &Value) {
  QStringList Parts;
  QString Part;
  for (qsizetype I = 0; I < Value.size(); ++I) {
    const QChar C = Value[I];
    if (C == u'\\' && I + 1 < Value.size()) {
      Part += C;
      Part += Value[++I];
    } else if (C == u'|') {
      if (!Part.isEmpty())
        Parts << Part;
      Part.clear();
    } else {
      Part += C;
    }
  }
  if (!Part.isEmpty())
    Parts << Part;
  return Parts;
}

QString LayoutLine(const TField *Field) {
  const auto *Numeric = qobject_cast<const TNumericField *>(Field);
  const QChar Bar = u'|';
  return LayoutPart(Field->FieldName()) + Bar + QString::number(Field->Index()) + Bar +
         LayoutPart(Field->DisplayLabel()) + Bar + LayoutPart(Numeric ? Numeric->DisplayFormat() : QString()) + Bar +
         QString::number(Field->DisplayWidth()) + Bar + QString::number(Field->ReadOnly() ? 1 : 0) + Bar +
         QString::number(Field->Visible() ? 1 : 0) + Bar + QString::number(int(Field->Alignment())) + Bar +
         QString::number(Field->Tag());
}

// The parts of one stored line applied to Field; NewPosition takes part 2.
void ApplyLayoutParts(TField *Field, const QStringList &Parts, int &NewPosition) {
  const auto WithNumber = [&Parts](qsizetype Index, const auto &Apply) {
    int Value = 0;
    if (Index < Parts.size() && TryStrToInt(Parts[Index], Value))
      Apply(Value);
  };
  WithNumber(1, [&](int Value) { NewPosition = Value; });
  if (Parts.size() > 2) {
    const QString Label = LayoutPartText(Parts[2]);
    Field->SetDisplayLabel(QStringLiteral("#"));
    Field->SetDisplayLabel(Label.isEmpty() ? QStringLiteral(" ") : Label);
  }
  if (Parts.size() > 3) {
    if (auto *Numeric = qobject_cast<TNumericField *>(Field))
      Numeric->SetDisplayFormat(LayoutPartText(Parts[3]));
    else if (auto *Date = qobject_cast<TDateTimeField *>(Field))
      Date->SetDisplayFormat(LayoutPartText(Parts[3]));
  }
  WithNumber(4, [&](int Value) { Field->SetDisplayWidth(Value); });
  WithNumber(5, [&](int Value) { Field->SetReadOnly(Value != 0); });
  WithNumber(6, [&](int Value) {
    Field->SetVisible(false);
    Field->SetVisible(Value != 0);
  });
  // A number that names no alignment is no alignment either.
  WithNumber(7, [&](int Value) {
    if (Value >= taLeftJustify && Value <= taCenter)
      Field->SetAlignment(TAlignment(Value));
  });
  WithNumber(8, [&](int Value) { Field->SetTag(Value); });
}

} // namespace

QString GetLayoutText(TDataSet *DataSet) {
  if (!DataSet)
    return QString();
  // A name=value list: a second field of the same name takes the first one's line.
  TLayoutLines Lines;
  for (int I = 0; I < DataSet->FieldCount(); ++I) {
    const TField *Field = DataSet->Fields()[I];
    const QString Key = LayoutKey(Field->FieldName());
    if (TLayoutLine *Line = Lines.Find(Key))
      Line->Value = LayoutLine(Field);
    else
      Lines.Add(Key, LayoutLine(Field));
  }
  QString Text;
  for (const TLayoutLine &Line : Lines.Lines)
    Text += Line.Key + u'=' + Line.Value + QLatin1String("\r\n");
  return Text;
}

QString UpgradeLayoutLine(const QString &Line) {
  if (QStringView(Line).left(std::max<qsizetype>(Line.size() - 1, 0)).count(u'|') > 6)
    return Line;
  QString Copy = Line;
  Copy.replace(u';', u'|');
  const qsizetype Quote = Copy.indexOf(QLatin1String("0|\""));
  if (Quote < 0)
    return Line;
  // The sections of a numeric format: from its "###" to the "|" after the
  // quoted text of its last section.
  const qsizetype Start = Copy.indexOf(QLatin1String("|###"));
  qsizetype End = Copy.indexOf(u'|', Quote + 3);
  if (End < 0)
    End = Copy.size();
  if (Start >= 0)
    for (qsizetype I = Start + 1; I < End; ++I)
      if (Copy[I] == u'|')
        Copy[I] = u';';
  return Copy;
}

void ApplyLayoutText(TDataSet *DataSet, const QString &Text) {
  if (!DataSet)
    return;
  TStringList Source;
  Source.SetText(Text);
  TLayoutLines Lines;
  for (int I = 0; I < Source.Count(); ++I) {
    const QString Line = UpgradeLayoutLine(Source.Strings(I));
    const qsizetype End = LayoutKeyEnd(Line);
    if (End >= 0 && !Lines.Find(Line.left(End)))
      Lines.Add(Line.left(End), Line.mid(End + 1));
  }

  TBracketScope<TDataSet, &TDataSet::DisableControls, &TDataSet::EnableControls> Controls(DataSet);
  struct TPlace {
    TField *Field;
    int Position;
  };
  std::vector<TPlace> Places;
  const int Count = DataSet->FieldCount();
  Places.reserve(size_t(Count));
  for (int I = 0; I < Count; ++I)
    Places.push_back({DataSet->Fields()[I], I});
  for (TPlace &Place : Places) {
    const TLayoutLine *Line = Lines.Find(LayoutKey(Place.Field->FieldName()));
    if (Line && !Line->Value.isEmpty())
      ApplyLayoutParts(Place.Field, SplitLayoutParts(Line->Value), Place.Position);
  }
  for (int Position = 0; Position < Count; ++Position) {
    const auto Found = std::find_if(Places.begin(), Places.end(),
                                    [Position](const TPlace &Place) { return Place.Position == Position; });
    if (Found != Places.end())
      Found->Field->SetIndex(Position);
  }
}

// ---- TLayout

QString TLayoutProfileStored::GetStoredText() {
  if (!FLayout)
    return QString();
  FLayout->ReadFromDataSet();
  QString Text;
  FLayout->GetLayoutText(Text);
  return Text;
}

void TLayoutProfileStored::SetStoredText(const QString &Text) {
  TProfileStored::SetStoredText(Text);
  if (!FLayout)
    return;
  FLayout->SetLayoutText(Text);
  FLayout->ApplyToDataSet();
}

TLayout::TLayout(TDataSet *DataSet) : FDataSet(DataSet), FProfile(std::make_unique<TLayoutProfileStored>(this)) {}

TLayout::~TLayout() = default;

void TLayout::ReadFromDataSet() {
  if (FDataSet)
    FLayoutText = ::GetLayoutText(FDataSet);
}

void TLayout::ApplyToDataSet() {
  if (FDataSet)
    ApplyLayoutText(FDataSet, FLayoutText);
}

// ---- TPersistLayout

TPersistLayout::TPersistLayout(TComponent *AOwner) : TDataSetPropsContainer(AOwner) {
  KeepInitialState = true;
  SaveInitialProps();
}

// ---- Factory and start-up

std::shared_ptr<ILayout> CreateLayoutForDataSet(TDataSet *DataSet) { return std::make_shared<TLayout>(DataSet); }

void LayoutInitialization() { CreateLayout = CreateLayoutForDataSet; }

void LayoutFinalization() { CreateLayout = nullptr; }

void InstallLayoutStartupUnit() {
  InstallStartupUnit(QStringLiteral("DataAccess"), QStringLiteral("JLayout"), LayoutInitialization,
                     LayoutFinalization);
}
