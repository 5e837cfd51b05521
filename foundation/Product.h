#pragma once

#include <QString>

// What the program says of itself (company, product, version).
namespace Product {

inline const QString kCompany = QStringLiteral("Valdor");
inline const QString kName = QStringLiteral("Kormelan 2015++");
inline const QString kVersion = QStringLiteral("19.0.0.0");
inline const QString kTitle = kName;

// The version cut just after the "0" of its first ".0": "19.0.0.0" gives "19.0".
QString shortVersion(const QString& version = kVersion);

} // namespace Product
