// The parsers of user text in the value-entry dialogs under seeded damage: the
// name=value lines come back from the editor exactly as given, and the combo box's comma
// text lists the items its own comma text reads back.

#include "ControlsTestSupport.h"
#include "MutateText.h"

#include "framework/controls/E_EditValues.h"
#include "platform/rtl/StringList.h"

#include <QComboBox>
#include <QStatusBar>
#include <QTableWidget>
#include <random>

TEST(EditValuesFuzz, NameValueLinesComeBackAsGiven) {
  GuiTest::App();
  const char *const Seeds[] = {"a=1\r\nb=2\r\nbez", "klucz=wartość=z=równościami\n=pusty\nx=", "\r\n\r\n==\r\n"};
  const char *const Inserts[] = {"=", "\r", "\n", "\r\n", "==", " ", "\t", "\"", ","};
  std::mt19937 Rng(3913);
  for (int Round = 0; Round < 1500; ++Round) {
    const QString Text = MutateText(QString::fromUtf8(Seeds[Round % std::size(Seeds)]), Rng, Inserts, u"="_qs, 30);
    SCOPED_TRACE(Text.toStdString());
    TEEditValueList Form;
    Form.Setup(Text, 0, 0, QString(), koKeyEdit);
    // The reference: the lines as the string list splits them, each written back whole.
    TStringList Lines;
    Lines.SetText(Text);
    ASSERT_EQ(Form.ValueList->rowCount(), Lines.Count());
    EXPECT_EQ(Form.Lines(), Lines.Text());
    EXPECT_EQ(Form.Problem(), QString()) << "a line read in is always a line that may be written";
  }
}

TEST(EditValuesFuzz, CommaTextItems) {
  GuiTest::App();
  const char *const Seeds[] = {"jeden,\"dwa trzy\",cztery", "\"a\"\"b\",,\" \"", "x"};
  const char *const Inserts[] = {",", "\"", "\"\"", " ", "\r\n", "'"};
  std::mt19937 Rng(5081);
  for (int Round = 0; Round < 1500; ++Round) {
    const QString Items = MutateText(QString::fromUtf8(Seeds[Round % std::size(Seeds)]), Rng, Inserts, u"\""_qs, 30);
    SCOPED_TRACE(Items.toStdString());
    TEEditComboBox Form;
    TStringList List;
    List.SetCommaText(Items);
    Form.cbValue->addItems(List.ToStringList());
    // The items written as a comma text read back as the same items.
    QStringList Shown;
    for (int I = 0; I < Form.cbValue->count(); ++I)
      Shown << Form.cbValue->itemText(I);
    TStringList Again;
    TStringList Written;
    Written.AddStrings(Shown);
    Again.SetCommaText(Written.CommaText());
    EXPECT_EQ(Again.ToStringList(), Shown);
  }
}
