// Load test: concurrent clients, each on a connection of its own, open company-years and write
// figures back, some of their own and some of company-years they all share. Afterwards every
// committed figure must be in the database and every write another client overtook must have
// been reported; the latency of a write-back is reported as p50/p99.
//
//   load_figures [--clients N] [--seconds S] [--data DIR | --pg CONNINFO]
//
// Loopback only: an SQLite file in a folder (a temporary one unless --data names one), or a
// PostgreSQL server: CONNINFO names its maintenance database, beside which the office is copied
// into a database "kormelan_load" of its own (reused while it holds that office).

#include "Errors.h"
#include "OfficeGenerator.h"
#include "db/Concurrency.h"
#include "db/Database.h"
#include "figures/TwoYearFigures.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <map>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

namespace {

constexpr int kYear = 2015;
constexpr int kSharedCompanies = 3;

struct Options {
    int clients = 20;
    int seconds = 60;
    QString folder;
    QString pgConnInfo;
};

// One stored figure: a line of a company-year.
struct LineKey {
    int company, year, line;
    auto operator<=>(const LineKey&) const = default;
};

// A write-back that committed: what the line held before and what it holds after.
struct Committed {
    QVariant before, after;
};

struct Results {
    std::mutex lock;
    std::map<LineKey, std::vector<Committed>> committed;
    std::vector<qint64> latenciesUs;
    int writes = 0, conflicts = 0, busy = 0, failures = 0;
    QStringList failureTexts;
};

bool parse(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        const bool hasValue = i + 1 < argc;
        if (arg == u"--clients" && hasValue)
            options.clients = std::max(1, QString::fromLocal8Bit(argv[++i]).toInt());
        else if (arg == u"--seconds" && hasValue)
            options.seconds = std::max(1, QString::fromLocal8Bit(argv[++i]).toInt());
        else if (arg == u"--data" && hasValue)
            options.folder = QString::fromLocal8Bit(argv[++i]);
        else if (arg == u"--pg" && hasValue)
            options.pgConnInfo = QString::fromLocal8Bit(argv[++i]);
        else
            return false;
    }
    return true;
}

// The office the clients work on: the SQLite file of the folder, or the load test's own server
// database (set by buildOffice).
std::unique_ptr<Database> connect(const Options& options) {
    return Database::connectTo(options.pgConnInfo.isEmpty()
                                   ? DatabaseTarget::folder(options.folder)
                                   : DatabaseTarget::server(options.pgConnInfo));
}

// The generated office of one company per client and the shared ones, years 2014 and 2015
// with their figures; the company-years of 2015 in company order (the shared ones last). On a
// server the office is generated in the folder and copied into a fresh database there.
std::vector<int> buildOffice(Options& options) {
    const KormelanBench::OfficeShape shape{
        .companies = options.clients + kSharedCompanies, .firstYear = kYear - 1, .lastYear = kYear};
    const QString path = QDir(options.folder).filePath(QStringLiteral("Kormelan.db"));
    if (!QFileInfo::exists(path))
        KormelanBench::generateOffice(path, shape);
    if (!options.pgConnInfo.isEmpty())
        options.pgConnInfo = KormelanBench::ensureServerOffice(
            options.pgConnInfo, path, QStringLiteral("kormelan_load"), shape);
    auto db = connect(options);
    std::vector<int> companies;
    for (const KormelanBench::OfficeYear& cy : KormelanBench::companyYears(*db, {}, kYear, kYear))
        companies.push_back(cy.company);
    if (int(companies.size()) < shape.companies)
        throw KorError(QStringLiteral("Het kantoor in %1 heeft te weinig bedrijven.").arg(path));
    return companies;
}

// One client until the deadline: open a company-year (its own or a shared one), change both
// years of a line and write it back; a write overtaken by another client is reloaded and
// entered again on what is stored now.
void runClient(const Options& options, const std::vector<int>& companies, int client,
               qint64 deadlineMs, const QElapsedTimer& clock, Results& results) {
    std::unique_ptr<Database> db;
    try {
        db = connect(options);
    } catch (const KorError& e) {
        const std::lock_guard guard(results.lock);
        ++results.failures;
        results.failureTexts << e.message();
        return;
    }
    TwoYearFigures figures(*db, {QStringLiteral("Balans"), QStringLiteral("Balans"), true});
    std::mt19937 random(unsigned(client) * 7919u + 17u);
    int sequence = 0;
    while (clock.elapsed() < deadlineMs) {
        const bool shared = random() % 2 == 0;
        const int company =
            shared ? options.clients + 1 + int(random() % kSharedCompanies) : client + 1;
        int writes = 0, conflicts = 0, busy = 0;
        std::vector<std::pair<LineKey, Committed>> done;
        std::vector<qint64> latencies;
        QString failure;
        try {
            figures.open(company, kYear);
            Query& view = figures.ViewQR;
            for (int edit = 0; edit < 3 && clock.elapsed() < deadlineMs; ++edit) {
                view.moveTo(int(random() % unsigned(view.recordCount())));
                for (int attempt = 0; attempt < 5; ++attempt) {
                    const int line = view.fieldByName(QStringLiteral("Rekeningnummer")).asInteger();
                    const QVariant before = view.fieldByName(QStringLiteral("Saldo")).value();
                    const QVariant beforePrior =
                        view.fieldByName(QStringLiteral("Saldo_1")).value();
                    // Unique amounts: each committed write can be told apart afterwards.
                    const int amount = (client + 1) * 1'000'000 + ++sequence;
                    view.edit();
                    view.fieldByName(QStringLiteral("Saldo")).setValue(amount);
                    view.fieldByName(QStringLiteral("Saldo_1")).setValue(-amount);
                    view.post();
                    QElapsedTimer took;
                    took.start();
                    try {
                        figures.applyPending();
                    } catch (const ChangedMeanwhile&) {
                        ++conflicts;
                        view.reload();
                        continue;
                    } catch (const WriteConflict&) {
                        ++busy;
                        view.reload();
                        continue;
                    }
                    latencies.push_back(took.nsecsElapsed() / 1000);
                    ++writes;
                    done.push_back({{company, kYear, line}, {before, amount}});
                    done.push_back({{company, kYear - 1, line}, {beforePrior, -amount}});
                    break;
                }
            }
            figures.close();
        } catch (const KorError& e) {
            failure = e.message();
            figures.close();
        }
        const std::lock_guard guard(results.lock);
        results.writes += writes;
        results.conflicts += conflicts;
        results.busy += busy;
        for (auto& [key, write] : done)
            results.committed[key].push_back(write);
        results.latenciesUs.insert(results.latenciesUs.end(), latencies.begin(), latencies.end());
        if (!failure.isEmpty()) {
            ++results.failures;
            results.failureTexts << failure;
        }
    }
}

// Every committed write started from what the write before it left (none was overtaken
// unreported), and the last one is what the database holds (none was lost). The chain of a
// line is found by following before -> after from the value the line held at the start.
int verify(Database& db, const std::map<LineKey, QVariant>& initial, Results& results) {
    int problems = 0;
    for (auto& [key, writes] : results.committed) {
        QVariant value = initial.at(key);
        std::vector<Committed> left = writes;
        while (!left.empty()) {
            auto next = std::find_if(left.begin(), left.end(),
                                     [&](const Committed& c) { return c.before == value; });
            if (next == left.end())
                break;
            value = next->after;
            left.erase(next);
        }
        const QVariant stored = db.scalar(
            QStringLiteral("SELECT \"Saldo\" FROM \"Balans\" WHERE \"Bedrijfsnummer\" = :n AND "
                           "\"Boekjaar\" = :y AND \"Rekeningnummer\" = :r"),
            {{QStringLiteral("n"), key.company},
             {QStringLiteral("y"), key.year},
             {QStringLiteral("r"), key.line}});
        if (!left.empty() || stored.toInt() != value.toInt()) {
            ++problems;
            std::fprintf(stderr,
                         "Regel %d van bedrijf %d, boekjaar %d: %zu opgeslagen wijziging(en) "
                         "passen niet in de volgorde; database %s, verwacht %s\n",
                         key.line, key.company, key.year, left.size(),
                         qPrintable(stored.toString()), qPrintable(value.toString()));
        }
    }
    return problems;
}

std::map<LineKey, QVariant> snapshot(Database& db) {
    std::map<LineKey, QVariant> lines;
    QSqlQuery q = db.exec(QStringLiteral("SELECT \"Bedrijfsnummer\", \"Boekjaar\", "
                                         "\"Rekeningnummer\", \"Saldo\" FROM \"Balans\""));
    while (q.next())
        lines[{q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt()}] =
            q.value(3).isNull() ? QVariant() : QVariant(q.value(3).toInt());
    return lines;
}

qint64 percentile(std::vector<qint64> values, double p) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, std::size_t(p * double(values.size())))];
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    Options options;
    if (!parse(argc, argv, options)) {
        std::fprintf(stderr, "Gebruik: load_figures [--clients N] [--seconds S] "
                             "[--data MAP | --pg CONNINFO]\n");
        return 2;
    }
    QTemporaryDir temporary;
    if (options.folder.isEmpty())
        options.folder = temporary.path();
    try {
        const std::vector<int> companies = buildOffice(options);
        auto db = connect(options);
        const std::map<LineKey, QVariant> initial = snapshot(*db);

        Results results;
        QElapsedTimer clock;
        clock.start();
        const qint64 deadline = qint64(options.seconds) * 1000;
        std::vector<std::thread> clients;
        for (int c = 0; c < options.clients; ++c)
            clients.emplace_back(runClient, std::cref(options), std::cref(companies), c, deadline,
                                 std::cref(clock), std::ref(results));
        for (std::thread& t : clients)
            t.join();
        const double ran = double(clock.elapsed()) / 1000.0;

        // Lines whose values the chains start from must be those before the run.
        const int problems = verify(*db, initial, results);
        std::printf("clients %d, %.1f s: %d write-backs stored, %d overtaken and reported, "
                    "%d refused as busy and reported, %d other failures\n",
                    options.clients, ran, results.writes, results.conflicts, results.busy,
                    results.failures);
        std::printf("write-back latency: p50 %.2f ms, p99 %.2f ms\n",
                    double(percentile(results.latenciesUs, 0.50)) / 1000.0,
                    double(percentile(results.latenciesUs, 0.99)) / 1000.0);
        std::printf("lines written: %zu, lines not as committed: %d\n", results.committed.size(),
                    problems);
        for (const QString& text : results.failureTexts.mid(0, 5))
            std::fprintf(stderr, "fout: %s\n", qPrintable(text));
        return problems == 0 && results.failures == 0 ? 0 : 1;
    } catch (const KorError& e) {
        std::fprintf(stderr, "load_figures: %s\n", e.what());
        return 1;
    }
}
