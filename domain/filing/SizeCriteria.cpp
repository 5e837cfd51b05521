#include "filing/SizeCriteria.h"

#include <QLocale>

SizeCriteria sizeCriteriaFor(int fiscalYear) {
    // The thresholds were raised for fiscal years from 2016 and again from 2024.
    if (fiscalYear >= 2024)
        return {7'500'000, 15'000'000, 25'000'000, 50'000'000};
    if (fiscalYear >= 2016)
        return {6'000'000, 12'000'000, 20'000'000, 40'000'000};
    return {4'400'000, 8'800'000, 17'500'000, 35'000'000};
}

QString millionsText(qint64 euros) {
    static const QLocale dutch(QLocale::Dutch, QLocale::Netherlands);
    return QStringLiteral("€ %1 mln.")
        .arg(dutch.toString(double(euros) / 1'000'000, 'g', QLocale::FloatingPointShortest));
}
