#pragma once
// Hostile XML every reader of the program's XML files must refuse: a declared entity of
// 4,000 characters used over and over where the format holds text (each use within
// QXmlStreamReader's own limit, together hundreds of megabytes: a 297 KB report
// template took 768 MB), and an external entity.

#include <QString>

namespace HostileXml {

// <!DOCTYPE Root [<!ENTITY e "eee...">]> Before &e;&e;... After, the entity used Uses times.
inline QString RepeatedEntity(const QString &Root, const QString &Before, const QString &After, int Uses) {
  return QStringLiteral("<!DOCTYPE %1 [<!ENTITY e \"%2\">]>").arg(Root, QString(4000, u'e')) + Before +
         QStringLiteral("&e;").repeated(Uses) + After;
}

// <!DOCTYPE Root [<!ENTITY x SYSTEM "file:///etc/passwd">]> Before &x; After.
inline QString ExternalEntity(const QString &Root, const QString &Before, const QString &After) {
  return QStringLiteral("<!DOCTYPE %1 [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>").arg(Root) + Before +
         QStringLiteral("&x;") + After;
}

} // namespace HostileXml
