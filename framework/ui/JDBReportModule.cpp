/*
 * Runs a report from stored settings to output. PrintDataSet filters the data to the checked rows,
 * loads the settings into the one TColumnList, shows the settings dialog and, once accepted, saves
 * the settings, builds columns and bands and sends the report out. LoadSettings and SaveSettings
 * move the style sheet, shared by all reports, and the per-report options between that list and
 * two stored containers. The list lives as long as the module, so values not overwritten carry
 * over from one report to the next.
 */
#include "framework/ui/JDBReportModule.h"

#include "framework/core/JClasses.h"
#include "framework/core/JStartup.h"
#include "framework/data/JDataSetShell.h"
#include "framework/ui/JfrxClass.h"
#include "platform/data/DataSet.h"
#include "platform/rtl/Exception.h"

#include <QStringList>

namespace {

const QString StylesIdentity = QStringLiteral("DBReport_Styles");

// The profile service pointed at Store's entry, loading it into Store.
void LoadThroughProfile(IProfile &Profile, TPersistStoredComponent &Store) {
  // The entry is chosen by the type and id Store holds at this moment, so its id must be set
  // before the call.
  Profile.OpenProfile(Store.GetStored_Type(), Store.GetStored_IdStored(), QStringLiteral("6.0"));
  Profile.LoadForStored(&Store);
}

bool HasLine(const QString &Text) { return !Text.trimmed().isEmpty(); }

} // namespace

// Prefix "out/a_" with Title "Sales: 1/2" gives "out/a_Sales  1 2_p1.pdf": the colon, the blank
// and the slash of the title each become one blank.
QString ReportPdfFileName(const QString &Prefix, const QString &Title) {
  QString Name = Title;
  for (QChar &C : Name)
    if (QStringView(u" +,-./:;\\|~").contains(C))
      C = u' ';
  // With no slash in Prefix the index is -1, so the folder comes out empty and the whole prefix
  // belongs to the file name.
  const qsizetype Slash = Prefix.lastIndexOf(u'/');
  const QString Folder = Prefix.left(Slash + 1);
  QString File = Prefix.mid(Slash + 1) + Name + QStringLiteral("_p1.pdf");
  for (QChar &C : File)
    if (C == u'/' || C == u',' || C == u';')
      C = u'_';
  return Folder + File;
}

// "A = 1 or B = 2" with the field Tag gives "(A = 1 or B = 2) and Tag = 1"; an empty filter gives
// "Tag= 1". Both arguments go in with one arg() call, so a "%2" inside the old filter is not
// replaced.
QString CheckedRowsFilter(const QString &OldFilter, const QString &CheckField) {
  // The old filter in parentheses: an OR in it must not let unchecked rows through.
  return OldFilter.isEmpty() ? CheckField + QStringLiteral("= 1")
                             : QStringLiteral("(%1) and %2 = 1").arg(OldFilter, CheckField);
}

TDMDBReport::TDMDBReport(TComponent *AOwner)
    : TDataModuleIntf(AOwner), FColumnList(std::make_unique<TColumnList>(nullptr)),
      FStylesContainer(new TStoredContainer(this)), FPropsContainerStyle(new TPropsContainer(this)) {
  // SaveSettings opens the style sheet's entry with the same 2111; the two must stay equal for a
  // saved sheet to be found again.
  FStylesContainer->SetStored_Type(2111);
  FPropsContainerStyle->setObjectName(QStringLiteral("PropsContainerStyle"));
}

TDMDBReport::~TDMDBReport() = default;

void TDMDBReport::LoadSettings(const QString &ReportName) {
  if (!ProfileService)
    return;
  TColumnList &L = *FColumnList;
  FStylesContainer->SetStored_IdStored(StylesIdentity);
  LoadThroughProfile(*ProfileService, *FStylesContainer);
  if (HasLine(FStylesContainer->ContainerText)) {
    try {
      L.StyleSheet.LoadFromText(FStylesContainer->ContainerText);
    } catch (const Exception &) {
      // A damaged stored sheet: the shipped one stays.
    }
  }
  FPropsContainerStyle->SetStored_IdStored(QStringLiteral("DBReport_") + ReportName);
  // Drops the previous report's text, so that it cannot be read as this report's settings if the
  // load brings nothing.
  FPropsContainerStyle->ContainerText.clear();
  LoadThroughProfile(*ProfileService, *FPropsContainerStyle);
  FPropsContainerStyle->PropsContainerCollection()->Clear();
  try {
    FPropsContainerStyle->ReadFromStoredText();
  } catch (const Exception &) {
    // Damaged stored settings: the report prints with the settings in force.
  }
  // Without stored items the options already in the list stay in force, for example those given
  // through SetReportParams.
  if (FPropsContainerStyle->Count() > 0) {
    TPropsContainer &P = *FPropsContainerStyle;
    auto On = [&](const char *Name) { return P.ItemByName(QLatin1String(Name))->Enabled; };
    QString Style = P.ItemByName(QStringLiteral("StyleId"))->TextA;
    Style.replace(QStringLiteral("'ô"), QStringLiteral("ô"));
    L.StyleSetName = Style;
    L.ShowLP = On("LP");
    L.LocalLP = On("LocalLP");
    L.FitLastColumn = On("FitLastColumn");
    L.SumAgg_Active = On("SumAgg_Active");
    L.SumFolio_Active = On("SumFolio_Active");
    L.Group_Active = On("Group_Active");
    L.Group_ShowFooter = On("Group_ShowFooter");
    L.Group_BreakPage = On("Group_BreakPage");
    L.Group_ShowFieldInHeader = On("Group_ShowFieldInHeader");
    L.Group_ShowFieldLabelInHeader = On("Group_ShowFieldLabelInHeader");
    // With grouping off the stored field is not taken over and the list keeps the one it had.
    if (L.Group_Active)
      L.SetGroup_Field(P.ItemByName(QStringLiteral("Group_Field"))->TextA);
    L.WordWrapTitle = On("WordWrapTitle");
    const int Wrap = P.ItemByName(QStringLiteral("WordWrapMemoType"))->IndexA;
    // An index outside 0 to 2, such as -1 or 3, becomes wwmtNone instead of an invalid enum value.
    L.WordWrapMemoType = Wrap >= 0 && Wrap <= 2 ? TWordWrapMemoType(Wrap) : TWordWrapMemoType::wwmtNone;
  }
  L.ApplyStyleSet();
}

void TDMDBReport::SaveSettings(const QString &ReportName) {
  if (!ProfileService)
    return;
  TColumnList &L = *FColumnList;
  // With no style sets the method ends here, so the per-report options are not saved either.
  const QString Sheet = L.StyleSheet.Sets.empty() ? QString() : L.StyleSheet.SaveToText();
  if (!HasLine(Sheet))
    return;
  FStylesContainer->SetStored_IdStored(StylesIdentity);
  FStylesContainer->ContainerText = Sheet;
  ProfileService->OpenProfile(2111, StylesIdentity, QStringLiteral("6.0"));
  ProfileService->SaveForStored(FStylesContainer);
  TPropsContainer &P = *FPropsContainerStyle;
  P.SetStored_IdStored(QStringLiteral("DBReport_") + ReportName);
  P.PropsContainerCollection()->Clear();
  auto Set = [&](const char *Name, bool Value) { P.ItemByName(QLatin1String(Name))->Enabled = Value; };
  P.ItemByName(QStringLiteral("StyleId"))->TextA = L.StyleSetName;
  Set("LP", L.ShowLP);
  Set("LocalLP", L.LocalLP);
  Set("FitLastColumn", L.FitLastColumn);
  Set("SumAgg_Active", L.SumAgg_Active);
  Set("SumFolio_Active", L.SumFolio_Active);
  Set("Group_Active", L.Group_Active);
  // Stored as off when there is no grouping: Group_Active false with Group_ShowFooter true is
  // saved as false, and loads as false next time.
  Set("Group_ShowFooter", L.Group_Active && L.Group_ShowFooter);
  Set("Group_BreakPage", L.Group_Active && L.Group_BreakPage);
  Set("Group_ShowFieldInHeader", L.Group_ShowFieldInHeader);
  Set("Group_ShowFieldLabelInHeader", L.Group_ShowFieldLabelInHeader);
  P.ItemByName(QStringLiteral("Group_Field"))->TextA = L.Group_Field();
  Set("WordWrapTitle", L.WordWrapTitle);
  P.ItemByName(QStringLiteral("WordWrapMemoType"))->IndexA = int(L.WordWrapMemoType);
  // The items have to be turned into the stored text before the profile service saves the
  // container.
  P.WriteToStoredText();
  ProfileService->OpenProfile(P.GetStored_Type(), P.GetStored_IdStored(), QStringLiteral("6.0"));
  ProfileService->SaveForStored(&P);
}

// A null Shell leads to a null data set, for which PrintDataSet throws.
bool TDMDBReport::PrintShell(const QString &ReportName, TPersistentDataSetShell *Shell, int Mode,
                             const Variant &ValueA, const Variant &FilePrefix, QObject *Owner, const QString &Title,
                             const QString &TemplateFile) {
  FColumnList->SetShell(Shell);
  return PrintDataSet(ReportName, Shell ? Shell->GetDataSet() : nullptr, Mode, ValueA, FilePrefix, Owner, Title,
                      TemplateFile);
}

bool TDMDBReport::PrintDataSet(const QString &ReportName, TDataSet *DataSet, int Mode, const Variant &ValueA,
                               const Variant &FilePrefix, QObject *Owner, const QString &Title,
                               const QString &TemplateFile) {
  (void)ValueA;
  if (!DataSet)
    throw Exception(QStringLiteral("The report \"%1\" has no data set to print").arg(ReportName));
  TColumnList &L = *FColumnList;
  L.SetDataSet(DataSet);
  L.Title = Title;
  const QString OldFilter = DataSet->Filter();
  const bool OldFiltered = DataSet->Filtered();
  bool ControlsDisabled = false;
  // Runs on every way out, exceptions included. Filtering is switched off before the filter text
  // changes and returns to its old state last. ControlsDisabled is captured by reference, so
  // controls are enabled only if they were disabled below.
  auto Restore = qScopeGuard([&] {
    DataSet->SetFiltered(false);
    DataSet->SetFilter(OldFilter);
    DataSet->SetFiltered(OldFiltered);
    if (ControlsDisabled)
      DataSet->EnableControls();
  });
  const QString CheckField = L.Shell() ? L.Shell()->TagFieldName : QString();
  if (!CheckField.isEmpty() && DataSet->FindField(CheckField)) {
    DataSet->SetFiltered(false);
    DataSet->SetFilter(CheckedRowsFilter(OldFilter, CheckField));
    DataSet->SetFiltered(true);
    // No row is checked: the original filter returns and the report covers all the rows it lets
    // through.
    if (DataSet->IsEmpty()) {
      DataSet->SetFilter(OldFilter);
      DataSet->SetFiltered(OldFiltered);
    }
  }
  L.TemplateFile = TemplateFile;
  LoadSettings(ReportName);
  L.ResetReport();
  L.SetOwner(Owner);
  // An owner that implements IPresentRepClient receives the list after the stored settings are in
  // it and before the dialog opens.
  IPresentRepClient *Client = Owner ? dynamic_cast<IPresentRepClient *>(Owner) : nullptr;
  if (Client)
    Client->SetColumnList(&L);
  // A cancelled dialog saves and prints nothing; the guard still restores the filter.
  if (!ShowReportSettings(L.Report()->Page, L, ReportName))
    return false;
  SaveSettings(ReportName);
  DataSet->DisableControls();
  ControlsDisabled = true;
  L.Clear();
  L.BuildColumns(DataSet);
  L.BuildBands();
  TReport &R = *L.Report();
  switch (Mode) {
  case 0:
    R.Print();
    break;
  case 1:
  case 2:
  case 4:
  case 5:
  case 6:
    R.ShowReport();
    break;
  case 3:
    // The title comes from the list, not from the argument, so a title changed there since the
    // start also names the file.
    R.ExportToPdf(ReportPdfFileName(FilePrefix.AsString(), L.Title));
    break;
  default:
    break; // what other modes should produce is not settled: nothing goes out
  }
  return false;
}

void TDMDBReport::ResetReportParams() {
  // The null shell leaves the list's current shell in place.
  SetReportParams(true, true, false, false, false, QString(), QString(), QString(), nullptr);
}

void TDMDBReport::SetReportParams(bool SumAggActive, bool SumFolioActive, bool GroupActive, bool GroupShowFooter,
                                  bool GroupBreakPage, const QString &GroupField, const QString &GroupExpr,
                                  const QString &GroupSortFields, TPersistentDataSetShell *Shell) {
  TColumnList &L = *FColumnList;
  L.SumAgg_Active = SumAggActive;
  L.SumFolio_Active = SumFolioActive;
  L.Group_Active = GroupActive;
  L.Group_ShowFooter = GroupShowFooter;
  L.Group_BreakPage = GroupBreakPage;
  L.GroupSortFields = GroupSortFields;
  L.Group_Expr = GroupExpr;
  if (Shell)
    L.SetShell(Shell);
  L.SetGroup_Field(GroupField);
}

void DBReportModuleInitialization() {
  DBReport = GetInterface<IDBReport>(TDataModuleIntf::CreateRefCounted<TDMDBReport>());
}

void DBReportModuleFinalization() { DBReport = nullptr; }

void InstallDBReportStartupUnits() {
  InstallJfrxClassStartupUnit();
  InstallStartupUnit(QStringLiteral("UIServices"), QStringLiteral("JDBReportModule"),
                     [] {
                       // JDBFReport is set up before this module and taken down after it, so it is
                       // there for the module's whole life.
                       DBFReportInitialization();
                       DBReportModuleInitialization();
                     },
                     [] {
                       DBReportModuleFinalization();
                       DBFReportFinalization();
                     });
}
