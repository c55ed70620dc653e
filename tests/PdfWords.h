#pragma once
// What a PDF page shows, read by others: its words with their boxes as pdftotext
// finds them (points, from the page's top left), and the page rendered to a picture by
// pdftoppm, so a test can tell a word that is drawn from one that is only in the text.

#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>
#include <vector>

namespace PdfWords {

struct TWord {
  QString Text;
  double Left, Top, Right, Bottom; // points
};

inline QString Run(const QString &Program, const QStringList &Args) {
  QProcess P;
  P.start(QStandardPaths::findExecutable(Program), Args);
  P.waitForFinished(120000);
  return QString::fromUtf8(P.readAllStandardOutput());
}

// The words of every page, as pdftotext -bbox reads them.
inline std::vector<std::vector<TWord>> Words(const QString &File) {
  const QString Html = Run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), File, QStringLiteral("-")});
  static const QRegularExpression Word(
      QStringLiteral("<word xMin=\"([^\"]*)\" yMin=\"([^\"]*)\" xMax=\"([^\"]*)\" yMax=\"([^\"]*)\">([^<]*)</word>"));
  std::vector<std::vector<TWord>> Pages;
  for (const QString &Page : Html.split(QStringLiteral("<page "), Qt::SkipEmptyParts).mid(1)) {
    Pages.emplace_back();
    for (auto It = Word.globalMatch(Page); It.hasNext();) {
      const auto M = It.next();
      QString Text = M.captured(5);
      Text.replace(QStringLiteral("&amp;"), QStringLiteral("&")).replace(QStringLiteral("&lt;"), QStringLiteral("<"));
      Text.replace(QStringLiteral("&gt;"), QStringLiteral(">")).replace(QStringLiteral("&quot;"), QStringLiteral("\""));
      Pages.back().push_back({Text, M.captured(1).toDouble(), M.captured(2).toDouble(), M.captured(3).toDouble(),
                              M.captured(4).toDouble()});
    }
  }
  return Pages;
}

// Page (from 1) of File as pdftoppm draws it at Dpi, in grey; a null image when it fails.
inline QImage Picture(const QString &File, int Page, int Dpi) {
  QTemporaryDir Dir;
  const QString Base = Dir.filePath(QStringLiteral("page"));
  Run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(Dpi), QStringLiteral("-f"), QString::number(Page),
                                   QStringLiteral("-l"), QString::number(Page), QStringLiteral("-singlefile"),
                                   QStringLiteral("-gray"), QStringLiteral("-png"), File, Base});
  return QImage(Base + QStringLiteral(".png")).convertToFormat(QImage::Format_Grayscale8);
}

// The dark pixels of Image within a box given in points.
inline int Ink(const QImage &Image, int Dpi, double Left, double Top, double Right, double Bottom) {
  const double K = Dpi / 72.0;
  int Count = 0;
  for (int Y = int(Top * K); Y < int(Bottom * K) && Y < Image.height(); ++Y)
    for (int X = int(Left * K); X < int(Right * K) && X < Image.width(); ++X)
      Count += X >= 0 && Y >= 0 && qGray(Image.pixel(X, Y)) < 128;
  return Count;
}

} // namespace PdfWords
