#include "engine/Expression.h"

#include "db/DataSet.h"

#include <QDateTime>
#include <cmath>
#include <vector>

namespace rpt {

// ---------------------------------------------------------------------------------------------
// Values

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

// ---------------------------------------------------------------------------------------------
// Environment and registered functions

void Environment::addDataSet(const QString& name, const DataSet* dataSet) {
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
    return it == constants_.end() ? nullptr : &*it;
}

namespace {
QHash<QString, RegisteredFunction>& functionRegistry() {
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
// Syntax tree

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

namespace {

using Node = Expression::Node;
using Op = Node::Op;

bool isIdentStart(QChar c) {
    return c.isLetter() || c == u'_';
}
bool isIdentChar(QChar c) {
    return c.isLetterOrNumber() || c == u'_';
}

struct ParseError {
    QString why;
};

class Parser {
public:
    Parser(const QString& text, const Environment& env) : s_(text), env_(env) {}

    std::unique_ptr<Node> parse() {
        auto node = parseOr();
        skipSpace();
        if (p_ < s_.size())
            fail(QStringLiteral("onverwacht '%1'").arg(s_.mid(p_, 10)));
        return node;
    }

private:
    [[noreturn]] void fail(const QString& why) { throw ParseError{why}; }

    void skipSpace() {
        while (p_ < s_.size() && s_[p_].isSpace())
            ++p_;
    }

    bool take(QStringView token) {
        skipSpace();
        if (s_.mid(p_, token.size()).compare(token, Qt::CaseInsensitive) != 0)
            return false;
        // Words end at a word boundary.
        if (isIdentChar(token.back()) && p_ + token.size() < s_.size() &&
            isIdentChar(s_[p_ + token.size()]))
            return false;
        p_ += token.size();
        return true;
    }

    void expect(QStringView token) {
        if (!take(token))
            fail(QStringLiteral("'%1' verwacht").arg(token));
    }

    static std::unique_ptr<Node> binary(Op op, std::unique_ptr<Node> a, std::unique_ptr<Node> b) {
        auto n = std::make_unique<Node>();
        n->op = op;
        n->args.push_back(std::move(a));
        n->args.push_back(std::move(b));
        return n;
    }

    std::unique_ptr<Node> parseOr() {
        auto left = parseAnd();
        while (take(u"OR"))
            left = binary(Op::Or, std::move(left), parseAnd());
        return left;
    }

    std::unique_ptr<Node> parseAnd() {
        auto left = parseComparison();
        while (take(u"AND"))
            left = binary(Op::And, std::move(left), parseComparison());
        return left;
    }

    std::unique_ptr<Node> parseComparison() {
        auto left = parseSum();
        static const std::pair<QStringView, Op> ops[] = {{u"<>", Op::Ne}, {u"<=", Op::Le},
                                                         {u">=", Op::Ge}, {u"=", Op::Eq},
                                                         {u"<", Op::Lt},  {u">", Op::Gt}};
        for (const auto& [token, op] : ops)
            if (take(token))
                return binary(op, std::move(left), parseSum());
        return left;
    }

    std::unique_ptr<Node> parseSum() {
        auto left = parseProduct();
        for (;;) {
            if (take(u"+"))
                left = binary(Op::Add, std::move(left), parseProduct());
            else if (take(u"-"))
                left = binary(Op::Sub, std::move(left), parseProduct());
            else
                return left;
        }
    }

    std::unique_ptr<Node> parseProduct() {
        auto left = parseUnary();
        for (;;) {
            if (take(u"*"))
                left = binary(Op::Mul, std::move(left), parseUnary());
            else if (take(u"/"))
                left = binary(Op::Div, std::move(left), parseUnary());
            else
                return left;
        }
    }

    std::unique_ptr<Node> parseUnary() {
        auto unary = [this](Op op) {
            auto n = std::make_unique<Node>();
            n->op = op;
            n->args.push_back(parseUnary());
            return n;
        };
        if (take(u"-"))
            return unary(Op::Negate);
        if (take(u"NOT"))
            return unary(Op::Not);
        return parsePrimary();
    }

    std::unique_ptr<Node> literal(const Value& v) {
        auto n = std::make_unique<Node>();
        n->literal = v;
        return n;
    }

    std::unique_ptr<Node> parsePrimary() {
        skipSpace();
        if (p_ >= s_.size())
            fail(QStringLiteral("onverwacht einde"));
        const QChar c = s_[p_];
        if (c == u'(') {
            ++p_;
            auto inner = parseOr();
            expect(u")");
            return inner;
        }
        if (c == u'\'')
            return literal(Value::string(parseString()));
        if (c.isDigit())
            return parseNumber();
        if (isIdentStart(c))
            return parseName();
        fail(QStringLiteral("onverwacht '%1'").arg(c));
    }

    QString parseString() {
        QString out;
        ++p_; // opening quote
        for (;;) {
            if (p_ >= s_.size())
                fail(QStringLiteral("tekst zonder afsluitend aanhalingsteken"));
            const QChar c = s_[p_++];
            if (c == u'\'') {
                if (p_ < s_.size() && s_[p_] == u'\'') { // '' is a quote inside the text
                    out += u'\'';
                    ++p_;
                    continue;
                }
                return out;
            }
            out += c;
        }
    }

    std::unique_ptr<Node> parseNumber() {
        const qsizetype start = p_;
        while (p_ < s_.size() && s_[p_].isDigit())
            ++p_;
        bool isFloat = false;
        if (p_ + 1 < s_.size() && s_[p_] == u'.' && s_[p_ + 1].isDigit()) {
            isFloat = true;
            ++p_;
            while (p_ < s_.size() && s_[p_].isDigit())
                ++p_;
        }
        const QString digits = s_.mid(start, p_ - start);
        bool ok = false;
        if (isFloat)
            return literal(Value::real(digits.toDouble(&ok)));
        const qint64 v = digits.toLongLong(&ok);
        if (!ok)
            fail(QStringLiteral("getal te groot"));
        return literal(Value::integer(v));
    }

    std::unique_ptr<Node> parseName() {
        const qsizetype start = p_;
        while (p_ < s_.size() && isIdentChar(s_[p_]))
            ++p_;
        const QString word = s_.mid(start, p_ - start);

        if (p_ < s_.size() && s_[p_] == u'.') {
            if (const DataSet* ds = env_.dataSet(word))
                return parseField(ds, word);
            fail(QStringLiteral("onbekende gegevensverzameling '%1'").arg(word));
        }

        const QString upper = word.toUpper();
        if (upper == u"TRUE" || upper == u"FALSE")
            return literal(Value::boolean(upper == u"TRUE"));

        skipSpace();
        const bool call = p_ < s_.size() && s_[p_] == u'(';
        std::vector<std::unique_ptr<Node>> args;
        if (call) {
            ++p_;
            skipSpace();
            if (!take(u")")) {
                do
                    args.push_back(parseOr());
                while (take(u","));
                expect(u")");
            }
        }
        return function(upper, word, std::move(args), call);
    }

    std::unique_ptr<Node> function(const QString& upper, const QString& word,
                                   std::vector<std::unique_ptr<Node>> args, bool call) {
        struct Builtin {
            const char16_t* name;
            Op op;
            int minArgs, maxArgs;
        };
        static const Builtin builtins[] = {
            {u"IF", Op::If, 3, 3},       {u"SUM", Op::Sum, 1, 1},
            {u"COUNT", Op::Count, 0, 0}, {u"FORMATNUMERIC", Op::FormatNumeric, 2, 2},
            {u"STR", Op::Str, 1, 1},     {u"UPPER", Op::Upper, 1, 1},
            {u"LOWER", Op::Lower, 1, 1}, {u"DATE", Op::Today, 0, 0},
            {u"TIME", Op::Now, 0, 0}};
        auto n = std::make_unique<Node>();
        // A report constant is used without brackets; it wins over a function of that name.
        if (!call && env_.constant(word)) {
            n->op = Op::Constant;
            n->name = upper;
            return n;
        }
        for (const Builtin& b : builtins) {
            if (upper != QStringView(b.name))
                continue;
            if (int(args.size()) < b.minArgs || int(args.size()) > b.maxArgs)
                fail(QStringLiteral("%1 verwacht %2 argument(en)").arg(word).arg(b.minArgs));
            n->op = b.op;
            n->args = std::move(args);
            return n;
        }
        if (call && registeredFunction(upper)) {
            n->op = Op::Registered;
            n->name = upper;
            n->args = std::move(args);
            return n;
        }
        fail(QStringLiteral("onbekende naam '%1'").arg(word));
    }

    // The field name may hold spaces, full stops and other signs: the longest field name of
    // the data set that the text continues with wins.
    std::unique_ptr<Node> parseField(const DataSet* ds, const QString& dataSetName) {
        ++p_; // the full stop
        const Field* best = nullptr;
        qsizetype bestLength = 0;
        for (const auto& field : ds->fields()) {
            const QString& name = field->fieldName();
            if (name.size() <= bestLength ||
                s_.mid(p_, name.size()).compare(name, Qt::CaseInsensitive) != 0)
                continue;
            const qsizetype end = p_ + name.size();
            if (end < s_.size() && isIdentChar(s_[end]) && isIdentChar(name.back()))
                continue;
            best = field.get();
            bestLength = name.size();
        }
        if (!best)
            fail(QStringLiteral("onbekend veld in %1: '%2'").arg(dataSetName, s_.mid(p_, 30)));
        p_ += bestLength;
        auto n = std::make_unique<Node>();
        n->op = Op::Field;
        n->field = best;
        return n;
    }

    const QString& s_;
    const Environment& env_;
    qsizetype p_ = 0;
};

// The data sets an aggregate's argument reads.
void collectSources(const Node& node, QSet<const DataSet*>& out) {
    if (node.op == Op::Field)
        out.insert(&node.field->dataSet());
    for (const auto& arg : node.args)
        collectSources(*arg, out);
}

void prepareAggregates(Node& node, const DataSet* countSource) {
    if (node.op == Op::Sum)
        collectSources(*node.args[0], node.sources);
    if (node.op == Op::Count && countSource)
        node.sources.insert(countSource);
    for (auto& arg : node.args)
        prepareAggregates(*arg, countSource);
}

bool anyAggregate(const Node& node) {
    if (node.op == Op::Sum || node.op == Op::Count)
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

Value arithmetic(Op op, Value a, Value b) {
    a = coerceNull(a, b);
    b = coerceNull(b, a);
    if (op == Op::Add && (a.kind() == Value::Kind::String || b.kind() == Value::Kind::String)) {
        if (a.kind() == Value::Kind::String && b.kind() == Value::Kind::String)
            return Value::string(a.toString() + b.toString());
        return Value::error(QStringLiteral("tekst en getal opgeteld"));
    }
    if (op == Op::Add && a.kind() == Value::Kind::Date && b.isNumber())
        return Value::date(a.toDate().addDays(b.toInteger()));
    if (op == Op::Sub && a.kind() == Value::Kind::Date && b.isNumber())
        return Value::date(a.toDate().addDays(-b.toInteger()));
    if (!a.isNumber() || !b.isNumber())
        return Value::error(QStringLiteral("rekenen met iets anders dan getallen"));
    const bool integral = a.kind() == Value::Kind::Integer && b.kind() == Value::Kind::Integer;
    switch (op) {
    case Op::Add:
        return integral ? Value::integer(a.toInteger() + b.toInteger())
                        : Value::real(a.toDouble() + b.toDouble());
    case Op::Sub:
        return integral ? Value::integer(a.toInteger() - b.toInteger())
                        : Value::real(a.toDouble() - b.toDouble());
    case Op::Mul:
        return integral ? Value::integer(a.toInteger() * b.toInteger())
                        : Value::real(a.toDouble() * b.toDouble());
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
        return n.op <= Op::Div ? arithmetic(n.op, a, b) : compare(n.op, a, b);
    }
    case Op::And:
    case Op::Or: {
        const Value a = arg(0);
        if (a.isError())
            return a;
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

void accumulateNode(Node& n, const Environment& env, const DataSet* ds) {
    for (auto& a : n.args)
        accumulateNode(*a, env, ds);
    if (!n.sources.contains(ds))
        return;
    if (n.op == Op::Count) {
        ++n.count;
    } else if (n.op == Op::Sum) {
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
Expression::~Expression() = default;
Expression::Expression(Expression&&) noexcept = default;
Expression& Expression::operator=(Expression&&) noexcept = default;

bool Expression::compile(const Environment& env) {
    if (compiled_)
        return root_ != nullptr;
    compiled_ = true;
    try {
        root_ = Parser(text_, env).parse();
        prepareAggregates(*root_, countSource_);
    } catch (const ParseError& e) {
        parseError_ = e.why;
        root_.reset();
    }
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
// Formatting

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
            out += QStringLiteral("{?") + text.mid(open + 1) + u'}';
            break;
        }
        const QString source = text.mid(open + 1, close - open - 1);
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
