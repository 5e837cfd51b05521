#pragma once

// Expressions of the report forms: field references "DataSet.Field Name", strings, numbers,
// arithmetic, comparisons, AND/OR/NOT, IF, SUM, COUNT, FORMATNUMERIC, STR, UPPER, LOWER, DATE,
// TIME, report constants and functions registered for all reports. Nothing in here throws:
// an expression that does not parse or cannot be evaluated gives an error value.

#include <QDate>
#include <QHash>
#include <QList>
#include <QLocale>
#include <QSet>
#include <QString>
#include <QTime>
#include <QVariant>
#include <functional>
#include <map>
#include <memory>

class DataSet;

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

// What expressions see: the data sets by name, the report's constants and its locale.
class Environment {
public:
    void addDataSet(const QString& name, const DataSet* dataSet);
    const DataSet* dataSet(const QString& name) const;
    void setConstant(const QString& name, const Value& value);
    const Value* constant(const QString& name) const;
    QLocale locale{QLocale::Dutch, QLocale::Netherlands};

private:
    QHash<QString, const DataSet*> dataSets_; // upper-cased names
    QHash<QString, Value> constants_;         // upper-cased names
};

// A function registered for every report, with the category and descriptions an expression
// builder would list. It sees the environment of the report that evaluates it.
struct RegisteredFunction {
    QString name;
    QString category;
    QString description;
    QString argumentDescription;
    std::function<Value(const Environment& env, const QList<Value>& arguments)> call;
};
void registerFunction(const RegisteredFunction& function);
const RegisteredFunction* registeredFunction(const QString& name);

class Expression {
public:
    explicit Expression(QString text = {});
    ~Expression();
    Expression(Expression&&) noexcept;
    Expression& operator=(Expression&&) noexcept;

    const QString& text() const { return text_; }
    // Parses against the environment on first use (the data sets must then have their fields).
    Value evaluate(const Environment& env);
    // A record of the data set was printed: SUM and COUNT that read it take it in.
    void accumulate(const Environment& env, const DataSet* dataSet);
    void reset();
    bool hasAggregates(const Environment& env);
    // COUNT without argument counts the records of this data set.
    void setCountSource(const DataSet* dataSet) { countSource_ = dataSet; }
    // The parse error, empty when it parsed (or was not parsed yet).
    QString parseError() const { return parseError_; }

    struct Node;

private:
    bool compile(const Environment& env);

    QString text_;
    std::unique_ptr<Node> root_;
    bool compiled_ = false;
    QString parseError_;
    const DataSet* countSource_ = nullptr;
};

// Masks: "#,##0", "#,##0.00" (grouping and decimals of the locale, leading minus), dates
// "dd-mm-yyyy". Without a mask numbers print plainly and dates as dd-mm-yyyy.
QString formatNumber(double value, const QString& mask, const QLocale& locale);
QString formatValue(const Value& value, const QString& mask, const QLocale& locale);

// Replaces every {expression} in the text by its printed value; a placeholder that does not
// parse or evaluate prints as "{?expression}".
QString expandPlaceholders(const QString& text, const Environment& env,
                           std::map<QString, Expression>& cache);

} // namespace rpt
