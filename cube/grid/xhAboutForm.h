#pragma once
// The library's about box: two texts of the application's choice, two
// pictures and three links that open the project's pages in the desktop's
// web browser.

#include "platform/gui/Form.h"

class QLabel;
class TButton;

// The project's web addresses, kept in this one place.
namespace KelmoLinks {
inline constexpr const char *Subscribe = "https://kelmo.example.org/subscribe";
inline constexpr const char *Faq = "https://kelmo.example.org/faq";
inline constexpr const char *HomePage = "https://kelmo.example.org/";
inline constexpr const char *HomePageCaption = "kelmo.example.org";
} // namespace KelmoLinks

class TAboutFRM : public TForm {
  Q_OBJECT

public:
  explicit TAboutFRM(QWidget *Owner = nullptr);

  // Shows the box modally with the two texts.
  TModalResult ShowAbout(const QString &BigText, const QString &SmallText);

  QLabel *lblBig;
  QLabel *lblSmall;
  QLabel *Image1;
  QLabel *Image2;
  QLabel *subscribe;
  QLabel *faq;
  QLabel *homepage;
  TButton *BitBtn1;

protected:
  void showEvent(QShowEvent *Event) override;
  bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
  // Opens Address in the browser under the busy cursor (also restored after a failure).
  void OpenLink(const char *Address);
};
