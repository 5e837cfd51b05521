#pragma once

// The syntax tree of an expression, built by the parser and walked by the evaluator; private to
// the engine.

#include "engine/Expression.h"

#include <QSet>
#include <memory>
#include <vector>

class Field;

namespace rpt {

struct Expression::Node {
    enum class Op {
        Literal,
        Field,
        Constant,
        Negate,
        Not,
        Add,
        Sub,
        Mul,
        Div,
        Eq,
        Ne,
        Lt,
        Le,
        Gt,
        Ge,
        And,
        Or,
        If,
        Sum,
        Count,
        FormatNumeric,
        Str,
        Upper,
        Lower,
        Today,
        Now,
        Registered
    };
    Op op = Op::Literal;
    Value literal;
    const Field* field = nullptr;
    QString name; // constant or registered function
    std::vector<std::unique_ptr<Node>> args;
    // Aggregates: the data sets their argument reads, and what was taken in so far.
    QSet<const DataSet*> sources;
    Value total = Value::integer(0);
    qint64 count = 0;
};

// Parses the text against the environment's data sets, constants and functions; when it does
// not parse, returns nothing and says why.
std::unique_ptr<Expression::Node> parseExpression(const QString& text, const Environment& env,
                                                  QString& why);

} // namespace rpt
