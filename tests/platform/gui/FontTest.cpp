/*
 * Checks TFont's defaults and published properties, the tie between point size and pixel height,
 * when it notifies, how its attributes reach the QFont behind Handle, and how its colour is
 * streamed. Size and Height are two views of one value, converted by the screen's pixels per inch,
 * which the tests pin with a scope where it matters. The streaming test also needs TFontHolder, a
 * component through which a font is read from and written to component text.
 */
#include "platform/gui/Font.h"
#include "platform/classes/Component.h"
#include "platform/classes/PublishedProperty.h"
#include "platform/classes/Reader.h"
#include "platform/classes/TypInfo.h"
#include "platform/classes/Writer.h"
#include "platform/rtl/Exception.h"

#include <QMetaProperty>

namespace {

// A component publishing a font.
class TFontHolder : public TComponent {
  Q_OBJECT
  Q_PROPERTY(TFont *Font READ Font)
public:
  using TComponent::TComponent;
  // The property has no writer, so a streamed name such as Font.Color has to be set on the object
  // returned here. It must therefore be the live member and not a copy.
  TFont *Font() { return &FFont; }
  TFont FFont;
};

} // namespace

TEST(Font, DefaultsAndPublishedProperties) {
  TFont F;
  EXPECT_EQ(F.Name(), QStringLiteral("DejaVu Sans"));
  EXPECT_EQ(F.Size(), 8);
  // 8 points at 96 pixels per inch are 8 * 96 / 72 = 10.67 pixels, rounded to 11 and kept as a
  // negative height.
  EXPECT_EQ(F.Height(), -11);
  EXPECT_EQ(F.Charset(), 1);
  EXPECT_EQ(F.Color(), clWindowText);
  EXPECT_EQ(F.Style(), TFontStyles());
  EXPECT_EQ(F.Pitch(), fpDefault);

  QStringList Names;
  const QMetaObject *Meta = F.metaObject();
  // Starting at TPersistent's own offset leaves out the properties it inherits, such as QObject's
  // objectName.
  for (int I = TPersistent::staticMetaObject.propertyOffset(); I < Meta->propertyCount(); ++I)
    Names << QString::fromLatin1(Meta->property(I).name());
  EXPECT_EQ(Names, QStringList({"Charset", "Color", "Height", "Name", "Pitch", "Size", "Style"}));
  EXPECT_FALSE(IsStoredProperty(&F, "Size")); // Height carries it
  EXPECT_TRUE(IsStoredProperty(&F, "Height"));
  F.setProperty("Style", QVariant::fromValue(TFontStyles(fsBold | fsUnderline)));
  EXPECT_EQ(F.Style(), fsBold | fsUnderline);
}

TEST(Font, SizeAndHeightAtNinetySixPixelsPerInch) {
  TScreenPixelsPerInchScope Pin(96);
  struct {
    // The heights are rounded to the nearest pixel: 10 points give 13.33, so -13. Reading the size
    // back has to round as well: 13 * 72 / 96 = 9.75 must give 10 again, where truncation would
    // give 9.
    int Size, Height;
  } const Cases[] = {{8, -11}, {9, -12}, {10, -13}, {12, -16}, {24, -32}, {1, -1}};
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Size);
    TFont F;
    F.SetSize(C.Size);
    EXPECT_EQ(F.Height(), C.Height);
    EXPECT_EQ(F.Size(), C.Size);
    EXPECT_EQ(F.Handle().pixelSize(), -C.Height);
  }
  {
    // The scopes nest: the inner one holds for fonts made inside it, and its end brings back the
    // 96 of the outer one.
    TScreenPixelsPerInchScope Other(120);
    TFont F;
    EXPECT_EQ(F.Height(), -13); // 8 points at 120 pixels per inch
    EXPECT_EQ(ScreenPixelsPerInch(), 120);
  }
  EXPECT_EQ(ScreenPixelsPerInch(), 96);
}

TEST(Font, NotifiesOncePerRealChange) {
  TFont F;
  int Handler = 0, Signal = 0;
  F.OnChange = [&](TObject *Sender) {
    EXPECT_EQ(Sender, &F);
    ++Handler;
  };
  QObject::connect(&F, &TFont::Changed, [&](TFont *Sender) {
    EXPECT_EQ(Sender, &F);
    ++Signal;
  });
  // The generation tells whether the font has changed since it was last looked at, so setting an
  // attribute to its present value must leave it alone too.
  const quint64 Before = F.Generation();
  F.SetSize(8); // unchanged
  F.SetName(F.Name());
  F.SetStyle(TFontStyles());
  EXPECT_EQ(Handler, 0);
  EXPECT_EQ(F.Generation(), Before);
  F.SetColor(clRed);
  F.SetStyle(fsBold);
  F.SetCharset(238);
  F.SetPitch(fpFixed);
  EXPECT_EQ(Handler, 4);
  EXPECT_EQ(Signal, 4);
  EXPECT_NE(F.Generation(), Before);

  TFont Source;
  Source.SetName(QStringLiteral("Arial"));
  Source.SetSize(12);
  Source.SetStyle(fsItalic);
  Handler = 0;
  F.Assign(&Source);
  EXPECT_EQ(Handler, 1); // one notification for the whole copy
  EXPECT_TRUE(F.SameAs(Source));
  // Source never set a charset, so its default 1 replaces the 238 set above: Assign copies every
  // attribute, not just those that were changed.
  EXPECT_EQ(F.Charset(), 1);
  F.Assign(&Source);
  EXPECT_EQ(Handler, 1); // nothing changed
}

TEST(Font, CharsetIsOneByteAndForeignAssignRaises) {
  TFont F;
  F.SetCharset(238);
  EXPECT_EQ(F.Charset(), 238);
  F.SetCharset(257);
  // Only the low byte is kept: 257 - 256 = 1.
  EXPECT_EQ(F.Charset(), 1);
  TPersistent Other;
  EXPECT_THROW(F.Assign(&Other), EConvertError);
}

TEST(Font, HandleFollowsTheAttributes) {
  TFont F;
  F.SetName(QStringLiteral("DejaVu Sans Mono"));
  F.SetStyle(fsBold | fsItalic | fsStrikeOut);
  F.SetHeight(-20);
  const QFont &H = F.Handle();
  EXPECT_EQ(H.family(), QStringLiteral("DejaVu Sans Mono"));
  EXPECT_EQ(H.pixelSize(), 20);
  EXPECT_TRUE(H.bold());
  EXPECT_TRUE(H.italic());
  EXPECT_TRUE(H.strikeOut());
  EXPECT_FALSE(H.underline());
  // Handle is asked again after the change instead of reading H, which was fetched for the former
  // attributes.
  F.SetStyle(TFontStyles());
  EXPECT_FALSE(F.Handle().bold());
}

TEST(Font, ColoursStreamByName) {
  TFont F;
  const TPropInfo *Color = GetPropInfo(&F, u"Color");
  ASSERT_NE(Color, nullptr);
  QString Name;
  for (const auto &[Value, Ident] : {std::pair{clRed, "clRed"}, std::pair{clBtnFace, "clBtnFace"},
                                     std::pair{clDefault, "clDefault"}, std::pair{clMenuBar, "clMenuBar"}}) {
    SCOPED_TRACE(Ident);
    ASSERT_TRUE(IntToIdent(*Color, Value, Name));
    EXPECT_EQ(Name, QLatin1String(Ident));
    int Back = 0;
    // The name is looked up in upper case, so "CLRED" has to be found as clRed: reading ignores
    // case, while writing gives the exact spelling.
    ASSERT_TRUE(IdentToInt(*Color, QString::fromLatin1(Ident).toUpper(), Back));
    EXPECT_EQ(Back, Value);
  }
  EXPECT_FALSE(IntToIdent(*Color, RGBColor(1, 2, 3), Name)) << "a colour without a name is written as its number";
  // Read by name or by number.
  TComponent Holder;
  Holder.SetName(QStringLiteral("H"));
  auto *Owner = new TFontHolder(&Holder);
  TextToComponent(u"object F: TFontHolder\r\n  Font.Color = clInfoBk\r\nend", Owner);
  EXPECT_EQ(Owner->FFont.Color(), clInfoBk);
  TextToComponent(u"object F: TFontHolder\r\n  Font.Color = 255\r\nend", Owner);
  // Red is the low byte of a colour, so 255 is clRed, and the text written next uses the name
  // although a number was read.
  EXPECT_EQ(Owner->FFont.Color(), clRed);
  EXPECT_TRUE(ComponentToText(Owner).contains(QLatin1String("  Font.Color = clRed\r\n")));
}

#include "FontTest.moc"
