// The field-properties provider: every operation with a field attached, with
// the definition only, and with neither.

#include "FieldDefsTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Handlers are only told apart as assigned or empty, because two lambdas offer no equality to
// compare.
QString Set(bool Assigned) { return Assigned ? QStringLiteral("set") : QStringLiteral("empty"); }
// Data sets are compared by name, and null becomes "nil", so a missing lookup data set is an
// ordinary expected text and no case has to dereference null.
QString NameOf(const QObject *O) { return O ? O->objectName() : QStringLiteral("nil"); }

// One property of the provider: how it is read and written through the
// provider, on a field and on a definition, the value a write gives and what a
// read answers with neither.
struct TPropCase {
  // The key by which a test finds the same case in a second list. It must stay unique, since the
  // search takes the first match.
  const char *Name;
  // False for Descr and for the four option objects. A write made while a field is attached must
  // then land in the definition.
  bool OnField; // the field carries it (else a field falls back to the definition)
  // Takes the interface, not the class, so each call goes through IFieldPropsProvider. Getters
  // with a default parameter are given a value that differs from Written, which keeps "default
  // returned" apart from "value stored".
  std::function<QString(IFieldPropsProvider &)> Get;
  std::function<void(IFieldPropsProvider &)> Write;
  // Reads the field directly, past the provider, so an error in the getter cannot hide one in the
  // setter. Empty for the option objects, so test it before calling.
  std::function<QString(TField *)> OfField;
  std::function<QString(TFieldDefsItem *)> OfItem;
  // The text that Get and the direct read of the object written to must both give after Write.
  const char *Written;
  const char *Neither;
};

// Builds a case for a text property from its name alone: # makes the name text, ## joins it to Get
// and Set. TEXT_CASE(Descr, false) calls GetDescr and SetDescr, writes "w_Descr" and expects an
// empty text when there is neither field nor definition. The direct reads find the property by
// name through PropText.
#define TEXT_CASE(Prop, OnField)                                                                                       \
  TPropCase {                                                                                                          \
#Prop, OnField, [](IFieldPropsProvider &P) { return P.Get##Prop(); },                                            \
        [](IFieldPropsProvider &P) { P.Set##Prop(QStringLiteral("w_" #Prop)); },                                      \
        [](TField *F) { return PropText(F, #Prop); }, [](TFieldDefsItem *I) { return PropText(I, #Prop); },          \
        "w_" #Prop, ""     \
  }

// Lookup is captured as a plain pointer by the LookupDataSet case, so it must outlive the returned
// list, and it must belong to the fixture the case is run on.
std::vector<TPropCase> PropCases(TDataSet *Lookup) {
  // Numbers, flags and enumerations are compared as decimal text. For Alignment the getter is
  // offered taRightJustify, which is "1" and comes back when there is nothing to read, while the
  // write of taCenter reads back as "2". A new property needs its entry here and a higher count in
  // the test below.
  return {
      TEXT_CASE(ConstraintErrorMessage, true),
      TEXT_CASE(CustomConstraint, true),
      TEXT_CASE(DefaultExpression, true),
      TEXT_CASE(Descr, false),
      TEXT_CASE(DisplayFormat, true),
      TEXT_CASE(DisplayLabel, true),
      TEXT_CASE(FieldName, true),
      TEXT_CASE(ImportedConstraint, true),
      TEXT_CASE(KeyFields, true),
      TEXT_CASE(LookupKeyFields, true),
      TEXT_CASE(LookupResultField, true),
      TEXT_CASE(Origin, true),
      {"EditMask", true, [](auto &P) { return P.GetEditMask(QStringLiteral("dflt")); },
       [](auto &P) { P.SetEditMask(QStringLiteral("999")); }, [](TField *F) { return F->EditMask(); },
       [](TFieldDefsItem *I) { return I->EditMask(); }, "999", "dflt"},
      {"Size", true, [](auto &P) { return QString::number(P.GetSize()); }, [](auto &P) { P.SetSize(17); },
       [](TField *F) { return QString::number(F->Size()); },
       [](TFieldDefsItem *I) { return QString::number(I->Size()); }, "17", "0"},
      {"Tag", true, [](auto &P) { return QString::number(P.GetTag()); }, [](auto &P) { P.SetTag(8); },
       [](TField *F) { return QString::number(F->Tag()); }, [](TFieldDefsItem *I) { return QString::number(I->Tag()); },
       "8", "0"},
      {"LookupCache", true, [](auto &P) { return QString::number(P.GetLookupCache()); },
       [](auto &P) { P.SetLookupCache(true); }, [](TField *F) { return QString::number(F->LookupCache()); },
       [](TFieldDefsItem *I) { return QString::number(I->LookupCache()); }, "1", "0"},
      {"ReadOnly", true, [](auto &P) { return QString::number(P.GetReadOnly()); }, [](auto &P) { P.SetReadOnly(true); },
       [](TField *F) { return QString::number(F->ReadOnly()); },
       [](TFieldDefsItem *I) { return QString::number(I->ReadOnly()); }, "1", "0"},
      {"Required", true, [](auto &P) { return QString::number(P.GetRequired()); }, [](auto &P) { P.SetRequired(true); },
       [](TField *F) { return QString::number(F->Required()); },
       [](TFieldDefsItem *I) { return QString::number(I->Required()); }, "1", "0"},
      {"Visible", true, [](auto &P) { return QString::number(P.GetVisible()); }, [](auto &P) { P.SetVisible(false); },
       [](TField *F) { return QString::number(F->Visible()); },
       [](TFieldDefsItem *I) { return QString::number(I->Visible()); }, "0", "0"},
      {"Alignment", true, [](auto &P) { return QString::number(P.GetAlignment(taRightJustify)); },
       [](auto &P) { P.SetAlignment(taCenter); }, [](TField *F) { return QString::number(F->Alignment()); },
       [](TFieldDefsItem *I) { return QString::number(I->Alignment()); }, "2", "1"},
      {"AutoGenerateValue", true, [](auto &P) { return QString::number(P.GetAutoGenerateValue(arAutoInc)); },
       [](auto &P) { P.SetAutoGenerateValue(arDefault); },
       [](TField *F) { return QString::number(F->AutoGenerateValue()); },
       [](TFieldDefsItem *I) { return QString::number(I->AutoGenerateValue()); }, "2", "1"},
      {"DisplayWidth", true, [](auto &P) { return QString::number(P.GetDisplayWidth(-3)); },
       [](auto &P) { P.SetDisplayWidth(31); }, [](TField *F) { return QString::number(F->DisplayWidth()); },
       [](TFieldDefsItem *I) { return QString::number(I->DisplayWidth()); }, "31", "-3"},
      {"FieldIndex", true, [](auto &P) { return QString::number(P.GetFieldIndex(-5)); },
       [](auto &P) { P.SetFieldIndex(0); }, [](TField *F) { return QString::number(F->Index()); },
       [](TFieldDefsItem *I) { return QString::number(I->FieldIndex()); }, "0", "-5"},
      {"FieldKind", true, [](auto &P) { return QString::number(P.GetFieldKind(fkInternalCalc)); },
       [](auto &P) { P.SetFieldKind(fkCalculated); }, [](TField *F) { return QString::number(F->FieldKind()); },
       [](TFieldDefsItem *I) { return QString::number(I->FieldKind()); }, "1", "3"},
      {"LookupDataSet", true, [](auto &P) { return NameOf(P.GetLookupDataSet()); },
       [Lookup](auto &P) { P.SetLookupDataSet(Lookup); }, [](TField *F) { return NameOf(F->LookupDataSet()); },
       [](TFieldDefsItem *I) { return NameOf(I->LookupDataSet()); }, "Lookup1", "nil"},
      {"ProviderFlags", true,
       [](auto &P) { return QString::number(P.GetProviderFlags(TProviderFlags(pfHidden)).toInt()); },
       [](auto &P) { P.SetProviderFlags(pfInKey); },
       [](TField *F) { return QString::number(F->ProviderFlags().toInt()); },
       [](TFieldDefsItem *I) { return QString::number(I->ProviderFlags().toInt()); }, "4", "8"},
      {"OnChange", true, [](auto &P) { return Set(bool(P.GetOnChange())); },
       [](auto &P) { P.SetOnChange([](TField *) {}); }, [](TField *F) { return Set(bool(F->OnChange)); },
       [](TFieldDefsItem *I) { return Set(bool(I->OnChange)); }, "set", "empty"},
      {"OnGetText", true, [](auto &P) { return Set(bool(P.GetOnGetText())); },
       [](auto &P) { P.SetOnGetText([](TField *, QString &, bool) {}); },
       [](TField *F) { return Set(bool(F->OnGetText)); }, [](TFieldDefsItem *I) { return Set(bool(I->OnGetText)); },
       "set", "empty"},
      {"OnSetText", true, [](auto &P) { return Set(bool(P.GetOnSetText())); },
       [](auto &P) { P.SetOnSetText([](TField *, const QString &) {}); },
       [](TField *F) { return Set(bool(F->OnSetText)); }, [](TFieldDefsItem *I) { return Set(bool(I->OnSetText)); },
       "set", "empty"},
      {"OnValidate", true, [](auto &P) { return Set(bool(P.GetOnValidate())); },
       [](auto &P) { P.SetOnValidate([](TField *) {}); }, [](TField *F) { return Set(bool(F->OnValidate)); },
       [](TFieldDefsItem *I) { return Set(bool(I->OnValidate)); }, "set", "empty"},
      {"ExtOptions", false, [](auto &P) { return QString::number(P.GetExtOptions() && P.GetExtOptions()->Footer()); },
       [](auto &P) {
         // O is destroyed when the write returns, and the test reads the value back only
         // afterwards. The case therefore holds only if the setter copies the content and does not
         // keep the pointer.
         TFieldDefsOptions O;
         O.SetFooter(true);
         P.SetExtOptions(&O);
       },
       nullptr, [](TFieldDefsItem *I) { return QString::number(I->ExtOptions()->Footer()); }, "1", "0"},
      {"EditorOptions", false,
       [](auto &P) { return QString::number(P.GetEditorOptions() ? P.GetEditorOptions()->DropDownRows() : 0); },
       [](auto &P) {
         // Again a source that dies with the lambda. The getter turns a null options object into
         // 0, so the 3 can only come from a copy that was kept.
         TFieldDefsEditorOptions O;
         O.SetDropDownRows(3);
         P.SetEditorOptions(&O);
       },
       nullptr, [](TFieldDefsItem *I) { return QString::number(I->EditorOptions()->DropDownRows()); }, "3", "0"},
      {"TimeOptions", false,
       [](auto &P) { return P.GetTimeOptions() ? P.GetTimeOptions()->TimeFormat() : QStringLiteral("nil"); },
       [](auto &P) {
         // The format is given with its tag already behind "TM", and the controller is not
         // activated, so the text is expected back unchanged.
         TTimeFieldController O;
         O.SetTimeFormat(QStringLiteral("TM#d"));
         P.SetTimeOptions(&O);
       },
       nullptr, [](TFieldDefsItem *I) { return I->TimeOptions()->TimeFormat(); }, "TM#d", "nil"},
      {"NumericCalculator", false,
       [](auto &P) {
         return QString::number(P.GetNumericCalculator() ? P.GetNumericCalculator()->MultiplyFormat() : -1);
       },
       [](auto &P) {
         // The calculator comes from a factory and is freed as the lambda ends, so here too the
         // provider has to take a copy. The getter answers -1 for a missing calculator.
         std::unique_ptr<TNumericFieldCalculator> O(TNumericEditCalculator::Create<TNumericFieldCalculator>());
         O->SetMultiplyFormat(mfSpeed);
         P.SetNumericCalculator(O.get());
       },
       nullptr, [](TFieldDefsItem *I) { return QString::number(I->NumericCalculator()->MultiplyFormat()); }, "7", "-1"},
  };
}

// A closed data set with two float fields and a collection of two definitions:
// the provider works on the second of each.
struct TProviderFixture {
  // The order of the members matters. Data needs Owner and Field needs Data, and initialisers run
  // in the order of declaration. Destruction runs backwards, so Holder, whose Lookup a field may
  // point to, goes last.
  TFieldDefsHolder Holder;
  TComponent Owner;
  TTestDataSet *Data = DataSetWithFields(&Owner, {{"A", ftFloat}, {"B", ftFloat}});
  // Has no value until the constructor body has added both definitions.
  TFieldDefsItem *Item;
  TField *Field = Data->FieldByName(QStringLiteral("B"));
  // Definition A is added first so that B is the second one, as in the data set. Field B thus
  // starts at index 1, and the FieldIndex case, which writes 0, really moves it.
  TProviderFixture() {
    Holder.FieldDefs()->Add()->SetFieldName(QStringLiteral("A"));
    Item = Holder.FieldDefs()->Add();
    Item->SetFieldName(QStringLiteral("B"));
    Item->SetDataType(ftFloat);
  }
};

// Runs each property in three modes. A write must reach exactly one place, the field or the
// definition, and leave the other as it was; with neither it must have no effect.
TEST(FieldPropsProvider, EveryOperationOnFieldDefinitionOrNeither) {
  size_t Count = 0;
  for (const char *Mode : {"field", "item", "neither"}) {
    // Supplies only the names to loop over. The writes of its cases are never run, so its lookup
    // data set stays untouched.
    TProviderFixture Probe;
    for (const TPropCase &C : PropCases(Probe.Holder.Lookup)) {
      ++Count;
      SCOPED_TRACE(std::string(Mode) + " " + C.Name);
      // A new fixture for each pair of mode and property keeps one write from showing up in the
      // next check.
      TProviderFixture X;
      // The fixture's own lookup data set, found by the same name.
      const std::vector<TPropCase> Own = PropCases(X.Holder.Lookup);
      // The result is dereferenced without a test for the end: both lists come from PropCases, so
      // the name is found.
      const TPropCase &Case = *std::find_if(
          Own.begin(), Own.end(), [&](const TPropCase &P) { return QLatin1String(P.Name) == QLatin1String(C.Name); });
      // A null definition with no field attached is the "neither" mode. The comparison goes
      // through std::string because comparing two char pointers would compare addresses.
      TFieldPropsProvider Provider(Mode == std::string("neither") ? nullptr : X.Item);
      if (Mode == std::string("field"))
        Provider.SetField(X.Field);
      IFieldPropsProvider &P = Provider;
      // Both sides are read before the write, so that the side not addressed can be shown to be
      // unchanged.
      const QString ItemBefore = Case.OfItem(X.Item);
      const QString FieldBefore = Case.OfField ? Case.OfField(X.Field) : QString();
      if (Mode == std::string("neither")) {
        // Read, write, read again: the default must come back both times, which shows that the
        // write was dropped and not kept inside the provider.
        EXPECT_EQ(Case.Get(P), QString::fromUtf8(Case.Neither));
        Case.Write(P);
        EXPECT_EQ(Case.Get(P), QString::fromUtf8(Case.Neither));
        EXPECT_EQ(Case.OfItem(X.Item), ItemBefore);
        continue;
      }
      Case.Write(P);
      EXPECT_EQ(Case.Get(P), QString::fromUtf8(Case.Written));
      // Having a field attached is not enough. Descr in "field" mode has OnField false, so its
      // text is expected in the definition.
      const bool ToField = Mode == std::string("field") && Case.OnField;
      if (ToField) {
        EXPECT_EQ(Case.OfField(X.Field), QString::fromUtf8(Case.Written));
        EXPECT_EQ(Case.OfItem(X.Item), ItemBefore);
      } else {
        EXPECT_EQ(Case.OfItem(X.Item), QString::fromUtf8(Case.Written));
        // Calling an empty std::function throws, hence the test for the option objects, which have
        // no reader on the field.
        if (Case.OfField) {
          EXPECT_EQ(Case.OfField(X.Field), FieldBefore);
        }
      }
    }
  }
  // Three modes by 34 cases make 102 rounds. The fixed number makes the test fail when an entry is
  // dropped from the list.
  EXPECT_EQ(Count, 3u * 34u); // 68 operations: a getter and a setter each
}

// The steps share one provider and build on each other: later checks rely on the texts and the
// field set earlier.
TEST(FieldPropsProvider, EdgeCases) {
  TProviderFixture X;
  X.Item->SetDescr(QStringLiteral("Opis"));
  X.Item->SetDisplayLabel(QStringLiteral("Etykieta"));
  // Taken from the definition, not built here, so it must already know its Item.
  TFieldPropsProvider *P = X.Item->PropsProvider();
  EXPECT_EQ(P->Item(), X.Item);
  P->SetField(X.Field);
  // A field has no Descr: the definition's.
  EXPECT_EQ(P->GetDescr(), QStringLiteral("Opis"));
  // The label goes to the field only.
  P->SetDisplayLabel(QStringLiteral("Nowa"));
  EXPECT_EQ(X.Field->DisplayLabel(), QStringLiteral("Nowa"));
  EXPECT_EQ(X.Item->DisplayLabel(), QStringLiteral("Etykieta"));
  // A plain string field publishes no DisplayFormat: the definition's.
  TStringField Plain;
  // Replaces X.Field as the attached field, so the write that follows has only Plain and the
  // definition to choose from.
  P->SetField(&Plain);
  P->SetDisplayFormat(QStringLiteral("%s zł"));
  EXPECT_EQ(X.Item->DisplayFormat(), QStringLiteral("%s zł"));
  // With neither, typed getters answer their defaults.
  TFieldPropsProvider None;
  EXPECT_EQ(None.GetAlignment(taCenter), taCenter);
  EXPECT_EQ(None.GetFieldKind(fkLookup), fkLookup);
  EXPECT_EQ(None.GetLookupDataSet(), nullptr);
  EXPECT_EQ(None.GetExtOptions(), nullptr);
  // There is nowhere to store this. Asking next with taRightJustify, a default other than the
  // value written, shows that taCenter was not remembered.
  None.SetAlignment(taCenter);
  EXPECT_EQ(None.GetAlignment(taRightJustify), taRightJustify);
  // A destroyed field is let go of.
  {
    // Gone dies at the closing brace while still attached. The provider must drop its pointer by
    // then, or the GetDescr below would go through a dead field instead of falling back to the
    // definition.
    TFloatField Gone;
    P->SetField(&Gone);
  }
  EXPECT_EQ(P->Field(), nullptr);
  EXPECT_EQ(P->GetDescr(), QStringLiteral("Opis"));
}

} // namespace
