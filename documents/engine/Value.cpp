#include "engine/Value.h"

#include <QDateTime>
#include <cmath>

namespace rpt {

Value Value::integer(qint64 v) {
    Value r;
    r.kind_ = Kind::Integer;
    r.int_ = v;
    return r;
}
Value Value::real(double v) {
    Value r;
    r.kind_ = Kind::Float;
    r.float_ = v;
    return r;
}
Value Value::string(const QString& v) {
    Value r;
    r.kind_ = Kind::String;
    r.text_ = v;
    return r;
}
Value Value::boolean(bool v) {
    Value r;
    r.kind_ = Kind::Boolean;
    r.bool_ = v;
    return r;
}
Value Value::date(const QDate& v) {
    if (!v.isValid())
        return {};
    Value r;
    r.kind_ = Kind::Date;
    r.date_ = v;
    return r;
}
Value Value::time(const QTime& v) {
    Value r;
    r.kind_ = Kind::Time;
    r.time_ = v;
    return r;
}
Value Value::error(const QString& why) {
    Value r;
    r.kind_ = Kind::Error;
    r.text_ = why;
    return r;
}

Value Value::fromVariant(const QVariant& v) {
    if (!v.isValid() || v.isNull())
        return {};
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::Short:
        return integer(v.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return real(v.toDouble());
    case QMetaType::Bool:
        return boolean(v.toBool());
    case QMetaType::QDate:
        return date(v.toDate());
    case QMetaType::QDateTime:
        return date(v.toDateTime().date());
    case QMetaType::QTime:
        return time(v.toTime());
    default:
        return string(v.toString());
    }
}

qint64 Value::toInteger() const {
    switch (kind_) {
    case Kind::Integer:
        return int_;
    case Kind::Float:
        return qint64(std::llround(float_));
    case Kind::Boolean:
        return bool_ ? 1 : 0;
    default:
        return 0;
    }
}

double Value::toDouble() const {
    return kind_ == Kind::Float ? float_ : double(toInteger());
}

bool Value::toBool() const {
    switch (kind_) {
    case Kind::Boolean:
        return bool_;
    case Kind::Integer:
        return int_ != 0;
    case Kind::Float:
        return float_ != 0;
    case Kind::String:
        return text_.compare(u"TRUE", Qt::CaseInsensitive) == 0;
    default:
        return false;
    }
}

QString Value::toString() const {
    return kind_ == Kind::String || kind_ == Kind::Error ? text_ : QString();
}

bool Value::operator==(const Value& o) const {
    if (kind_ != o.kind_)
        return false;
    switch (kind_) {
    case Kind::Null:
        return true;
    case Kind::Integer:
        return int_ == o.int_;
    case Kind::Float:
        return float_ == o.float_;
    case Kind::Boolean:
        return bool_ == o.bool_;
    case Kind::Date:
        return date_ == o.date_;
    case Kind::Time:
        return time_ == o.time_;
    default:
        return text_ == o.text_;
    }
}

} // namespace rpt
