#include "engine/NumberFormat.h"

#include <cmath>

namespace rpt {

QString formatNumber(double value, const QString& mask, const QLocale& locale) {
    const qsizetype point = mask.indexOf(u'.');
    const QString integerPart = point < 0 ? mask : mask.left(point);
    const QString fraction = point < 0 ? QString() : mask.mid(point + 1);
    int decimals = 0;
    for (QChar c : fraction)
        if (c == u'0' || c == u'#')
            ++decimals;
    QLocale l = locale;
    l.setNumberOptions(integerPart.contains(u',') ? QLocale::DefaultNumberOptions
                                                  : QLocale::OmitGroupSeparator);
    const double rounded =
        std::round(std::fabs(value) * std::pow(10.0, decimals)) / std::pow(10.0, decimals);
    QString text = l.toString(rounded, 'f', decimals);
    // Trailing '#' decimals are optional.
    int optional = 0;
    for (qsizetype i = fraction.size() - 1; i >= 0 && fraction[i] == u'#'; --i)
        ++optional;
    while (optional-- > 0 && text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(l.decimalPoint()))
        text.chop(l.decimalPoint().size());
    if (!integerPart.contains(u'0') && rounded == 0)
        return {};
    return rounded != 0 && value < 0 ? u'-' + text : text;
}

namespace {
// "dd-mm-yyyy" in the masks' own letters to Qt's.
QString qtDateFormat(const QString& mask) {
    QString f = mask;
    f.replace(u'm', u'M');
    return f;
}
} // namespace

QString formatValue(const Value& value, const QString& mask, const QLocale& locale) {
    switch (value.kind()) {
    case Value::Kind::Null:
        return {};
    case Value::Kind::Integer:
        return mask.isEmpty() ? QString::number(value.toInteger())
                              : formatNumber(double(value.toInteger()), mask, locale);
    case Value::Kind::Float:
        return mask.isEmpty() ? locale.toString(value.toDouble(), 'g', 15)
                              : formatNumber(value.toDouble(), mask, locale);
    case Value::Kind::Boolean:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case Value::Kind::Date:
        return value.toDate().toString(mask.isEmpty() ? QStringLiteral("dd-MM-yyyy")
                                                      : qtDateFormat(mask));
    case Value::Kind::Time:
        return value.toTime().toString(QStringLiteral("HH:mm:ss"));
    case Value::Kind::String:
    case Value::Kind::Error:
        return value.toString();
    }
    return {};
}

} // namespace rpt
