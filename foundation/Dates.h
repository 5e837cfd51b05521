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

// Fiscal years run from 1900 to the year after today's: a broken year that began this year
// ends, and is named after, the next one.
inline constexpr int kFirstFiscalYear = 1900;
int lastFiscalYear(const QDate& today = QDate::currentDate());
// A new company-year starts at the last calendar year that has ended.
int defaultFiscalYear(const QDate& today = QDate::currentDate());

} // namespace Dates
