// Markup in a text from data, shown by the platform's labels, tooltips, boxes and input
// query: the characters, never the picture; the rich texts the program asks for (an HTML
// label, a text browser answering its resources) open no file the markup names either.
// The file's opening is watched through the kernel.

#include "GuiTestSupport.h"
#include "PlantedImage.h"

#include "platform/gui/HTMLLabel.h"
#include "platform/gui/InputQuery.h"
#include "platform/gui/MessageDlg.h"
#include "platform/gui/ModalRunner.h"
#include "platform/gui/TextFormatPolicy.h"

#include <QDialog>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTimer>
#include <QToolTip>
#include <QUrl>

namespace {

using namespace GuiTest;

class TextFormatPolicyTest : public Fixture {};

class TNoResourceBrowser : public QTextBrowser {
public:
  using QTextBrowser::QTextBrowser;
  QVariant loadResource(int Type, const QUrl &) override { return NoResource(Type); }
};

// Inspect, then the active modal dialog closed: the places that show their text modally.
void InsideModal(const std::function<void()> &Inspect) {
  QTimer::singleShot(0, [Inspect] {
    Inspect();
    if (auto *D = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
      D->reject();
  });
}

} // namespace

TEST_F(TextFormatPolicyTest, MarkupFromDataShowsAsTextAndOpensNoFile) {
  TPlantedImage Planted;
  const QString Value = Planted.Value();
  struct TCase {
    const char *Name;
    bool AsText; // false: rich on the program's own request; it still opens no file
    std::function<void(const std::function<void()> &Inspect)> Show;
  };
  QWidget Window;
  Window.resize(300, 200);
  Window.show();
  const TCase Cases[] = {
      {"a label", true,
       [&](const auto &Inspect) {
         QLabel L(Value, &Window);
         L.show();
         Inspect();
       }},
      {"a tooltip", true,
       [&](const auto &Inspect) {
         QToolTip::showText(Window.mapToGlobal(QPoint(10, 10)), Value, &Window);
         Inspect();
         QToolTip::hideText();
       }},
      {"a message box", true,
       [&](const auto &Inspect) {
         InsideModal(Inspect);
         ShowModalBox(MessageBoxOf(u"Tytuł"_qs, Value, 0x10));
       }},
      {"the message dialog", true,
       [&](const auto &Inspect) {
         InsideModal(Inspect);
         MessageDlg(Value, mtWarning, mbOK);
       }},
      {"an input query's prompt", true,
       [&](const auto &Inspect) {
         InsideModal(Inspect);
         QString Text;
         WideInputQuery(u"Tytuł"_qs, Value, Text);
       }},
      {"an HTML label", false,
       [&](const auto &Inspect) {
         THTMLLabel L(&Window);
         L.SetCaption(Value);
         L.show();
         Inspect();
       }},
      {"a text browser answering no resource", false,
       [&](const auto &Inspect) {
         TNoResourceBrowser B(&Window);
         B.setHtml(Value);
         B.show();
         Inspect();
       }},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Name);
    Planted.Opened();
    bool Inspected = false;
    C.Show([&] {
      Inspected = true;
      if (C.AsText)
        ExpectShownAsText(Planted);
      else
        PaintedLabelsShowing(Value); // paints every window
    });
    EXPECT_TRUE(Inspected);
    EXPECT_FALSE(Planted.Opened()) << "the file named in the markup was opened";
  }
}

// What a rich-text viewer answers for a resource keeps Qt from reading it itself: an
// empty picture, an empty text; a label that asked for markup still renders it.
TEST_F(TextFormatPolicyTest, NoResourceAndRichOnRequest) {
  const struct {
    const char *Name;
    int Type;
    bool Image;
  } Cases[] = {
      {"picture", QTextDocument::ImageResource, true},
      {"style sheet", QTextDocument::StyleSheetResource, false},
      {"page", QTextDocument::HtmlResource, false},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Name);
    const QVariant R = NoResource(C.Type);
    ASSERT_FALSE(R.isNull());
    if (C.Image) {
      const QImage Image = R.value<QImage>();
      EXPECT_EQ(Image.size(), QSize(1, 1));
      EXPECT_EQ(qAlpha(Image.pixel(0, 0)), 0);
    } else {
      EXPECT_EQ(R.toString(), QString());
    }
  }
  QLabel Plain(u"Suma"_qs), Bold;
  Bold.setTextFormat(Qt::RichText);
  Bold.setText(u"<b>Suma</b>"_qs);
  Plain.ensurePolished();
  Bold.ensurePolished();
  EXPECT_EQ(Bold.textFormat(), Qt::RichText);
  EXPECT_GT(Bold.sizeHint().width(), Plain.sizeHint().width());
}
