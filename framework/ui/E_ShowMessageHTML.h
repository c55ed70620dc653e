#pragma once
// The HTML message window: the text shown in a browser that runs no scripts, loads
// nothing from outside and follows no links.

#include "framework/controls/E_OkCancelDlg.h"

class QTextBrowser;

class TEShowMessageHTML : public TEOkCancelDlg {
  Q_OBJECT

public:
  explicit TEShowMessageHTML(QWidget *AOwner = nullptr);
  // The page made of Html: the head with the code page, the body in Polish; every line
  // feed a blank, then every carriage return "<br>".
  static QString PageOf(const QString &Html);
  void SetHtml(const QString &Html);

  QTextBrowser *Browser;
};

bool ShowHtmlDialog(const QString &Html, const QString &Caption);
