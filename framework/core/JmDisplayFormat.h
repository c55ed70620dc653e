#pragma once
// Measurement units: a value kept in the base unit of a quantity (length,
// area, volume, mass, capacity, speed) is typed and shown in any unit of that
// quantity ("1,5 km" typed into a length kept in metres stores 1500; 1500 m
// may show as "1,5km" when shrinking is on). TNumericEditCalculator is the
// persistent settings object of a numeric field or editor; the unit table is
// TMultiplyFormatCalcCollection.

#include "framework/core/JmTimeUtils.h"
#include "platform/classes/Collection.h"
#include "platform/classes/CollectionItem.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Interface.h"

#include <QString>

namespace JmDisplayEnums {
Q_NAMESPACE
enum TMultiplyFormat { mfNone, mfDuration, mfMetr, mfMetr2, mfMetr3, mfWeight, mfVolume, mfSpeed };
Q_ENUM_NS(TMultiplyFormat)
} // namespace JmDisplayEnums
using namespace JmDisplayEnums;

// One unit: how many of it make one base unit, and its number mask.
class TMultiplyFormatItem : public TCollectionItem {
  Q_OBJECT
  Q_PROPERTY(QString Name READ Name WRITE SetName)
  Q_PROPERTY(double Multiplier READ Multiplier WRITE SetMultiplier)
  Q_PROPERTY(QString DisplayFormat READ DisplayFormat WRITE SetDisplayFormat)

public:
  explicit TMultiplyFormatItem(TCollection *Collection);

  QString Name() const { return FName; }
  void SetName(const QString &Value) { FName = Value; }
  double Multiplier() const { return FMultiplier; }
  void SetMultiplier(double Value) { FMultiplier = Value; }
  QString DisplayFormat() const { return FDisplayFormat; }
  void SetDisplayFormat(const QString &Value) { FDisplayFormat = Value; }

  void Assign(TPersistent *Source) override;

private:
  QString FName;
  double FMultiplier = 1.0;
  QString FDisplayFormat;
};

// The unit table of a quantity with the base (CalcUnit), output (OutUnit) and
// input (InUnit) units.
class TMultiplyFormatCalcCollection : public TCollection {
  Q_OBJECT

public:
  TMultiplyFormatCalcCollection();

  TMultiplyFormatItem *Units(int Index) const { return static_cast<TMultiplyFormatItem *>(Items(Index)); }

  TMultiplyFormat Kind() const { return FKind; }
  // A new kind rebuilds the table.
  void SetKind(TMultiplyFormat Value);
  bool CalcShrink() const { return FCalcShrink; }
  void SetCalcShrink(bool Value) { FCalcShrink = Value; }

  int CalcUnit() const { return FCalc.Index; }
  int OutUnit() const { return FOut.Index; }
  int InUnit() const { return FIn.Index; }
  QString CalcUnitName() const { return FCalc.Name; }
  QString OutUnitName() const { return FOut.Name; }
  QString InUnitName() const { return FIn.Name; }
  // Select a unit by name. A name the table lacks keeps the current unit and
  // is remembered: once a table that has it is built, it is selected then.
  void SetCalcUnit(const QString &Name);
  void SetOutUnit(const QString &Name);
  void SetInUnit(const QString &Name);

  // Updates the unit of that name or appends one (not when Multiplier is 0).
  void AddUnit(const QString &Name, const QString &DisplayFormat, double Multiplier);
  // First unit of that name ignoring case; -1 when none.
  int IndexOfUnit(const QString &Name) const;
  // Fills the table for Kind: the base unit first and CalcUnit. Output and
  // input units keep their names when the new table has them, else they fall
  // back to the base unit; names remembered by the setters are applied.
  virtual void RebuildUnits();

  double Convert(int FromIndex, int ToIndex, double X) const;
  double ToCalc(int Index, double X) const { return Convert(Index, FCalc.Index, X); }
  double FromCalc(int Index, double X) const { return Convert(FCalc.Index, Index, X); }
  // From the named unit into CalcUnit; X unchanged when no unit has that name.
  double ToCalcByName(const QString &Name, double X) const;

  // The value in CalcUnit of a typed text ("1,5 km", "1.5km", "1 000 m");
  // without a unit in the text, UnitName, else InUnit.
  double ParseValue(const QString &Text, const QString &UnitName) const;
  // Text of X (kept in CalcUnit) in UnitName (empty: OutUnit), or in the unit
  // that shrinking chooses.
  QString FormatValue(const QString &UnitName, double X) const;
  // Text of X (kept in CalcUnit) in UnitName (empty: OutUnit), no shrinking.
  QString FormatInUnit(const QString &UnitName, double X) const;

  // Items, the unit selections, Kind and CalcShrink.
  void Assign(TPersistent *Source) override;

private:
  struct TSelection {
    int Index = -1;
    QString Name;
    QString Pending; // a name asked for that the table did not have
  };
  void Select(TSelection &Sel, const QString &Name);
  // After a rebuild: the pending name, else the previous name, else the base unit.
  void Reselect(TSelection &Sel);
  bool ValidIndex(int Index) const { return Index >= 0 && Index < Count(); }

  TMultiplyFormat FKind = mfNone;
  bool FCalcShrink = true;
  TSelection FCalc, FOut, FIn;
};

class INumericEditCalculator : public virtual IInterface {};

class TNumericEditCalculator : public TPersistent, public INumericEditCalculator {
  Q_OBJECT
  Q_PROPERTY(QString DefaultCalcUnit READ DefaultCalcUnit WRITE SetDefaultCalcUnit)
  Q_PROPERTY(QString DefaultCalcOutUnit READ DefaultCalcOutUnit WRITE SetDefaultCalcOutUnit)
  Q_PROPERTY(QString DefaultCalcInUnit READ DefaultCalcInUnit WRITE SetDefaultCalcInUnit)
  Q_PROPERTY(JmDisplayEnums::TMultiplyFormat MultiplyFormat READ MultiplyFormat WRITE SetMultiplyFormat)
  Q_PROPERTY(bool CalcShrink READ CalcShrink WRITE SetCalcShrink)
  Q_PROPERTY(bool DisplayFormatWithUnits READ DisplayFormatWithUnits WRITE SetDisplayFormatWithUnits)
  Q_PROPERTY(TTimeFmtToolPersist *DurationTool READ DurationTool WRITE SetDurationTool)
  Q_CLASSINFO("default:MultiplyFormat", "mfNone")
  Q_CLASSINFO("default:CalcShrink", "true")
  Q_CLASSINFO("default:DisplayFormatWithUnits", "true")

public:
  // Makes a T (this class or a descendant): its duration tool from
  // CreateDurationTool, then InitDefaults.
  template <class T = TNumericEditCalculator> static T *Create(QObject *Parent = nullptr) {
    T *Result = new T(Parent);
    Result->Initialize();
    return Result;
  }
  explicit TNumericEditCalculator(QObject *Parent = nullptr);
  ~TNumericEditCalculator() override;

  QString DefaultCalcUnit() const { return FTable.CalcUnitName(); }
  void SetDefaultCalcUnit(const QString &Value);
  QString DefaultCalcOutUnit() const { return FTable.OutUnitName(); }
  void SetDefaultCalcOutUnit(const QString &Value);
  QString DefaultCalcInUnit() const { return FTable.InUnitName(); }
  void SetDefaultCalcInUnit(const QString &Value);
  TMultiplyFormat MultiplyFormat() const { return FTable.Kind(); }
  void SetMultiplyFormat(TMultiplyFormat Value);
  bool CalcShrink() const { return FTable.CalcShrink(); }
  void SetCalcShrink(bool Value);
  bool DisplayFormatWithUnits() const { return FDisplayFormatWithUnits; }
  void SetDisplayFormatWithUnits(bool Value) { FDisplayFormatWithUnits = Value; }
  TTimeFmtToolPersist *DurationTool() const { return FDurationTool; }
  // Copies Value into the own tool.
  void SetDurationTool(TTimeFmtToolPersist *Value);

  TMultiplyFormatCalcCollection &Table() { return FTable; }
  const TMultiplyFormatCalcCollection &Table() const { return FTable; }

  void Assign(TPersistent *Source) override;

protected:
  // After every property change; a descendant bound to a field updates the
  // characters its editor accepts.
  virtual void UpdateValidChars() {}
  // At the end of Create.
  virtual void InitDefaults() {}
  virtual TTimeFmtToolPersist *CreateDurationTool();

private:
  void Initialize();

  TMultiplyFormatCalcCollection FTable;
  TTimeFmtToolPersist *FDurationTool = nullptr;
  bool FDisplayFormatWithUnits = true;
};

// Template with every "%s" replaced by Value; Value alone when the template
// is empty or has no "%s".
QString ApplyPercentTemplate(const QString &Template, const QString &Value);
// FormatDateTimeExt after "mmmmm"/"MMMMM" became the quoted genitive month name.
QString FormatDateWithMonthName(const QString &Format, TDateTime DateTime);
// FormatFloat; a mask with "[00]" prints two zero decimals as ",__".
QString FormatNumberMask(const QString &Mask, double X);

// FormatDateTime with ISO 8601 week codes (outside quotes, any case): "ww" the
// week number in two digits, "w" without a leading zero, "iiii" the year the
// week belongs to.
QString FormatDateTimeExt(const QString &Format, TDateTime DateTime);
