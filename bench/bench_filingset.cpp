// The complete filing set of a medium-sized consolidated company-year of the office of 2,000
// companies x 5 years, every step done and one subsidiary that does not file: every document
// prepared as the print run and the export prepare them, joined and written to PDF, against the
// floor of a bare QPdfWriter loop drawing the same text runs.
#include "BarePdf.h"
#include "BenchProgram.h"
#include "OfficeGenerator.h"

#include "db/Database.h"
#include "forms/FilingSet.h"

#include <QTemporaryDir>
#include <memory>

namespace {

using namespace KormelanBench;
using KormelanDocuments::FilingPart;

struct Context {
    QString path;
    std::unique_ptr<Database> db;
    OfficeYear target;
    QTemporaryDir dir;
    rpt::PreparedPages pages;
    ~Context() {
        db.reset();
        if (!path.isEmpty())
            removeDatabaseFiles(path);
    }
};
std::unique_ptr<Context> context;

// The parts of a medium-sized consolidated company whose participation does not file, in
// print order, the cover sheet first.
const QList<FilingPart> kParts = {
    {0, QStringLiteral("TQRVoorblad")},          {1, QStringLiteral("TQRBalansMiddelgroot")},
    {2, QStringLiteral("TQRResRek")},            {3, QStringLiteral("TQRGrondslag")},
    {4, QStringLiteral("TQRToebalMiddelgrootGC")}, {5, QStringLiteral("TQRToeResRekGC")},
    {6, QStringLiteral("TQROverig")},            {7, QStringLiteral("TQRNotulen")},
    {8, QStringLiteral("TQRBriefKVK")},          {9, QStringLiteral("TQRBriefBedrijf")},
    {10, QStringLiteral("TQRAansprVerkl")},
};

rpt::PreparedPages prepareSet() {
    KormelanDocuments::FilingSet set(*context->db);
    return set.prepare(context->target.company, context->target.year, kParts);
}

void BM_CompleteFilingSet(benchmark::State& state) {
    const QString path = context->dir.filePath(QStringLiteral("set.pdf"));
    int pageCount = 0;
    for (auto _ : state) {
        const rpt::PreparedPages pages = prepareSet();
        rpt::writePdf(pages, path, QStringLiteral("Kormelansrapport"), QString());
        pageCount = pages.pageCount();
    }
    state.SetLabel(QStringLiteral("11 documents, %1 pages, prepared and written").arg(pageCount).toStdString());
}

void BM_BareFilingSetPdfFloor(benchmark::State& state) {
    const QString path = context->dir.filePath(QStringLiteral("bare.pdf"));
    for (auto _ : state)
        drawBarePdf(context->pages, path);
    state.SetLabel("floor: bare QPdfWriter, same text runs");
}

const Goals& goals() {
    static const Goals g{{"BM_CompleteFilingSet", 150.0}};
    return g;
}

// Every step of the company-year done in a private copy of the office, a company of the same
// year made its subsidiary that does not file, and the district given an address.
void setUp() {
    context = std::make_unique<Context>();
    context->path = workingCopy(ensureOffice(), QStringLiteral("filingset"));
    context->db = std::make_unique<Database>(context->path);
    const QString omvang = QStringLiteral("Middelgrote onderneming geconsolideerd");
    const auto years = companyYears(*context->db, omvang, 2015, 2015);
    if (years.empty())
        throw KorError(QStringLiteral("het kantoor heeft geen %1 in 2015").arg(omvang));
    context->target = years.back();
    const int n = context->target.company;
    TransactionScope scope(*context->db);
    for (const char* table : {"Toebal", "ToeResRek", "Grondslag", "OvGegevens"})
        for (int year : {2015, 2014})
            context->db->exec(QStringLiteral("INSERT INTO \"%1\" (\"Bedrijfsnummer\", \"Boekjaar\") VALUES (:n, :y) "
                                             "ON CONFLICT DO NOTHING")
                                  .arg(QString::fromLatin1(table)),
                              {{QStringLiteral("n"), n}, {QStringLiteral("y"), year}});
    context->db->exec(QStringLiteral("UPDATE \"Bedrijf\" SET \"Deponeert\" = 0, \"Geconsolideerd in\" = :n "
                                     "WHERE \"Boekjaar\" = 2015 AND \"Bedrijfsnummer\" = (SELECT MIN(\"Bedrijfsnummer\") "
                                     "FROM \"Bedrijf\" WHERE \"Boekjaar\" = 2015 AND \"Bedrijfsnummer\" <> :n)"),
                      {{QStringLiteral("n"), n}});
    context->db->exec(QStringLiteral("UPDATE \"KVK\" SET \"Adres\" = 'Postbus 48', \"Postcode\" = '3500 AA'"));
    scope.commit();
    context->pages = prepareSet();
    if (context->pages.pageCount() < int(kParts.size()))
        throw KorError(QStringLiteral("de stukken van bedrijf %1 hebben maar %2 pagina's")
                           .arg(n)
                           .arg(context->pages.pageCount()));
    for (const auto& [name, run] : {std::pair{"BM_CompleteFilingSet", &BM_CompleteFilingSet},
                                    std::pair{"BM_BareFilingSetPdfFloor", &BM_BareFilingSetPdfFloor}})
        inMilliseconds(benchmark::RegisterBenchmark(name, run));
}

} // namespace

int main(int argc, char** argv) {
    return runBenchProgram(argc, argv, "bench_filingset", goals(), setUp, [] { context.reset(); });
}
