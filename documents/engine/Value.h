#pragma once

// What an expression gives: null, a 64-bit integer, a float, a string, a boolean, a date, a
// time, or an error with its reason.

#include <QDate>
#include <QString>
#include <QTime>
#include <QVariant>

namespace rpt {

class Value {
public:
    enum class Kind { Null, Integer, Float, String, Boolean, Date, Time, Error };

    Value() = default;
    static Value integer(qint64 v);
    static Value real(double v);
    static Value string(const QString& v);
    static Value boolean(bool v);
    static Value date(const QDate& v);
    static Value time(const QTime& v);
    static Value error(const QString& why);
    // A field's value: invalid is null.
    static Value fromVariant(const QVariant& v);

    Kind kind() const { return kind_; }
    bool isNull() const { return kind_ == Kind::Null; }
    bool isError() const { return kind_ == Kind::Error; }
    bool isNumber() const { return kind_ == Kind::Integer || kind_ == Kind::Float; }
    qint64 toInteger() const;
    double toDouble() const;
    bool toBool() const;
    QString toString() const; // strings as they are; the error's reason for an error
    QDate toDate() const { return kind_ == Kind::Date ? date_ : QDate(); }
    QTime toTime() const { return kind_ == Kind::Time ? time_ : QTime(); }

    bool operator==(const Value& other) const;

private:
    Kind kind_ = Kind::Null;
    qint64 int_ = 0;
    double float_ = 0;
    bool bool_ = false;
    QString text_;
    QDate date_;
    QTime time_;
};

} // namespace rpt
