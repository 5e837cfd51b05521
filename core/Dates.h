#pragma once

#include <QDate>
#include <QString>

// Dates are shown, typed and printed as dd-mm-yyyy everywhere.
namespace Dates {

inline const QString kFormat = QStringLiteral("dd-MM-yyyy");

// Makes the Dutch date format the process default (editors and plain conversions follow it).
void applyProcessFormat();

QString format(const QDate& date);

// Reads a typed date day first: "1-7-2015" and "01-07-2015" are 1 July 2015. Invalid on failure.
QDate parse(const QString& text);

} // namespace Dates
