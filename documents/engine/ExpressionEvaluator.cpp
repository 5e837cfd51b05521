/*
 * Evaluates parsed report expressions and keeps the running totals of their aggregates. An
 * Expression parses its text on first use, after which evaluate walks the tree recursively and
 * returns a Value; failures travel upwards as error values. SUM and COUNT compute nothing during
 * evaluation: accumulate feeds them record by record, evaluate reads the state so far, and reset
 * sets it back to zero. Names of data sets, constants and functions are looked up in upper case.
 * expandPlaceholders uses the same path for texts with {expression} parts.
 */
#include "engine/ExpressionTree.h"

#include "db/DataSet.h"
#include "engine/NumberFormat.h"

#include <QtNumeric>

namespace rpt {

// ---------------------------------------------------------------------------------------------
// Environment and registered functions

void Environment::addDataSet(const QString& name, const DataSet* dataSet) {
    // Only the pointer is kept, so the data set must live as long as the environment is used. A
    // second data set under the same name, in whatever case, replaces the first.
    dataSets_.insert(name.toUpper(), dataSet);
}
const DataSet* Environment::dataSet(const QString& name) const {
    return dataSets_.value(name.toUpper());
}
void Environment::setConstant(const QString& name, const Value& value) {
    constants_.insert(name.toUpper(), value);
}
const Value* Environment::constant(const QString& name) const {
    auto it = constants_.find(name.toUpper());
    // Points into the hash: use it before the next setConstant, which can move the entries.
    return it == constants_.end() ? nullptr : &*it;
}

namespace {
QHash<QString, RegisteredFunction>& functionRegistry() {
    // A local static is built on first use, so functions can be registered from the initialisers
    // of other globals, whatever their order.
    static QHash<QString, RegisteredFunction> functions;
    return functions;
}
} // namespace

void registerFunction(const RegisteredFunction& function) {
    functionRegistry().insert(function.name.toUpper(), function);
}
const RegisteredFunction* registeredFunction(const QString& name) {
    auto& functions = functionRegistry();
    auto it = functions.find(name.toUpper());
    return it == functions.end() ? nullptr : &*it;
}

// ---------------------------------------------------------------------------------------------
// Evaluation

namespace {

using Node = Expression::Node;
using Op = Node::Op;

// The data sets an aggregate's argument reads.
void collectSources(const Node& node, QSet<const DataSet*>& out) {
    // Every data set read counts: SUM(A.x * B.y) takes in the current product for a record of A
    // and again for one of B, while SUM(1) reads no field and never grows.
    if (node.op == Op::Field)
        out.insert(&node.field->dataSet());
    for (const auto& arg : node.args)
        collectSources(*arg, out);
}

// Runs once, right after parsing, and fixes which data sets make an aggregate move. A COUNT
// without a count source gets none and is never counted up.
void prepareAggregates(Node& node, const DataSet* countSource) {
    if (node.op == Op::Sum)
        collectSources(*node.args[0], node.sources);
    if (node.op == Op::Count && countSource)
        node.sources.insert(countSource);
    for (auto& arg : node.args)
        prepareAggregates(*arg, countSource);
}

bool anyAggregate(const Node& node) {
    if (categoryOf(node.op) == OpCategory::Aggregate)
        return true;
    for (const auto& arg : node.args)
        if (anyAggregate(*arg))
            return true;
    return false;
}

// Null takes part in arithmetic and comparisons as the empty value of the other side.
Value coerceNull(const Value& v, const Value& other) {
    if (!v.isNull())
        return v;
    // With both sides null the first becomes 0 and the second then follows it, so null + null is
    // 0, and null + 'x' is 'x'. Beside a date null also becomes 0, so date + null keeps the date.
    switch (other.kind()) {
    case Value::Kind::String:
        return Value::string({});
    case Value::Kind::Boolean:
        return Value::boolean(false);
    case Value::Kind::Float:
        return Value::real(0);
    default:
        return Value::integer(0);
    }
}

Value outOfRange() {
    return Value::error(QStringLiteral("uitkomst te groot"));
}

// Whole numbers stay whole; a result beyond 64 bits is an error, not a wrapped number.
Value integerArithmetic(Op op, qint64 x, qint64 y) {
    qint64 r = 0;
    // Whatever is not Add or Sub multiplies here, so the caller has to keep Div out.
    const bool overflow = op == Op::Add   ? qAddOverflow(x, y, &r)
                          : op == Op::Sub ? qSubOverflow(x, y, &r)
                                          : qMulOverflow(x, y, &r);
    return overflow ? outOfRange() : Value::integer(r);
}

Value arithmetic(Op op, Value a, Value b) {
    a = coerceNull(a, b);
    b = coerceNull(b, a);
    // Only text with text joins: 'a' + 1 is an error, and STR(1) is needed to make it 'a1'.
    if (op == Op::Add && (a.kind() == Value::Kind::String || b.kind() == Value::Kind::String)) {
        if (a.kind() == Value::Kind::String && b.kind() == Value::Kind::String)
            return Value::string(a.toString() + b.toString());
        return Value::error(QStringLiteral("tekst en getal opgeteld"));
    }
    // A date moves by whole days and must stand on the left: date + 30 works, 30 + date falls
    // through to the number check and fails.
    if ((op == Op::Add || op == Op::Sub) && a.kind() == Value::Kind::Date && b.isNumber()) {
        qint64 days = b.toInteger();
        if (op == Op::Sub && qSubOverflow(qint64(0), days, &days))
            return outOfRange();
        return Value::date(a.toDate().addDays(days));
    }
    if (!a.isNumber() || !b.isNumber())
        return Value::error(QStringLiteral("rekenen met iets anders dan getallen"));
    const bool integral = a.kind() == Value::Kind::Integer && b.kind() == Value::Kind::Integer;
    // Division skips this path: 7 / 2 is 3.5, also for two whole numbers.
    if (integral && op != Op::Div)
        return integerArithmetic(op, a.toInteger(), b.toInteger());
    switch (op) {
    case Op::Add:
        return Value::real(a.toDouble() + b.toDouble());
    case Op::Sub:
        return Value::real(a.toDouble() - b.toDouble());
    case Op::Mul:
        return Value::real(a.toDouble() * b.toDouble());
    default:
        if (b.toDouble() == 0)
            return Value::error(QStringLiteral("deling door nul"));
        return Value::real(a.toDouble() / b.toDouble());
    }
}

Value compare(Op op, Value a, Value b) {
    a = coerceNull(a, b);
    b = coerceNull(b, a);
    int order = 0;
    if (a.isNumber() && b.isNumber()) {
        const double x = a.toDouble(), y = b.toDouble();
        order = x < y ? -1 : x > y ? 1 : 0;
    } else if (a.kind() == Value::Kind::Boolean || b.kind() == Value::Kind::Boolean) {
        order = int(a.toBool()) - int(b.toBool());
    } else if (a.kind() == Value::Kind::Date && b.kind() == Value::Kind::Date) {
        order = a.toDate() < b.toDate() ? -1 : a.toDate() > b.toDate() ? 1 : 0;
    } else if (a.kind() == Value::Kind::String && b.kind() == Value::Kind::String) {
        // Case matters here, unlike in names: 'a' = 'A' is false.
        order = QString::compare(a.toString(), b.toString());
        order = order < 0 ? -1 : order > 0 ? 1 : 0;
    } else {
        return Value::error(QStringLiteral("ongelijksoortige waarden vergeleken"));
    }
    switch (op) {
    case Op::Eq:
        return Value::boolean(order == 0);
    case Op::Ne:
        return Value::boolean(order != 0);
    case Op::Lt:
        return Value::boolean(order < 0);
    case Op::Le:
        return Value::boolean(order <= 0);
    case Op::Gt:
        return Value::boolean(order > 0);
    default:
        return Value::boolean(order >= 0);
    }
}

// An error in an operand is returned at once, so the whole expression shows the first one met. The
// parser has checked the argument counts of the built-in operations, which is why args is indexed
// without a test.
Value evaluateNode(const Node& n, const Environment& env) {
    auto arg = [&](int i) { return evaluateNode(*n.args[i], env); };
    switch (n.op) {
    case Op::Literal:
        return n.literal;
    case Op::Field: {
        const DataSet& ds = n.field->dataSet();
        if (!ds.active() || ds.isEmpty())
            return {};
        return Value::fromVariant(n.field->value());
    }
    case Op::Constant: {
        const Value* v = env.constant(n.name);
        return v ? *v : Value::error(QStringLiteral("onbekende constante"));
    }
    case Op::Negate: {
        const Value v = arg(0);
        if (v.isError())
            return v;
        return arithmetic(Op::Sub, Value::integer(0), v);
    }
    case Op::Not: {
        const Value v = arg(0);
        return v.isError() ? v : Value::boolean(!v.toBool());
    }
    case Op::Add:
    case Op::Sub:
    case Op::Mul:
    case Op::Div:
    case Op::Eq:
    case Op::Ne:
    case Op::Lt:
    case Op::Le:
    case Op::Gt:
    case Op::Ge: {
        const Value a = arg(0);
        if (a.isError())
            return a;
        const Value b = arg(1);
        if (b.isError())
            return b;
        return categoryOf(n.op) == OpCategory::Arithmetic ? arithmetic(n.op, a, b)
                                                          : compare(n.op, a, b);
    }
    case Op::And:
    case Op::Or: {
        const Value a = arg(0);
        if (a.isError())
            return a;
        // The left side can settle the result, and the right side is then not evaluated: FALSE AND
        // 1/0 is false, but 1/0 AND FALSE is an error.
        if (n.op == Op::And && !a.toBool())
            return Value::boolean(false);
        if (n.op == Op::Or && a.toBool())
            return Value::boolean(true);
        const Value b = arg(1);
        return b.isError() ? b : Value::boolean(b.toBool());
    }
    case Op::If: {
        const Value c = arg(0);
        if (c.isError())
            return c;
        // Only the chosen branch is evaluated, so IF(A.n = 0, 0, 10 / A.n) does not divide by
        // zero. Totals inside the other branch still grow, because accumulateNode visits all
        // arguments.
        return c.toBool() ? arg(1) : arg(2);
    }
    case Op::Sum:
        return n.total;
    case Op::Count:
        return Value::integer(n.count);
    case Op::FormatNumeric: {
        const Value mask = arg(0), v = arg(1);
        if (mask.isError())
            return mask;
        if (v.isError())
            return v;
        if (!v.isNumber() && !v.isNull())
            return Value::error(QStringLiteral("FORMATNUMERIC verwacht een getal"));
        return Value::string(formatNumber(v.toDouble(), mask.toString(), env.locale));
    }
    case Op::Str: {
        const Value v = arg(0);
        if (v.isError() || v.kind() == Value::Kind::String)
            return v;
        return Value::string(formatValue(v, {}, env.locale));
    }
    case Op::Upper:
    case Op::Lower: {
        const Value v = arg(0);
        if (v.isError())
            return v;
        const QString text =
            v.kind() == Value::Kind::String ? v.toString() : formatValue(v, {}, env.locale);
        return Value::string(n.op == Op::Upper ? text.toUpper() : text.toLower());
    }
    case Op::Today:
        return Value::date(QDate::currentDate());
    case Op::Now:
        return Value::time(QTime::currentTime());
    case Op::Registered: {
        const RegisteredFunction* f = registeredFunction(n.name);
        if (!f)
            return Value::error(QStringLiteral("onbekende functie"));
        QList<Value> values;
        // Arguments go left to right, and the first error ends the call before the function runs.
        // Their number is not checked for registered functions, so a function must look at the
        // list size itself.
        for (int i = 0; i < int(n.args.size()); ++i) {
            values << arg(i);
            if (values.back().isError())
                return values.back();
        }
        return f->call(env, values);
    }
    }
    return Value::error(QStringLiteral("onbekende bewerking"));
}

// Arguments come first, so an aggregate nested in another has already taken in this record when
// the outer one evaluates it. Fields are read as they stand now, so the printed record must still
// be current.
void accumulateNode(Node& n, const Environment& env, const DataSet* ds) {
    for (auto& a : n.args)
        accumulateNode(*a, env, ds);
    if (!n.sources.contains(ds))
        return;
    if (n.op == Op::Count) {
        ++n.count;
    } else if (n.op == Op::Sum) {
        // For amounts 10, null and 5 the total goes 0, 10, 10, 15. An error replaces the total,
        // and later amounts no longer add to it until reset.
        const Value v = evaluateNode(*n.args[0], env);
        if (v.isError())
            n.total = v;
        else if (!n.total.isError() && !v.isNull())
            n.total = arithmetic(Op::Add, n.total, v);
    }
}

void resetNode(Node& n) {
    n.total = Value::integer(0);
    n.count = 0;
    for (auto& a : n.args)
        resetNode(*a);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Expression

Expression::Expression(QString text) : text_(std::move(text)) {}
// The destructor and moves are defined here because unique_ptr needs the complete Node to delete
// it, and the class header only declares that type.
Expression::~Expression() = default;
Expression::Expression(Expression&&) noexcept = default;
Expression& Expression::operator=(Expression&&) noexcept = default;

// The flag is set before parsing, so a text that fails is tried just once and keeps its error.
// Field pointers and the count source are fixed here: call setCountSource before the first
// evaluate, accumulate or hasAggregates, and keep using an environment with the same data sets.
bool Expression::compile(const Environment& env) {
    if (compiled_)
        return root_ != nullptr;
    compiled_ = true;
    root_ = parseExpression(text_, env, parseError_);
    if (root_)
        prepareAggregates(*root_, countSource_);
    return root_ != nullptr;
}

Value Expression::evaluate(const Environment& env) {
    if (!compile(env))
        return Value::error(parseError_);
    return evaluateNode(*root_, env);
}

void Expression::accumulate(const Environment& env, const DataSet* dataSet) {
    if (compile(env))
        accumulateNode(*root_, env, dataSet);
}

void Expression::reset() {
    if (root_)
        resetNode(*root_);
}

bool Expression::hasAggregates(const Environment& env) {
    return compile(env) && anyAggregate(*root_);
}

// ---------------------------------------------------------------------------------------------
// Placeholders

QString expandPlaceholders(const QString& text, const Environment& env,
                           std::map<QString, Expression>& cache) {
    QString out;
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype open = text.indexOf(u'{', i);
        if (open < 0) {
            out += QStringView(text).mid(i);
            break;
        }
        out += QStringView(text).mid(i, open - i);
        // The closing brace, skipping braces inside quoted text.
        qsizetype close = -1;
        // A doubled quote flips the flag twice and changes nothing, so {'it''s }'} ends at the
        // second brace.
        bool quoted = false;
        for (qsizetype j = open + 1; j < text.size(); ++j) {
            if (text[j] == u'\'')
                quoted = !quoted;
            else if (text[j] == u'}' && !quoted) {
                close = j;
                break;
            }
        }
        if (close < 0) {
            // An unclosed brace takes the rest of the text: "Saldo {A.x" gives "Saldo {?A.x}".
            out += QStringLiteral("{?") + text.mid(open + 1) + u'}';
            break;
        }
        const QString source = text.mid(open + 1, close - open - 1);
        // The cache is keyed by the exact source text, so repeated placeholders share one parsed
        // tree along with its totals. That tree points to fields of the environment it was first
        // parsed with, so a cache belongs to one environment.
        auto it = cache.find(source);
        if (it == cache.end())
            it = cache.emplace(source, Expression(source)).first;
        const Value v = it->second.evaluate(env);
        out += v.isError() ? QStringLiteral("{?") + source + u'}' : formatValue(v, {}, env.locale);
        i = close + 1;
    }
    return out;
}

} // namespace rpt
