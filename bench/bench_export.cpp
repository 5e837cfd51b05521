// korcli export on the office of 2,000 companies x 5 years: the whole filing set of one
// medium-sized filing company written to PDF, and every company of 2015 written to a folder,
// both through the export that the command runs. The floor writes the same pages without
// preparing them.
#include "BenchProgram.h"
#include "OfficeGenerator.h"

#include "Errors.h"
#include "Export.h"
#include "db/Database.h"
#include "forms/FilingSet.h"

#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTextStream>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

using namespace KormelanBench;

constexpr int kYear = 2015;

struct Context {
    QString office;
    std::unique_ptr<FilingExport> exporter;
    CompanyYear target;
    int companiesOfYear = 0;
    QTemporaryDir dir;
};
std::unique_ptr<Context> context;

void BM_ExportFilingSet(benchmark::State& state) {
    const QString path = context->dir.filePath(QStringLiteral("set.pdf"));
    QString out, err;
    QTextStream outStream(&out), errStream(&err);
    for (auto _ : state) {
        if (context->exporter->exportCompany(context->target.company, kYear, std::nullopt, path,
                                             outStream, errStream) != 0) {
            state.SkipWithError(err.toStdString().c_str());
            break;
        }
    }
    // The first line says "<file>: <n> pagina's".
    const QString pages = out.section(u'\n', 0, 0).section(u':', -1).trimmed();
    state.SetLabel(
        QStringLiteral("company %1, %2").arg(context->target.company).arg(pages).toStdString());
}

// Floor of one set: the same pages, prepared once, only written.
void BM_WriteFilingSetFloor(benchmark::State& state) {
    Database db(context->office);
    KormelanDocuments::FilingSet set(db);
    const rpt::PreparedPages pages = set.prepare(context->target.company, kYear,
                                                 {{0, QStringLiteral("TQRVoorblad")},
                                                  {1, QStringLiteral("TQRBalansMiddelgroot")},
                                                  {2, QStringLiteral("TQRResRek")}});
    const QString path = context->dir.filePath(QStringLiteral("floor.pdf"));
    for (auto _ : state)
        rpt::writePdf(pages, path, QStringLiteral("Kormelansrapport"));
    state.SetLabel(QStringLiteral("floor: writing the prepared %1 pages")
                       .arg(pages.pageCount())
                       .toStdString());
}

void BM_ExportYear(benchmark::State& state) {
    const QString folder = context->dir.filePath(QStringLiteral("year"));
    QString out;
    QTextStream stream(&out);
    for (auto _ : state) {
        out.clear();
        if (context->exporter->exportYear(kYear, folder, stream) != 0) {
            state.SkipWithError(out.section(u'\n', -3).toStdString().c_str());
            break;
        }
    }
    const qsizetype files = QDir(folder).entryList({QStringLiteral("*.pdf")}, QDir::Files).size();
    if (files != context->companiesOfYear)
        state.SkipWithError(QStringLiteral("%1 files for %2 companies")
                                .arg(files)
                                .arg(context->companiesOfYear)
                                .toStdString()
                                .c_str());
    state.SetLabel(QStringLiteral("%1 companies of %2")
                       .arg(context->companiesOfYear)
                       .arg(kYear)
                       .toStdString());
}

BENCHMARK(BM_ExportFilingSet)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_WriteFilingSetFloor)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
// A run takes most of a minute: three single runs give the median.
BENCHMARK(BM_ExportYear)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

const Goals& goals() {
    static const Goals g{{"BM_ExportFilingSet", 300.0}, {"BM_ExportYear", 60000.0}};
    return g;
}

// What the benchmarks run on.
void setUp() {
    context = std::make_unique<Context>();
    context->office = ensureOffice();
    context->exporter =
        std::make_unique<FilingExport>(std::make_unique<Database>(context->office));
    // The first medium-sized filing company of the year: cover, balance sheet and profit
    // and loss of the year and the prior one.
    Database db(context->office);
    const auto years =
        companyYears(db, QStringLiteral("Middelgrote onderneming"), kYear, kYear);
    for (const CompanyYear& cy : years)
        if (db.scalar(
                  QStringLiteral(
                      "SELECT \"Deponeert\" FROM \"Bedrijf\" WHERE \"Bedrijfsnummer\" = :n AND "
                      "\"Boekjaar\" = :y"),
                  {{QStringLiteral("n"), cy.company}, {QStringLiteral("y"), cy.year}})
                .toBool()) {
            context->target = cy;
            break;
        }
    if (context->target.company == 0)
        throw KorError(
            QStringLiteral("het kantoor heeft geen deponerende middelgrote onderneming in %1")
                .arg(kYear));
    context->companiesOfYear = int(companyYears(db, {}, kYear, kYear).size());
}

} // namespace

int main(int argc, char** argv) {
    return runBenchProgram(argc, argv, "bench_export", goals(), setUp, [] { context.reset(); });
}
