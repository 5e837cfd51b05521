#pragma once

#include "engine/Value.h"

#include <QLocale>
#include <QString>

namespace rpt {

// Masks: "#,##0", "#,##0.00" (grouping and decimals of the locale, leading minus), dates
// "dd-mm-yyyy". Without a mask numbers print plainly and dates as dd-mm-yyyy.
QString formatNumber(double value, const QString& mask, const QLocale& locale);
QString formatValue(const Value& value, const QString& mask, const QLocale& locale);

} // namespace rpt
