// The client data set's aggregate fields: the expression ("SUM(QTY * PRICE)",
// "COUNT(*)") parsed once, its state built by one pass over the records the
// first time the value is asked for, then kept current by every record that
// enters or leaves the data set.

#include "platform/data/ClientDataSet_p.h"

#include "platform/rtl/AnsiCodePage.h"
#include "platform/rtl/TextCompare.h"

#include <cmath>
#include <cstring>

namespace {

enum class TAggFunction { Sum, Min, Max, Avg, Count };

// An arithmetic expression of columns and numbers. A run of "+" and "-" (or of "*"
// and "/") is one node whose operands are taken from the left in a loop: a tree of
// one node per operand made every walk recurse once per operand, and 20,000 terms
// overflowed the stack. Only brackets and signs nest, and the parser bounds them.
struct TAggNode {
  enum TKind { Number, ColumnValue, Negate, Sum, Product } Kind = Number;
  enum class TOp : uint8_t { Add, Subtract, Multiply, Divide };
  double Value = 0;
  int Column = -1;
  // Negate: the one operand. Sum and Product: the operands, each after the first with
  // the operator before it.
  std::vector<std::unique_ptr<TAggNode>> Operands;
  std::vector<TOp> Ops;
};

bool IsNumericColumn(TFieldType Type) {
  switch (Type) {
  case ftSmallint:
  case ftInteger:
  case ftWord:
  case ftAutoInc:
  case ftLargeint:
  case ftFloat:
  case ftCurrency:
  case ftBCD:
  case ftFMTBcd:
  case ftDate:
  case ftTime:
  case ftDateTime:
  case ftTimeStamp:
    return true;
  default:
    return false;
  }
}

bool IsIntegerColumn(TFieldType Type) {
  return Type == ftSmallint || Type == ftInteger || Type == ftWord || Type == ftAutoInc || Type == ftLargeint;
}

bool IsDateColumn(TFieldType Type) {
  return Type == ftDate || Type == ftTime || Type == ftDateTime || Type == ftTimeStamp;
}

bool IsTextColumn(TFieldType Type) { return Type == ftString || Type == ftFixedChar || Type == ftWideString; }

// A column's value as a number (dates as date-time values); false for Null.
bool NumberOf(const TCdsColumn &C, const uint8_t *Row, double &Value) {
  if (!Row[C.Offset])
    return false;
  const uint8_t *P = Row + C.Offset + 1;
  switch (C.Type) {
  case ftSmallint: {
    int16_t V;
    memcpy(&V, P, 2);
    Value = V;
    return true;
  }
  case ftWord: {
    uint16_t V;
    memcpy(&V, P, 2);
    Value = V;
    return true;
  }
  case ftInteger:
  case ftAutoInc:
  case ftDate: {
    int32_t V;
    memcpy(&V, P, 4);
    Value = V;
    return true;
  }
  case ftLargeint: {
    int64_t V;
    memcpy(&V, P, 8);
    Value = double(V);
    return true;
  }
  case ftTime: {
    int64_t V;
    memcpy(&V, P, 8);
    Value = double(V) / MSecsPerDay;
    return true;
  }
  case ftFloat:
  case ftCurrency:
  case ftDateTime:
  case ftTimeStamp:
    memcpy(&Value, P, 8);
    return true;
  case ftBCD:
  case ftFMTBcd: {
    TBcd V;
    memcpy(&V, P, sizeof V);
    Value = BcdToDouble(V);
    return true;
  }
  default:
    return false;
  }
}

int64_t IntegerOf(const TCdsColumn &C, const uint8_t *Row) {
  const uint8_t *P = Row + C.Offset + 1;
  switch (C.Type) {
  case ftSmallint: {
    int16_t V;
    memcpy(&V, P, 2);
    return V;
  }
  case ftWord: {
    uint16_t V;
    memcpy(&V, P, 2);
    return V;
  }
  case ftLargeint: {
    int64_t V;
    memcpy(&V, P, 8);
    return V;
  }
  default: {
    int32_t V;
    memcpy(&V, P, 4);
    return V;
  }
  }
}

QString TextOfColumn(const TCdsColumn &C, const uint8_t *Row) {
  const uint8_t *P = Row + C.Offset + 1;
  if (C.Type == ftWideString) {
    uint16_t Bytes;
    memcpy(&Bytes, P, 2);
    QString Text(qsizetype(Bytes / 2), Qt::Uninitialized);
    memcpy(Text.data(), P + 2, size_t(Bytes / 2) * 2);
    return Text;
  }
  const char *S = reinterpret_cast<const char *>(P);
  return AnsiToWide(S, qsizetype(AnsiFieldText::Length(S, C.Size)));
}

// Null (nullopt) when a column is Null, a division is by zero or the result
// is no finite number.
std::optional<double> Evaluate(const TAggNode &N, const TCdsLayout &L, const uint8_t *Row) {
  switch (N.Kind) {
  case TAggNode::Number:
    return N.Value;
  case TAggNode::ColumnValue: {
    double V;
    if (!NumberOf(L.Columns[size_t(N.Column)], Row, V) || !std::isfinite(V))
      return std::nullopt;
    return V;
  }
  case TAggNode::Negate: {
    const auto V = Evaluate(*N.Operands.front(), L, Row);
    return V ? std::optional<double>(-*V) : std::nullopt;
  }
  default:
    break;
  }
  const auto First = Evaluate(*N.Operands.front(), L, Row);
  if (!First)
    return std::nullopt;
  double R = *First;
  for (size_t I = 1; I < N.Operands.size(); ++I) {
    const auto B = Evaluate(*N.Operands[I], L, Row);
    if (!B)
      return std::nullopt;
    switch (N.Ops[I - 1]) {
    case TAggNode::TOp::Add: R += *B; break;
    case TAggNode::TOp::Subtract: R -= *B; break;
    case TAggNode::TOp::Multiply: R *= *B; break;
    case TAggNode::TOp::Divide:
      if (*B == 0)
        return std::nullopt;
      R /= *B;
      break;
    }
    if (!std::isfinite(R))
      return std::nullopt;
  }
  return R;
}

// The parser of "FUNC(argument)": recursive descent, nesting bounded.
class TAggParser {
public:
  TAggParser(const QString &Text, const TCdsLayout &Layout) : FText(Text), FLayout(Layout) {}

  void Parse(TAggFunction &Function, std::unique_ptr<TAggNode> &Argument) {
    SkipBlanks();
    const QString Name = Identifier();
    static const struct {
      const char *Name;
      TAggFunction Function;
    } Functions[] = {{"SUM", TAggFunction::Sum},
                     {"MIN", TAggFunction::Min},
                     {"MAX", TAggFunction::Max},
                     {"AVG", TAggFunction::Avg},
                     {"COUNT", TAggFunction::Count}};
    bool Known = false;
    for (const auto &F : Functions)
      if (Name.compare(QLatin1String(F.Name), Qt::CaseInsensitive) == 0) {
        Function = F.Function;
        Known = true;
      }
    if (!Known)
      Fail(QStringLiteral("an aggregate function (SUM, MIN, MAX, AVG, COUNT) is expected"));
    Expect(u'(');
    if (Function == TAggFunction::Count && Peek() == u'*') {
      ++FPos;
      Argument.reset();
    } else {
      Argument = Sum(0);
    }
    Expect(u')');
    SkipBlanks();
    if (FPos < FText.size())
      Fail(QStringLiteral("unexpected text after the aggregate"));
  }

private:
  static constexpr int MaxDepth = 200;

  [[noreturn]] void Fail(const QString &Reason) const {
    throw EDatabaseError(QStringLiteral("%1 at position %2").arg(Reason).arg(FPos + 1));
  }
  void SkipBlanks() {
    while (FPos < FText.size() && FText[FPos].isSpace())
      ++FPos;
  }
  QChar Peek() {
    SkipBlanks();
    return FPos < FText.size() ? FText[FPos] : QChar();
  }
  void Expect(char16_t C) {
    if (Peek() != QChar(C))
      Fail(QStringLiteral("'%1' is expected").arg(QChar(C)));
    ++FPos;
  }
  QString Identifier() {
    const qsizetype Start = FPos;
    while (FPos < FText.size() && (FText[FPos].isLetterOrNumber() || FText[FPos] == u'_'))
      ++FPos;
    return FText.mid(Start, FPos - Start);
  }
  // Operands joined by the two operators of one level, from the left: one node for the run.
  template <class TOperand>
  std::unique_ptr<TAggNode> Run(TAggNode::TKind Kind, TOperand &&Operand, char16_t First, char16_t Second) {
    auto Head = Operand();
    if (const QChar C = Peek(); C != First && C != Second)
      return Head;
    auto N = std::make_unique<TAggNode>();
    N->Kind = Kind;
    N->Operands.push_back(std::move(Head));
    for (QChar C = Peek(); C == First || C == Second; C = Peek()) {
      ++FPos;
      N->Ops.push_back(C == u'+'   ? TAggNode::TOp::Add
                       : C == u'-' ? TAggNode::TOp::Subtract
                       : C == u'*' ? TAggNode::TOp::Multiply
                                   : TAggNode::TOp::Divide);
      N->Operands.push_back(Operand());
    }
    return N;
  }
  std::unique_ptr<TAggNode> Sum(int Depth) {
    return Run(TAggNode::Sum, [&] { return Product(Depth); }, u'+', u'-');
  }
  std::unique_ptr<TAggNode> Product(int Depth) {
    return Run(TAggNode::Product, [&] { return Factor(Depth); }, u'*', u'/');
  }
  std::unique_ptr<TAggNode> Factor(int Depth) {
    if (Depth > MaxDepth)
      Fail(QStringLiteral("the expression is nested too deeply"));
    const QChar C = Peek();
    auto N = std::make_unique<TAggNode>();
    if (C == u'(') {
      ++FPos;
      N = Sum(Depth + 1);
      Expect(u')');
    } else if (C == u'-' || C == u'+') {
      ++FPos;
      if (C == u'+')
        return Factor(Depth + 1);
      N->Kind = TAggNode::Negate;
      N->Operands.push_back(Factor(Depth + 1));
    } else if (C.isDigit() || C == u'.') {
      const qsizetype Start = FPos;
      while (FPos < FText.size() && (FText[FPos].isDigit() || FText[FPos] == u'.'))
        ++FPos;
      bool Ok = false;
      N->Value = FText.mid(Start, FPos - Start).toDouble(&Ok);
      if (!Ok)
        Fail(QStringLiteral("'%1' is no number").arg(FText.mid(Start, FPos - Start)));
    } else {
      QString Name;
      if (C == u'[' || C == u'"') {
        const char16_t Close = C == u'[' ? u']' : u'"';
        const qsizetype Start = ++FPos;
        while (FPos < FText.size() && FText[FPos] != Close)
          ++FPos;
        Name = FText.mid(Start, FPos - Start);
        Expect(Close);
      } else {
        Name = Identifier();
        if (Name.isEmpty())
          Fail(QStringLiteral("a field name, a number or '(' is expected"));
      }
      N->Kind = TAggNode::ColumnValue;
      N->Column = FLayout.ColumnOf(Name);
      if (N->Column < 0)
        throw EDatabaseError(QString::fromLatin1(DBText::FieldNotFound).arg(Name));
    }
    return N;
  }

  const QString &FText;
  const TCdsLayout &FLayout;
  qsizetype FPos = 0;
};

// The exact sum of doubles as non-overlapping partials (Shewchuk), rounded
// once when read: adding and taking away the same values in any order gives
// the same sum, so a long life of edits never drifts.
class TExactSum {
public:
  void Add(double X) {
    size_t I = 0;
    for (double Y : FPartials) {
      if (std::fabs(X) < std::fabs(Y))
        std::swap(X, Y);
      const double Hi = X + Y;
      const double Lo = Y - (Hi - X);
      if (Lo != 0)
        FPartials[I++] = Lo;
      X = Hi;
    }
    FPartials.resize(I);
    FPartials.push_back(X);
  }
  // The correctly rounded sum (as Python's math.fsum).
  double Value() const {
    size_t N = FPartials.size();
    if (N == 0)
      return 0;
    double Hi = FPartials[--N], Lo = 0;
    while (N > 0) {
      const double X = Hi, Y = FPartials[--N];
      Hi = X + Y;
      Lo = Y - (Hi - X);
      if (Lo != 0)
        break;
    }
    if (N > 0 && ((Lo < 0 && FPartials[N - 1] < 0) || (Lo > 0 && FPartials[N - 1] > 0))) {
      const double Y = Lo * 2, X = Hi + Y;
      if (Y == X - Hi)
        Hi = X;
    }
    return Hi;
  }
  bool Finite() const {
    for (double P : FPartials)
      if (!std::isfinite(P))
        return false;
    return true;
  }

private:
  std::vector<double> FPartials;
};

} // namespace

class TAggregateState {
public:
  QPointer<TField> Field;
  QString Expression;
  TAggFunction Function = TAggFunction::Count;
  std::shared_ptr<const TAggNode> Argument; // nil: COUNT(*)
  // The argument is one column (its own type decides the value's type).
  const TCdsColumn *Plain = nullptr;

  int64_t Count = 0;
  __int128 IntegerSum = 0;
  TExactSum Sum;
  TBlockList<double> Numbers;
  TBlockList<int64_t> Integers;
  TBlockList<QString> Texts;
  // The value over the rows a filter lets through, made again when the rows or the
  // filter changed since (the whole-table state above follows every row itself).
  std::unique_ptr<TAggregateState> Shown;
  const TClientDataStore *ShownStore = nullptr;
  uint64_t ShownSerial = 0, ShownFilter = 0;

  // A state of the same expression with nothing counted yet.
  std::unique_ptr<TAggregateState> EmptyCopy() const {
    auto C = std::make_unique<TAggregateState>();
    C->Field = Field;
    C->Expression = Expression;
    C->Function = Function;
    C->Argument = Argument;
    C->Plain = Plain;
    return C;
  }

  bool IntegerArgument() const { return Plain && IsIntegerColumn(Plain->Type); }

  // Whether the argument reads the same columns' values in both rows.
  bool SameArgument(const TCdsLayout &L, const uint8_t *A, const uint8_t *B) const {
    if (!Argument)
      return true;
    return SameColumns(*Argument, L, A, B);
  }
  static bool SameColumns(const TAggNode &N, const TCdsLayout &L, const uint8_t *A, const uint8_t *B) {
    if (N.Kind == TAggNode::ColumnValue) {
      const TCdsColumn &C = L.Columns[size_t(N.Column)];
      return memcmp(A + C.Offset, B + C.Offset, size_t(C.NativeSize) + 1) == 0;
    }
    for (const auto &Operand : N.Operands)
      if (!SameColumns(*Operand, L, A, B))
        return false;
    return true;
  }
  bool TextArgument() const { return Plain && IsTextColumn(Plain->Type); }

  void Change(const TCdsLayout &L, const uint8_t *Row, int Sign) {
    if (!Argument) {
      Count += Sign;
      return;
    }
    if (Function == TAggFunction::Count) {
      if (Plain ? Row[Plain->Offset] != 0 : Evaluate(*Argument, L, Row).has_value())
        Count += Sign;
      return;
    }
    if (TextArgument()) {
      if (!Row[Plain->Offset])
        return;
      const QString T = TextOfColumn(*Plain, Row);
      const int64_t Pos = Texts.Partition([&](const QString &S) { return WideCompareStr(S, T) < 0; });
      if (Sign > 0)
        Texts.Insert(Pos, T);
      else if (Pos < Texts.Count() && Texts.At(Pos) == T)
        Texts.Erase(Pos);
      Count += Sign;
      return;
    }
    if (IntegerArgument()) {
      if (!Row[Plain->Offset])
        return;
      const int64_t V = IntegerOf(*Plain, Row);
      Count += Sign;
      if (Function == TAggFunction::Min || Function == TAggFunction::Max) {
        const int64_t Pos = Integers.Partition([&](int64_t X) { return X < V; });
        if (Sign > 0)
          Integers.Insert(Pos, V);
        else if (Pos < Integers.Count() && Integers.At(Pos) == V)
          Integers.Erase(Pos);
      } else {
        IntegerSum += Sign > 0 ? __int128(V) : -__int128(V);
      }
      return;
    }
    const std::optional<double> V = Evaluate(*Argument, L, Row);
    if (!V)
      return;
    Count += Sign;
    if (Function == TAggFunction::Min || Function == TAggFunction::Max) {
      const int64_t Pos = Numbers.Partition([&](double X) { return X < *V; });
      if (Sign > 0)
        Numbers.Insert(Pos, *V);
      else if (Pos < Numbers.Count() && Numbers.At(Pos) == *V)
        Numbers.Erase(Pos);
    } else {
      Sum.Add(Sign > 0 ? *V : -*V);
    }
  }

  Variant Value() const {
    if (Function == TAggFunction::Count)
      return Count <= INT32_MAX ? Variant(int(Count)) : Variant(static_cast<long long>(Count));
    if (Count == 0)
      return Variant::Null();
    const bool Min = Function == TAggFunction::Min;
    switch (Function) {
    case TAggFunction::Min:
    case TAggFunction::Max:
      if (TextArgument())
        return Variant(Min ? Texts.At(0) : Texts.At(Texts.Count() - 1));
      if (IntegerArgument())
        return Variant(static_cast<long long>(Min ? Integers.At(0) : Integers.At(Integers.Count() - 1)));
      {
        const double V = Min ? Numbers.At(0) : Numbers.At(Numbers.Count() - 1);
        return Plain && IsDateColumn(Plain->Type) ? Variant::FromDate(V) : Variant(V);
      }
    case TAggFunction::Sum:
      if (IntegerArgument()) {
        if (IntegerSum >= INT64_MIN && IntegerSum <= INT64_MAX)
          return Variant(static_cast<long long>(IntegerSum));
        return Variant(double(IntegerSum));
      }
      return Sum.Finite() ? Variant(Sum.Value()) : Variant::Null();
    case TAggFunction::Avg:
      if (IntegerArgument())
        return Variant(double(IntegerSum) / double(Count));
      return Sum.Finite() ? Variant(Sum.Value() / double(Count)) : Variant::Null();
    default:
      return Variant::Null();
    }
  }
};

TClientDataSetPrivate::~TClientDataSetPrivate() = default;

// Sign 0 only drops the states of fields that went or stopped computing.
void TClientDataSetPrivate::AggregatesChange(uint32_t Slot, int Sign) {
  if (Aggregates.empty())
    return;
  // States of fields that went or stopped computing go: they are made again,
  // from the records, when their value is asked for.
  std::erase_if(Aggregates, [this](const std::unique_ptr<TAggregateState> &A) {
    return !A->Field || !A->Field->DataSet() || A->Field->DataSet() != q ||
           !static_cast<TAggregateField *>(A->Field.data())->Active();
  });
  if (Sign == 0)
    return;
  const TCdsLayout &L = Store->Layout();
  const uint8_t *Row = Store->Bytes(Slot);
  for (const std::unique_ptr<TAggregateState> &A : Aggregates)
    A->Change(L, Row, Sign);
}

void TClientDataSetPrivate::AggregatesChanging(uint32_t Slot, const uint8_t *NewValues) {
  Recounting.clear();
  if (Aggregates.empty())
    return;
  AggregatesChange(Slot, 0);
  const TCdsLayout &L = Store->Layout();
  const uint8_t *Old = Store->Bytes(Slot);
  for (const std::unique_ptr<TAggregateState> &A : Aggregates)
    if (!A->SameArgument(L, Old, NewValues)) {
      A->Change(L, Old, -1);
      Recounting.push_back(A.get());
    }
}

void TClientDataSetPrivate::AggregatesChanged(uint32_t Slot) {
  const TCdsLayout &L = Store->Layout();
  for (TAggregateState *A : Recounting)
    A->Change(L, Store->Bytes(Slot), +1);
  Recounting.clear();
}

void TClientDataSet::SetAggregatesActive(bool Value) {
  FAggregatesActive = Value;
  if (!Value)
    d->Aggregates.clear();
  if (Active())
    DataEvent(deDataSetChange);
}

Variant TClientDataSet::AggregateValue(const TField *Field) const {
  const auto *Agg = qobject_cast<const TAggregateField *>(Field);
  if (!Active() || !FAggregatesActive || !Agg || !Agg->Active() || Agg->DataSet() != this)
    return Variant::Null();
  // Under a filter the value is over the rows the data set shows, as a list's footer
  // stands under those rows (replaced: the whole table's value under any filter).
  const auto ShownValue = [this](TAggregateState &State) {
    if (!ViewFiltered())
      return State.Value();
    const TClientDataStore *Store = d->Store.get();
    if (!State.Shown || State.ShownStore != Store || State.ShownSerial != Store->ChangeSerial() ||
        State.ShownFilter != d->FilterSerial) {
      // Taken before the pass: a filter handler that changes the rows leaves it stale.
      State.ShownStore = Store;
      State.ShownSerial = Store->ChangeSerial();
      State.ShownFilter = d->FilterSerial;
      auto Shown = State.EmptyCopy();
      const TCdsLayout &L = Store->Layout();
      for (uint32_t Position : d->AcceptedPositions())
        Shown->Change(L, Store->Bytes(d->Current->Rows.At(Position)), +1);
      State.Shown = std::move(Shown);
    }
    return State.Shown->Value();
  };
  for (const std::unique_ptr<TAggregateState> &A : d->Aggregates)
    if (A->Field.data() == Field && A->Expression == Agg->Expression())
      return ShownValue(*A);
  // A state of an earlier expression goes.
  std::erase_if(d->Aggregates, [Field](const std::unique_ptr<TAggregateState> &A) { return A->Field.data() == Field; });
  auto State = std::make_unique<TAggregateState>();
  State->Field = const_cast<TAggregateField *>(Agg);
  State->Expression = Agg->Expression();
  const TCdsLayout &L = d->Store->Layout();
  try {
    std::unique_ptr<TAggNode> Argument;
    TAggParser(State->Expression, L).Parse(State->Function, Argument);
    State->Argument = std::move(Argument);
    if (State->Argument && State->Argument->Kind == TAggNode::ColumnValue)
      State->Plain = &L.Columns[size_t(State->Argument->Column)];
    const bool Numeric = State->Function == TAggFunction::Sum || State->Function == TAggFunction::Avg;
    const bool Ordered = State->Function == TAggFunction::Min || State->Function == TAggFunction::Max;
    std::function<void(const TAggNode &)> Check = [&](const TAggNode &N) {
      if (N.Kind == TAggNode::ColumnValue) {
        const TCdsColumn &C = L.Columns[size_t(N.Column)];
        const bool Allowed = IsNumericColumn(C.Type) || (State->Function == TAggFunction::Count && State->Plain) ||
                             (Ordered && State->Plain && IsTextColumn(C.Type));
        if (!Allowed)
          throw EDatabaseError(QStringLiteral("field '%1' of type %2 cannot be %3")
                                   .arg(C.Name, QString::fromLatin1(FieldTypeName(C.Type)),
                                        Numeric ? QStringLiteral("summed") : QStringLiteral("computed with")));
      }
      for (const auto &Operand : N.Operands)
        Check(*Operand);
    };
    if (State->Argument)
      Check(*State->Argument);
  } catch (const EDatabaseError &E) {
    Error(QStringLiteral("Aggregate field '%1': cannot compute '%2': %3")
              .arg(Field->FieldName(), State->Expression, E.Message()));
  }
  d->Default.Rows.ForEach([&](uint32_t Slot) { State->Change(L, d->Store->Bytes(Slot), +1); });
  d->Aggregates.push_back(std::move(State));
  return ShownValue(*d->Aggregates.back());
}

