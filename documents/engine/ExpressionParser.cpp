/*
 * Turns the text of a report expression into a tree of nodes by recursive descent. The parse
 * methods each handle one level of binding, from OR, the loosest, through AND, comparison, sum,
 * product and sign to the single operand, and call the next tighter one for their operands. They
 * share the position p_, which moves forward past what was read. An error is thrown as ParseError
 * and stops at parseExpression, which answers with a null tree and the reason. Fields are resolved
 * to pointers during parsing; constants and registered functions are only checked and kept by
 * name.
 */
#include "engine/ExpressionTree.h"

#include "db/DataSet.h"

#include <algorithm>

namespace rpt {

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
        // Text left over is an error: 1 2 stops with "onverwacht '2'".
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

    // Consumes the token, in upper or lower case, and moves p_ past it; on failure only white
    // space has been skipped. The boundary test keeps NOTA from being read as NOT followed by A.
    // The token may not be empty.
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

    [[noreturn]] void failTooDeep() {
        fail(QStringLiteral("te diep genest (meer dan %1 niveaus)").arg(kMaxExpressionDepth));
    }

    // Brackets, signs and calls parse recursively: one level more, within the bound.
    template <class Parse> std::unique_ptr<Node> nested(Parse parse) {
        // 256 open levels are accepted, the next one fails. Brackets leave no node in the tree, so
        // the level count in operation would not catch them. A throw skips the decrement below,
        // which has no effect because the parse ends with it.
        if (nesting_ == kMaxExpressionDepth)
            failTooDeep();
        ++nesting_;
        auto node = (this->*parse)();
        --nesting_;
        return node;
    }

    // Chains like 1+1+...+1 nest in the tree without brackets; the evaluator recurses per level.
    std::unique_ptr<Node> operation(Op op, std::vector<std::unique_ptr<Node>> args) {
        auto n = std::make_unique<Node>();
        n->op = op;
        n->args = std::move(args);
        n->levels = 1;
        // 1+1+1 is (1+1)+1: each further operator puts the chain so far one level deeper, although
        // nesting_ does not move.
        for (const auto& arg : n->args)
            n->levels = std::max(n->levels, arg->levels + 1);
        if (n->levels > kMaxExpressionDepth)
            failTooDeep();
        return n;
    }

    std::unique_ptr<Node> binary(Op op, std::unique_ptr<Node> a, std::unique_ptr<Node> b) {
        std::vector<std::unique_ptr<Node>> args;
        args.push_back(std::move(a));
        args.push_back(std::move(b));
        return operation(op, std::move(args));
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
        // The two-character signs come first, otherwise <= would be taken as < and leave a stray
        // =.
        static const std::pair<QStringView, Op> ops[] = {{u"<>", Op::Ne}, {u"<=", Op::Le},
                                                         {u">=", Op::Ge}, {u"=", Op::Eq},
                                                         {u"<", Op::Lt},  {u">", Op::Gt}};
        // At most one comparison per level: in 1 < 2 < 3 the second < is left unread, and parse
        // rejects it.
        for (const auto& [token, op] : ops)
            if (take(token))
                return binary(op, std::move(left), parseSum());
        return left;
    }

    std::unique_ptr<Node> parseSum() {
        auto left = parseProduct();
        // Looping groups the operators from the left: 10-4-3 is (10-4)-3, so 3 and not 9.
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

    // A sign or NOT applies to the next operand only: -2*3 is (-2)*3, and NOT a = b means (NOT a)
    // = b, so negating a comparison takes brackets.
    std::unique_ptr<Node> parseUnary() {
        auto unary = [this](Op op) {
            std::vector<std::unique_ptr<Node>> args;
            args.push_back(nested(&Parser::parseUnary));
            return operation(op, std::move(args));
        };
        if (take(u"-"))
            return unary(Op::Negate);
        if (take(u"NOT"))
            return unary(Op::Not);
        return parsePrimary();
    }

    std::unique_ptr<Node> literal(const Value& v) {
        auto n = std::make_unique<Node>();
        // The op is not set here, so a new Node has to start out as Op::Literal.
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
            auto inner = nested(&Parser::parseOr);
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
        // A full stop belongs to the number only with a digit behind it: 12.5 is a float, while
        // 12. leaves the stop unread. The comma is no decimal sign, as it separates arguments.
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
        // A minus sign is not part of the number, so 9223372036854775808 is refused even behind
        // one.
        if (!ok)
            fail(QStringLiteral("getal te groot"));
        return literal(Value::integer(v));
    }

    std::unique_ptr<Node> parseName() {
        const qsizetype start = p_;
        while (p_ < s_.size() && isIdentChar(s_[p_]))
            ++p_;
        const QString word = s_.mid(start, p_ - start);

        // The stop must follow the word directly. It settles that the word is a data set, so an
        // unknown one fails here and is not tried as a constant or function.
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
                    args.push_back(nested(&Parser::parseOr));
                while (take(u","));
                expect(u")");
            }
        }
        return function(upper, word, std::move(args), call);
    }

    // Tries a constant, a built-in and a registered function in that order. With a constant named
    // DATE, the word DATE gives that constant and DATE() gives today. A registered function cannot
    // replace a built-in one, and it needs its brackets.
    std::unique_ptr<Node> function(const QString& upper, const QString& word,
                                   std::vector<std::unique_ptr<Node>> args, bool call) {
        struct Builtin {
            const char16_t* name;
            Op op;
            int minArgs, maxArgs;
        };
        // The evaluator reads args by position without testing, so these counts must cover each
        // argument it uses.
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
            return operation(b.op, std::move(args));
        }
        if (call && registeredFunction(upper)) {
            n = operation(Op::Registered, std::move(args));
            n->name = upper;
            return n;
        }
        fail(QStringLiteral("onbekende naam '%1'").arg(word));
    }

    // The field name may hold spaces, full stops and other signs: the longest field name of
    // the data set that the text continues with wins.
    std::unique_ptr<Node> parseField(const DataSet* ds, const QString& dataSetName) {
        ++p_; // the full stop
        // With fields Bedrag and Bedrag excl. btw, the text Bedrag excl. btw * 2 picks the longer
        // one; settling for Bedrag would leave text that does not parse.
        const Field* best = nullptr;
        qsizetype bestLength = 0;
        for (const auto& field : ds->fields()) {
            const QString& name = field->fieldName();
            // The length test also passes over empty names, so name.back() below has a character
            // to read.
            if (name.size() <= bestLength ||
                s_.mid(p_, name.size()).compare(name, Qt::CaseInsensitive) != 0)
                continue;
            const qsizetype end = p_ + name.size();
            // The match may not stop inside a word: field Jaar does not fit Jaartal. Names ending
            // in another sign, such as %, need no such border.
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
        // A plain pointer into the data set: its fields must stay in place as long as the tree is
        // used.
        n->field = best;
        return n;
    }

    const QString& s_;
    const Environment& env_;
    qsizetype p_ = 0;
    int nesting_ = 0;
};

} // namespace

std::unique_ptr<Expression::Node> parseExpression(const QString& text, const Environment& env,
                                                  QString& why) {
    try {
        return Parser(text, env).parse();
    } catch (const ParseError& e) {
        why = e.why;
        return nullptr;
    }
}

} // namespace rpt
