// Titles and labels of the framework's forms that come from a form file, a statement or
// a filter, holding markup: each shows the characters, and no place opens the picture
// file the markup names (watched through the kernel).

#include "UiTestSupport.h"
#include "platform/gui/PlantedImage.h"

#include "framework/data/JFilters.h"
#include "framework/data/JSQBPersist.h"
#include "framework/ui/E_SQBParamsExecute.h"
#include "framework/ui/E_ShowMessageHTML.h"
#include "framework/ui/FR_FiltersFilterItem.h"
#include "framework/ui/FR_SectionEdit.h"
#include "framework/ui/JXML_Forms.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Fields.h"

namespace {

using namespace GuiTest;

class MarkupFromData : public UiFixture {};

// A section frame in Window over one text field, the form and section made by Fill.
void ShowSection(QWidget &Window, const std::function<void(TXMLForm &, TSectionItem &)> &Fill) {
  auto *Form = new TXMLForm;
  auto *Data = new TClientDataSet(Form);
  Data->FieldDefs().Add(QStringLiteral("Kwota"), ftString, 20);
  Data->CreateDataSet();
  Data->Append();
  TSectionItem *Section = Form->Sections()->Add();
  Fill(*Form, *Section);
  auto *Frame = new TFRSectionEdit(&Window);
  Frame->setGeometry(0, 0, 600, 300);
  Frame->Form = Form;
  Frame->SetDataSet(Data);
  Frame->Build(0, 0, nullptr, Section);
  // The form and its data go with the frame, after it.
  QObject::connect(Frame, &QObject::destroyed, [Form] { delete Form; });
}

} // namespace

TEST_F(MarkupFromData, FormTitlesAndLabelsShowItAsText) {
  TPlantedImage Planted;
  const QString Value = Planted.Value();
  const struct {
    const char *Name;
    std::function<void(QWidget &Window)> Show;
  } Cases[] = {
      {"a section's title",
       [&](QWidget &W) { ShowSection(W, [&](TXMLForm &, TSectionItem &S) { S.SetTitle(Value); }); }},
      {"an editor's label",
       [&](QWidget &W) {
         ShowSection(W, [&](TXMLForm &F, TSectionItem &S) {
           F.Fields()->FPC()->Add()->SetFieldName(QStringLiteral("Kwota"));
           TEditFieldItem *E = S.Fields()->Add();
           E->SetFieldName(QStringLiteral("Kwota"));
           E->SetTop(40);
           E->SetDisplayLabel(Value);
         });
       }},
      {"a field item's label under an editor",
       [&](QWidget &W) {
         ShowSection(W, [&](TXMLForm &F, TSectionItem &S) {
           TRepFieldPropsItem *P = F.Fields()->FPC()->Add();
           P->SetFieldName(QStringLiteral("Kwota"));
           P->SetDisplayLabel(Value);
           S.Fields()->Add()->SetFieldName(QStringLiteral("Kwota"));
         });
       }},
      {"a label editor",
       [&](QWidget &W) {
         ShowSection(W, [&](TXMLForm &, TSectionItem &S) {
           TEditFieldItem *E = S.Fields()->Add();
           E->SetFieldName(QStringLiteral("Kwota"));
           E->SetEditDataType(edtLabel);
           E->SetWidth(300);
           E->SetDisplayLabel(Value);
         });
       }},
      {"a filter's field label",
       [&](QWidget &W) {
         auto *Owner = new TFilterCollection;
         TFilterItem *Item = Owner->Add();
         Item->SetFieldName(QStringLiteral("kwota"));
         Item->SetFieldType(FieldTypes::ftString);
         Item->SetDisplayLabel(Value);
         auto *Editor = new TFRFiltersFilterItem(&W);
         Editor->resize(500, 400);
         Editor->SetItem(Item);
         QObject::connect(Editor, &QObject::destroyed, [Owner] { delete Owner; });
       }},
      {"a statement parameter's label",
       [&](QWidget &W) {
         TSQBParams L;
         TSQBParamPersist *P = L.AddParam();
         P->SetName(QStringLiteral("KWOTA"));
         P->SetDataType(ftString);
         P->DisplayLabel = Value;
         auto *Form = new TESQBParamsExecute(&W);
         Form->setWindowFlags(Qt::Widget);
         Form->LoadParams(&L, nullptr);
       }},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Name);
    Planted.Opened();
    QWidget Window;
    Window.resize(700, 600);
    C.Show(Window);
    Window.show();
    ExpectShownAsText(Planted);
    EXPECT_FALSE(Planted.Opened()) << "the file named in the markup was opened";
  }
}

// The HTML message renders the markup it is given, but the picture it names is read from
// nowhere.
TEST_F(MarkupFromData, TheHtmlMessageOpensNoFileItNames) {
  TPlantedImage Planted;
  TDriverScope Driver;
  bool Shown = false;
  Driver->Script = [&](TForm &F) {
    F.grab();
    Shown = true;
    F.SetModalResult(mrOk);
  };
  Planted.Opened();
  EXPECT_TRUE(ShowHtmlDialog(Planted.Value(), QStringLiteral("Komunikat")));
  EXPECT_TRUE(Shown);
  EXPECT_FALSE(Planted.Opened()) << "the file named in the markup was opened";
}
