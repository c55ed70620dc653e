#pragma once
// What the XML writer and reader share: the properties of a class with their
// declared ordinal defaults and exact-name look-up, the text escapes and the
// element name of a class.

#include "platform/classes/TypInfo.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/SimpleXml.h"

#include <QHash>
#include <exception>
#include <QString>
#include <optional>
#include <vector>

// Whether a property is written: by its STORED flag alone, or by the class's
// "stored:" method (asked for each object).
enum class TXmlStored : uint8_t { Always, Never, ByMethod };

struct TXmlProp {
  const TPropInfo *Info = nullptr;
  TXmlStored Stored = TXmlStored::Always;
  // The declared default of an integer, character, enumeration or set property.
  std::optional<int64_t> DefaultOrd;
};

struct TXmlClass {
  std::vector<TXmlProp> Props;
  QHash<QString, const TXmlProp *> ByName;
};

// Built once per class.
const TXmlClass &XmlClassOf(const QMetaObject *Meta);

// The class name without a namespace (an XML name).
QString XmlClassName(const QObject *Object);

// "<" as "&lt;", ">" as "&gt;", two blanks as "$32"; and back.
QString EscapeXmlValue(const QString &Text);
QString UnescapeXmlValue(const QString &Text);

// "." as decimal separator: numbers in the document.
const TFormatSettings &XmlNumberSettings();

// The message of an exception.
QString ReasonOf(const std::exception &E);

// The path of an element from the root, for messages.
QString ElementPath(const TXmlElement &Element);
