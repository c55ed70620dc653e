#include "platform/gui/GuiTestSupport.h"

#include "platform/gui/Clipboard.h"

// A name registers once; its data goes under its MIME type with the offers it derives.
TEST(Clipboard, RegisteredFormatsOfferTheirData) {
  GuiTest::App();
  const TClipboardFormat Format = RegisterClipboardFormat(u"Test Format"_qs, u"application/x-test"_qs, [](const QByteArray &D) {
    return QList<TClipboardOffer>{{u"text/plain"_qs, D.toUpper()}};
  });
  EXPECT_GE(Format, 0xC000);
  EXPECT_EQ(RegisterClipboardFormat(u"test format"_qs, u"other/type"_qs), Format);
  EXPECT_EQ(ClipboardFormatName(Format), u"Test Format");
  EXPECT_EQ(ClipboardFormatMimeType(Format), u"application/x-test");
  SetClipboardData(Format, "abc");
  EXPECT_EQ(GetClipboardData(u"application/x-test"_qs), "abc");
  EXPECT_EQ(GetClipboardData(u"text/plain"_qs), "ABC");
  EXPECT_THROW(SetClipboardData(1, "x"), EClipboardError);
  EXPECT_EQ(ClipboardFormatName(1), QString());
}

// Writes while the clipboard is open arrive together at the close, replacing what it held.
TEST(Clipboard, OpenClipboardHandsEveryFormatOverAtTheClose) {
  GuiTest::App();
  const TClipboardFormat A = RegisterClipboardFormat(u"Open Test A"_qs, u"application/x-open-a"_qs);
  const TClipboardFormat B = RegisterClipboardFormat(u"Open Test B"_qs, u"application/x-open-b"_qs);
  SetClipboardData(A, "old");
  {
    TClipboardOpenScope Open;
    EXPECT_TRUE(ClipboardIsOpen());
    EXPECT_THROW(OpenClipboard(), EClipboardError);
    SetClipboardData(B, "b");
    SetClipboardData(A, "a");
    EXPECT_EQ(GetClipboardData(u"application/x-open-a"_qs), "old");
    EXPECT_EQ(GetClipboardData(u"application/x-open-b"_qs), "");
  }
  EXPECT_FALSE(ClipboardIsOpen());
  EXPECT_EQ(GetClipboardData(u"application/x-open-a"_qs), "a");
  EXPECT_EQ(GetClipboardData(u"application/x-open-b"_qs), "b");
  { TClipboardOpenScope Reading; } // nothing written: the clipboard keeps its data
  EXPECT_EQ(GetClipboardData(u"application/x-open-a"_qs), "a");
  CloseClipboard(); // not open: nothing
}
