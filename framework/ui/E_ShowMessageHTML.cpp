/*
 * Shows an HTML fragment in a modal window around a text browser whose every resource request gets
 * the NoResource answer. ShowHtmlDialog builds the form on the stack, SetHtml wraps the fragment
 * through PageOf and loads it, and Execute's result goes back to the caller. Clicked links are not
 * followed, because both link-opening switches are off.
 */
#include "framework/ui/E_ShowMessageHTML.h"

#include "platform/gui/TextFormatPolicy.h"

#include <QTextBrowser>
#include <QVBoxLayout>

namespace {

// Images, style sheets and pages come from nowhere: not from files, not from the network
// (an empty answer would let Qt read a named file itself).
class TClosedBrowser : public QTextBrowser {
public:
  explicit TClosedBrowser(QWidget *Parent) : QTextBrowser(Parent) {}
  QVariant loadResource(int Type, const QUrl &) override { return NoResource(Type); }
};

} // namespace

TEShowMessageHTML::TEShowMessageHTML(QWidget *AOwner) : TEOkCancelDlg(AOwner) {
  setObjectName(QStringLiteral("EShowMessageHTML"));
  resize(861, 469);
  Browser = new TClosedBrowser(ClientArea());
  Browser->setObjectName(QStringLiteral("Browser"));
  Browser->setOpenLinks(false);
  Browser->setOpenExternalLinks(false);
  ClientLayout()->setContentsMargins(0, 0, 0, 0);
  ClientLayout()->addWidget(Browser);
}

QString TEShowMessageHTML::PageOf(const QString &Html) {
  QString Page = QStringLiteral("<html><head><meta http-equiv=\"content-type\" content=\"text/html; charset=windows-1250\"/>"
                                "</head><body lang=\"pl-PL\">") +
                 Html + QStringLiteral("</body></html>");
  // Line feeds go first, so a CR LF pair gives one break and a blank: "a\r\nb" becomes "a<br> b".
  // A lone line feed makes no break at all.
  Page.replace(QLatin1Char('\n'), QLatin1Char(' '));
  Page.replace(QLatin1Char('\r'), QLatin1String("<br>"));
  return Page;
}

void TEShowMessageHTML::SetHtml(const QString &Html) {
  Browser->clear();
  Browser->setHtml(PageOf(Html));
}

bool ShowHtmlDialog(const QString &Html, const QString &Caption) {
  TEShowMessageHTML Form;
  Form.setWindowTitle(Caption);
  Form.SetHtml(Html);
  return Form.Execute();
}
