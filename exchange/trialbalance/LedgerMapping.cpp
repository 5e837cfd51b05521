#include "trialbalance/LedgerMapping.h"

#include "CompanyYear.h"
#include "Errors.h"
#include "db/Database.h"
#include "FiscalLaw.h"
#include "figures/TwoYearFigures.h"

#include <QFile>
#include <QScopeGuard>
#include <QSet>
#include <QTextStream>
#include <algorithm>

namespace {

// The standard ledger codes the chart can hold: the line in the detailed chart (caption within
// a group) and in the small one, which has no profit-and-loss lines: there the result accounts
// go to the undistributed profit. A code without lines has no place in the chart.
struct RgsRow {
    QString code, type, group, caption, smallCaption;
};

const std::vector<RgsRow>& rgsTable() {
    static const std::vector<RgsRow> rows = [] {
        std::vector<RgsRow> read;
        QFile file(QStringLiteral(":/refdata/RGS.tsv"));
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            return read;
        QTextStream in(&file);
        in.setEncoding(QStringConverter::Utf8);
        in.readLine(); // the header
        while (!in.atEnd()) {
            const QStringList cells = in.readLine().split(u'\t');
            if (cells.size() >= 6)
                read.push_back({cells[0], cells[2], cells[3], cells[4], cells[5]});
        }
        return read;
    }();
    return rows;
}

// The Dutch habit of numbering ledger accounts by their first digit, by the side of the balance
// where a class holds both.
struct NumberHabit {
    QChar digit;
    int side; // 1 debit balance, -1 credit balance, 0 either
    const char16_t *type, *group, *caption, *smallCaption;
};

constexpr NumberHabit kHabits[] = {
    {u'0', 1, u"Balans", u"Materiële vaste activa", u"Andere vaste bedrijfsmiddelen", u"Materiële vaste activa"},
    {u'0', -1, u"Balans", u"Langlopende schulden", u"Overige schulden en overlopende passiva", u"Langlopende schulden"},
    {u'1', 1, u"Balans", u"Vorderingen", u"Overige vorderingen en overlopende activa", u"Vorderingen"},
    {u'1', -1, u"Balans", u"Kortlopende schulden", u"Overige schulden en overlopende passiva", u"Kortlopende schulden"},
    {u'3', 0, u"Balans", u"Voorraden", u"Voorraden", u"Voorraden"},
    {u'4', 0, u"Resultatenrekening", u"Bedrijfslasten", u"Overige bedrijfskosten", u"Onverdeelde winst"},
    {u'7', 0, u"Resultatenrekening", u"Bruto marge", u"Bruto marge", u"Onverdeelde winst"},
    {u'8', 0, u"Resultatenrekening", u"Bruto marge", u"Bruto marge", u"Onverdeelde winst"},
};

QString chartNumbers(const std::vector<ChartLine>& chart) {
    QStringList numbers;
    for (const ChartLine& l : chart)
        numbers << QString::number(l.number);
    return numbers.join(u',');
}

} // namespace

QString ChartLine::label() const {
    return group.isEmpty() || group == caption ? caption : caption + QStringLiteral(" (") + group + u')';
}

LedgerMapping::LedgerMapping(Database& db, int company, int year) : company_(company), year_(year) {
    // The lines the company-year has, and those its figures are generated with.
    QSet<int> numbers;
    const QVariantMap key{{QStringLiteral("Bedrijfsnummer"), company}, {QStringLiteral("Boekjaar"), year}};
    QSqlQuery have = db.exec(QStringLiteral(
        "SELECT \"Rekeningnummer\" FROM \"Balans\" WHERE \"Bedrijfsnummer\" = :Bedrijfsnummer AND "
        "\"Boekjaar\" = :Boekjaar UNION SELECT \"Rekeningnummer\" FROM \"ResRek\" WHERE "
        "\"Bedrijfsnummer\" = :Bedrijfsnummer AND \"Boekjaar\" = :Boekjaar"), key);
    while (have.next())
        numbers.insert(have.value(0).toInt());
    const QString omvang = storedOmvang(db, company, year);
    for (const auto& config : {TwoYearFigures::Config{QStringLiteral("Balans"), QStringLiteral("Balans"), true},
                               TwoYearFigures::Config{QStringLiteral("ResRek"),
                                                      QStringLiteral("Resultatenrekening"), false}}) {
        TwoYearFigures figures(db, config);
        Query& lookup = figures.RekeningLookupQR;
        lookup.setParam(QStringLiteral("Omvang"), omvang);
        lookup.setParam(QStringLiteral("Wet"), FiscalLaw::nameOf(db, company, year));
        const auto closeQuery = qScopeGuard([&lookup] { lookup.close(); });
        lookup.open();
        for (int row = 0; row < lookup.recordCount(); ++row)
            numbers.insert(lookup.valueAt(row, 0).toInt());
    }
    QSqlQuery lines = db.exec(QStringLiteral(
        "SELECT \"Rekeningnummer\", \"Omschrijving\", \"Groepsnaam\", \"Type\", \"Zijde\", "
        "\"Categorie\" FROM \"Rekening\" ORDER BY \"Volgnummer\", \"Rekeningnummer\""));
    while (lines.next()) {
        if (!numbers.contains(lines.value(0).toInt()))
            continue;
        ChartLine l{lines.value(0).toInt(), lines.value(1).toString(), lines.value(2).toString(),
                    lines.value(3).toString(), {}};
        l.side = l.isBalance() ? lines.value(4).toString() : lines.value(5).toString();
        chart_.push_back(std::move(l));
    }
    std::ranges::stable_partition(chart_, &ChartLine::isBalance);
    // The latest confirmation of an account in this chart counts.
    QSqlQuery stored = db.exec(QStringLiteral("SELECT \"Grootboekrekening\", \"Rekeningnummer\" FROM "
                                              "\"Grootboekkoppeling\" WHERE \"Bedrijfsnummer\" = "
                                              ":Bedrijfsnummer ORDER BY \"Boekjaar\""),
                               {{QStringLiteral("Bedrijfsnummer"), company}});
    while (stored.next())
        if (line(stored.value(1).toInt()))
            stored_.insert(stored.value(0).toString(), stored.value(1).toInt());
}

const ChartLine* LedgerMapping::line(int number) const {
    const auto found = std::ranges::find(chart_, number, &ChartLine::number);
    return found == chart_.end() ? nullptr : &*found;
}

int LedgerMapping::findLine(const QString& type, const QString& group, const QString& caption,
                            const QString& smallCaption) const {
    for (const ChartLine& l : chart_)
        if (l.type == type && !caption.isEmpty() && l.caption == caption && (group.isEmpty() || l.group == group))
            return l.number;
    for (const ChartLine& l : chart_)
        if (!smallCaption.isEmpty() && l.caption == smallCaption)
            return l.number;
    return 0;
}

int LedgerMapping::rgsLine(const QString& code) const {
    // The most precise code of the table that the account's code begins with.
    const RgsRow* best = nullptr;
    for (const RgsRow& row : rgsTable())
        if (code.startsWith(row.code) && (!best || row.code.size() > best->code.size()))
            best = &row;
    return best ? findLine(best->type, best->group, best->caption, best->smallCaption) : 0;
}

int LedgerMapping::numberLine(const LedgerAccount& account) const {
    if (account.id.isEmpty() || !account.id.front().isDigit())
        return 0;
    const int side = account.closing >= 0 ? 1 : -1;
    for (const NumberHabit& h : kHabits)
        if (h.digit == account.id.front() && (h.side == 0 || h.side == side))
            return findLine(QString::fromUtf16(h.type), QString::fromUtf16(h.group),
                            QString::fromUtf16(h.caption), QString::fromUtf16(h.smallCaption));
    return 0;
}

AccountMapping LedgerMapping::mappingFor(const LedgerAccount& account) const {
    if (const auto found = stored_.constFind(account.id); found != stored_.constEnd())
        return {*found, MappingSource::Stored};
    if (!account.rgsCode.isEmpty())
        if (const int l = rgsLine(account.rgsCode))
            return {l, MappingSource::Rgs};
    if (const int l = numberLine(account))
        return {l, MappingSource::Number};
    return {};
}

int LedgerMapping::resultLine() const {
    for (const QString& caption : {QStringLiteral("Onverdeelde winst"), QStringLiteral("Groepsvermogen")})
        for (const ChartLine& l : chart_)
            if (l.isBalance() && l.caption == caption)
                return l.number;
    return 0;
}

void LedgerMapping::store(Database& db, const std::vector<std::pair<const LedgerAccount*, int>>& lines) const {
    TransactionScope scope(db);
    const QString others = QStringLiteral(
        "DELETE FROM \"Grootboekkoppeling\" WHERE \"Bedrijfsnummer\" = :Bedrijfsnummer AND "
        "\"Grootboekrekening\" = :Grootboekrekening AND \"Rekeningnummer\" IN (%1)").arg(chartNumbers(chart_));
    for (const auto& [account, number] : lines) {
        if (account->id.size() > 35)
            throw KorError(QStringLiteral("Het rekeningnummer \"%1\" is langer dan 35 tekens en kan "
                                          "niet onthouden worden.").arg(account->id));
        db.exec(others, {{QStringLiteral("Bedrijfsnummer"), company_},
                         {QStringLiteral("Grootboekrekening"), account->id}});
        const QString description = account->description.left(100);
        db.exec(QStringLiteral("INSERT INTO \"Grootboekkoppeling\" (\"Bedrijfsnummer\", \"Grootboekrekening\", "
                               "\"Rekeningnummer\", \"Omschrijving\", \"Boekjaar\") VALUES (:Bedrijfsnummer, "
                               ":Grootboekrekening, :Rekeningnummer, :Omschrijving, :Boekjaar)"),
                {{QStringLiteral("Bedrijfsnummer"), company_},
                 {QStringLiteral("Grootboekrekening"), account->id},
                 {QStringLiteral("Rekeningnummer"), number},
                 {QStringLiteral("Omschrijving"), description.isEmpty() ? QVariant() : QVariant(description)},
                 {QStringLiteral("Boekjaar"), year_}});
    }
    scope.commit();
}
