#pragma once

// Expressions of the report forms: field references "DataSet.Field Name", strings, numbers,
// arithmetic, comparisons, AND/OR/NOT, IF, SUM, COUNT, FORMATNUMERIC, STR, UPPER, LOWER, DATE,
// TIME, report constants and functions registered for all reports. Nothing in here throws:
// an expression that does not parse or cannot be evaluated gives an error value.

#include "engine/NumberFormat.h"
#include "engine/Value.h"

#include <QHash>
#include <QList>
#include <QLocale>
#include <QString>
#include <functional>
#include <map>
#include <memory>

class DataSet;

namespace rpt {

// Deeper brackets, signs and calls, or longer operator chains, do not parse: parsing and
// evaluating recurse once per level.
inline constexpr int kMaxExpressionDepth = 256;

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

// Replaces every {expression} in the text by its printed value; a placeholder that does not
// parse or evaluate prints as "{?expression}".
QString expandPlaceholders(const QString& text, const Environment& env,
                           std::map<QString, Expression>& cache);

} // namespace rpt
