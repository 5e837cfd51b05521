#pragma once

// A banded report: a master data set, a page header on every page, a title band once, and per
// master record a detail band followed by plain bands and sub-details (each over its own data
// set, with header, footer and groups). Bands hold printables placed in millimetres from the
// band's top and the left margin; bands grow with their word-wrapped texts, and a page break
// never splits a line. prepare() lays everything out into prepared pages.
//
// A form is written declaratively:
//     auto& lines = report.addSubDetail(VasteActivaQR, "VasteActivaQR");
//     lines.detail().expr(0, 110, "VasteActivaQR.Rekening").bold();
//     lines.detail().expr(118, 30, "VasteActivaQR.Saldo", "#,##0").right();

#include "engine/Expression.h"
#include "engine/Pages.h"

#include <QImage>
#include <QMarginsF>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class DataSet;

namespace rpt {

class Report;

class Printable {
public:
    enum class Kind { Label, DataText, Expression, Memo, ReportTitle, Rule, Picture };
    enum class RuleStyle { Single, Double, Dotted };

    Printable(Kind kind, qreal left, qreal width) : kind_(kind), left_(left), width_(width) {}

    // Style, chained: band.label(0, 50, "Totaal").bold().size(12).
    Printable& bold(bool on = true) {
        bold_ = on;
        return *this;
    }
    Printable& italic(bool on = true) {
        italic_ = on;
        return *this;
    }
    Printable& size(qreal points) {
        size_ = points;
        return *this;
    }
    Printable& right() {
        align_ = Qt::AlignRight;
        return *this;
    }
    Printable& center() {
        align_ = Qt::AlignHCenter;
        return *this;
    }
    Printable& at(qreal topMm) {
        top_ = topMm;
        return *this;
    }
    Printable& wrap(bool on = true) {
        wrap_ = on;
        return *this;
    }
    Printable& mask(const QString& mask) {
        mask_ = mask;
        return *this;
    }
    Printable& family(const QString& family) {
        family_ = family;
        return *this;
    }
    // Expressions: the value is taken in after printing starts again from nothing.
    Printable& resetAfterPrint(bool on = true) {
        resetAfterPrint_ = on;
        return *this;
    }
    // Expressions: COUNT counts the records of this data set.
    Printable& countOver(const DataSet& dataSet);
    // Gets the formatted text before it prints and may replace it.
    Printable& onPrint(std::function<void(QString& text)> handler) {
        onPrint_ = std::move(handler);
        return *this;
    }

    Kind kind() const { return kind_; }
    bool enabled = true;
    // Labels: the text; memos: the lines (placeholders in braces are filled at print time).
    void setText(const QString& text) { text_ = text; }
    const QString& text() const { return text_; }
    void setLines(const QStringList& lines) { lines_ = lines; }
    const QStringList& lines() const { return lines_; }
    void setExpression(const QString& text);
    Expression& expression() { return expression_; }
    qreal left() const { return left_; }
    qreal top() const { return top_; }

private:
    friend class Report;
    friend class Band;
    Kind kind_;
    qreal left_, width_, top_ = 0;
    QString family_ = QStringLiteral("Arial");
    qreal size_ = 10;
    bool bold_ = false, italic_ = false, wrap_ = false, resetAfterPrint_ = false;
    Qt::Alignment align_ = Qt::AlignLeft;
    QString text_, mask_;
    QStringList lines_;
    const DataSet* dataSet_ = nullptr;
    QString fieldName_;
    Expression expression_;
    RuleStyle rule_ = RuleStyle::Single;
    QImage image_;
    qreal height_ = 0;
    std::function<void(QString&)> onPrint_;
    std::map<QString, Expression> placeholders_;
};

class Band {
public:
    Band() = default;
    Band(const Band&) = delete;
    Band& operator=(const Band&) = delete;

    bool enabled = true;
    bool forceNewPage = false;
    // The band sits at the foot of the page; what follows starts on the next page.
    bool alignToBottom = false;
    qreal minHeight = 0; // millimetres; the band grows beyond it with its contents
    // Runs before the band prints; returning false suppresses the band (and its child).
    std::function<bool()> beforePrint;
    std::function<void()> afterPrint;

    Printable& label(qreal left, qreal width, const QString& text);
    Printable& field(qreal left, qreal width, const DataSet& dataSet, const QString& fieldName);
    Printable& expr(qreal left, qreal width, const QString& expression);
    Printable& memo(qreal left, qreal width, const QStringList& lines);
    Printable& reportTitle(qreal left, qreal width);
    Printable& rule(qreal left, qreal width, Printable::RuleStyle style, qreal topMm);
    // A picture scaled into width x height millimetres.
    Printable& picture(qreal left, qreal width, qreal height, const QImage& image);
    // Prints right after this band (created on first use).
    Band& child();
    bool hasChild() const { return child_ != nullptr; }

    Band& height(qreal mm) {
        minHeight = mm;
        return *this;
    }

private:
    friend class Report;
    Printable& add(std::unique_ptr<Printable> p);
    std::vector<std::unique_ptr<Printable>> printables_;
    std::unique_ptr<Band> child_;
};

// A break in a sub-detail: the header prints before the first record of each value of the
// expression, the footer after its last.
struct Group {
    explicit Group(const QString& expression) : expression(expression) {}
    Expression expression;
    Band header, footer;
};

class SubDetail {
public:
    explicit SubDetail(DataSet& dataSet) : dataSet_(dataSet) {}
    bool enabled = true;
    // Prints the header, one detail and the footer even when the data set is empty.
    bool printIfEmpty = false;
    Band& header() { return header_; }
    Band& detail() { return detail_; }
    Band& footer() { return footer_; }
    Group& group(const QString& expression);
    DataSet& dataSet() const { return dataSet_; }

private:
    friend class Report;
    DataSet& dataSet_;
    Band header_, detail_, footer_;
    std::vector<std::unique_ptr<Group>> groups_;
};

class Report {
public:
    Report();
    virtual ~Report();
    Report(const Report&) = delete;
    Report& operator=(const Report&) = delete;

    // The master data set; one detail per record. Its name is how expressions reach it.
    void setMaster(DataSet& dataSet, const QString& name);
    DataSet* master() const { return master_; }
    // Makes a data set reachable from expressions under its name.
    void addDataSet(const QString& name, const DataSet& dataSet);
    void setConstant(const QString& name, const Value& value);
    Environment& environment() { return env_; }

    QString title;
    QMarginsF marginsMm{10, 10, 10, 20};
    bool printIfEmpty = false;
    // Text wider than the page between the margins (millimetres).
    qreal contentWidthMm() const;

    Band& pageHeader() { return pageHeader_; }
    Band& titleBand() { return title_; }
    Band& detail() { return detail_; }
    // Bands and sub-details follow the detail band, in the order they are added.
    Band& addBand();
    SubDetail& addSubDetail(DataSet& dataSet, const QString& name);

    // Lays out every page. Data sets must be open.
    PreparedPages prepare();
    // Called from a band's beforePrint: the next band starts on a new page.
    void newPage() { newPageRequested_ = true; }
    int pageNumber() const { return int(pages_.pages.size()); }

private:
    struct Item;
    struct Laid;
    struct Section {
        std::unique_ptr<Band> band;
        std::unique_ptr<SubDetail> subDetail;
    };

    void printBand(Band& band, const DataSet* record);
    void printSubDetail(SubDetail& sub);
    Laid layOut(Band& band);
    void layOutText(Printable& p, const QString& text, Laid& out);
    void place(const Laid& laid, bool alignToBottom);
    void output(const Laid& laid, qreal from, qreal to, qreal y);
    void startPage();
    void accumulate(const DataSet* dataSet);
    void collectExpressions(Band& band);
    QString textOf(Printable& p);

    DataSet* master_ = nullptr;
    Environment env_;
    Band pageHeader_, title_, detail_;
    std::vector<Section> sections_;
    std::vector<Printable*> expressions_; // all expression printables, for aggregates

    // Layout state of one prepare().
    PreparedPages pages_;
    qreal y_ = 0;
    bool pageHasBody_ = false;
    bool newPageRequested_ = false;
};

} // namespace rpt
