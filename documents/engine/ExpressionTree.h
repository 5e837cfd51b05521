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
    int levels = 0; // operators on the longest path down, this one included
    // Aggregates: the data sets their argument reads, and what was taken in so far.
    QSet<const DataSet*> sources;
    Value total = Value::integer(0);
    qint64 count = 0;
};

// What kind of operation an operator is, stated for each operator so that nothing depends on
// the order in which Op lists them; the compiler warns about an operator left out here.
enum class OpCategory {
    Operand,
    Unary,
    Arithmetic,
    Comparison,
    Logical,
    Conditional,
    Aggregate,
    Function
};

inline OpCategory categoryOf(Expression::Node::Op op) {
    using Op = Expression::Node::Op;
    switch (op) {
    case Op::Literal:
    case Op::Field:
    case Op::Constant:
        return OpCategory::Operand;
    case Op::Negate:
    case Op::Not:
        return OpCategory::Unary;
    case Op::Add:
    case Op::Sub:
    case Op::Mul:
    case Op::Div:
        return OpCategory::Arithmetic;
    case Op::Eq:
    case Op::Ne:
    case Op::Lt:
    case Op::Le:
    case Op::Gt:
    case Op::Ge:
        return OpCategory::Comparison;
    case Op::And:
    case Op::Or:
        return OpCategory::Logical;
    case Op::If:
        return OpCategory::Conditional;
    case Op::Sum:
    case Op::Count:
        return OpCategory::Aggregate;
    case Op::FormatNumeric:
    case Op::Str:
    case Op::Upper:
    case Op::Lower:
    case Op::Today:
    case Op::Now:
    case Op::Registered:
        return OpCategory::Function;
    }
    Q_UNREACHABLE();
}

// Parses the text against the environment's data sets, constants and functions; when it does
// not parse, returns nothing and says why.
std::unique_ptr<Expression::Node> parseExpression(const QString& text, const Environment& env,
                                                  QString& why);

} // namespace rpt
