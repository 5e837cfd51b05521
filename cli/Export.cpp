#include "Export.h"

#include "Errors.h"
#include "MainDataModule.h"
#include "Settings.h"
#include "db/Schema.h"
#include "figures/BalanceData.h"
#include "figures/ProfitLossData.h"
#include "filing/DocumentParts.h"
#include "forms/FilingSet.h"
#include "forms/ReportRegistry.h"

#include <QBuffer>
#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QTemporaryFile>
#include <QTextStream>
#include <algorithm>
#include <csignal>
#include <filesystem>
#include <limits>

using KormelanDocuments::FilingPart;

namespace {

const QString kCompany = QStringLiteral("company");
const QString kYear = QStringLiteral("year");
const QString kParts = QStringLiteral("parts");
const QString kOut = QStringLiteral("out");
const QString kOutDir = QStringLiteral("out-dir");

// The number in text when it is one within [low, high].
std::optional<int> numberIn(const QString& text, int low, int high) {
    bool ok = false;
    const int n = text.toInt(&ok);
    return ok && n >= low && n <= high ? std::optional(n) : std::nullopt;
}

std::optional<QList<int>> partsIn(const QString& text) {
    QList<int> parts;
    for (const QString& p : text.split(u',')) {
        // The cover sheet is not chosen: a filing company always gets it.
        const std::optional<int> part = numberIn(p.trimmed(), 1, int(DocumentPartNames.size()) - 1);
        if (!part)
            return std::nullopt;
        parts << *part;
    }
    return parts;
}

QString cannotWrite(const QString& path) {
    return QStringLiteral("Het PDF-bestand %1 kan niet geschreven worden.")
        .arg(QDir::toNativeSeparators(path));
}

// The export's temporary files: hidden, next to the file they become.
const QString kTemporaryPattern = QStringLiteral(".kormelan-XXXXXX.pdf");

// Writes through a temporary file next to the target, so that a failed write leaves no half
// file behind and an older file as it was. Every step is checked and the file read back before
// it takes the target's place: a full disk may refuse only the flush or the close.
void writeFile(const QByteArray& pdf, const QString& path,
               const std::function<QIODevice&(QFile&)>& writeThrough) {
    const QFileInfo target(path);
    QTemporaryFile temporary(target.absoluteDir().filePath(kTemporaryPattern));
    if (!temporary.open())
        throw KorError(cannotWrite(path));
    const bool written = writeThrough(temporary).write(pdf) == pdf.size() && temporary.flush();
    temporary.close();
    QFile back(temporary.fileName());
    if (!written || temporary.error() != QFileDevice::NoError ||
        !back.open(QIODevice::ReadOnly) || back.readAll() != pdf)
        throw KorError(cannotWrite(path));
    back.close();
    QFile::setPermissions(temporary.fileName(), QFile::ReadOwner | QFile::WriteOwner |
                                                    QFile::ReadGroup | QFile::ReadOther);
    // Replaces the older file in one step, so there is never a moment without either.
    std::error_code error;
    std::filesystem::rename(temporary.fileName().toStdU16String(), path.toStdU16String(), error);
    if (error)
        throw KorError(cannotWrite(path));
    temporary.setAutoRemove(false);
}

// Removes the temporary files a killed run left in folder. Only the export's own kind and only
// stale ones: the PDF is made in memory before its temporary file is created, so a running
// export keeps one only for the moment of one write; a file untouched since well before this run
// began cannot be another run's file in hand.
void removeStaleTemporaries(const QDir& folder, const QDateTime& runStart) {
    static const QRegularExpression own(QStringLiteral(R"(^\.kormelan-[A-Za-z0-9]{6}\.pdf$)"));
    const QDateTime before = runStart.addSecs(-10 * 60);
    const QFileInfoList files = folder.entryInfoList(
        {QStringLiteral(".kormelan-*.pdf")}, QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    for (const QFileInfo& file : files)
        if (own.match(file.fileName()).hasMatch() && file.lastModified() < before)
            QFile::remove(file.absoluteFilePath());
}

// Ctrl+C or a termination request during a year's export: the company in hand is finished
// (its temporary files removed, its file whole) and the run stops with its summary. A second
// request ends the program at once.
volatile std::sig_atomic_t stopRequested = 0;

extern "C" void requestStop(int signal) {
    stopRequested = 1;
    std::signal(signal, SIG_DFL);
}

// Catches the requests until the returned guard goes, then gives them their old handlers back.
auto stopOnSignals() {
    stopRequested = 0;
    const auto previousInt = std::signal(SIGINT, requestStop);
    const auto previousTerm = std::signal(SIGTERM, requestStop);
    return qScopeGuard([previousInt, previousTerm] {
        std::signal(SIGINT, previousInt);
        std::signal(SIGTERM, previousTerm);
    });
}

// A company-year's job: the parts to print and the parts left out because they have no report.
struct Job {
    QList<FilingPart> parts;
    QStringList withoutReport;
    QStringList notOffered;
    // The years whose balance in the job does not balance; written all the same, but said.
    QStringList unbalanced;
};

// The warnings of a job for the end of its line.
QString warningsOf(const Job& job) {
    return job.unbalanced.isEmpty() ? QString() : QStringLiteral("; let op: ") + job.unbalanced.join(QStringLiteral("; "));
}

} // namespace

QString exportUsage() {
    // The parts by number, wrapped under their heading.
    QString parts = QStringLiteral("          onderdelen bij --parts:");
    qsizetype lineStart = 0;
    for (qsizetype part = 1; part < DocumentPartNames.size(); ++part) {
        const QString item =
            QStringLiteral(" %1 %2%3")
                .arg(part)
                .arg(DocumentPartNames.at(part), part + 1 < DocumentPartNames.size() ? u"," : u"");
        if (parts.size() - lineStart + item.size() > 88) {
            parts += QStringLiteral("\n           ");
            lineStart = parts.size() - 11;
        }
        parts += item;
    }
    return QStringLiteral(
               "  export --company NUMMER --year JAAR [--parts 1,3,4] --out BESTAND.pdf\n"
               "          schrijft de kormelansstukken van één bedrijf en boekjaar als PDF "
               "(standaard\n"
               "          alle stukken die het afdrukken aanbiedt; het voorblad voorop wanneer "
               "het\n"
               "          bedrijf deponeert)\n"
               "  export --year JAAR --out-dir MAP\n"
               "          schrijft voor elk bedrijf van het boekjaar een PDF in de map\n"
               "%1\n")
        .arg(parts);
}

struct FilingExport::Modules {
    MainDataModule dm;
    BalanceData balans{dm};
    ProfitLossData resRek{dm};
    const QStringList reports = KormelanDocuments::reportClasses();

    explicit Modules(std::unique_ptr<Database> db) : dm(std::move(db)) {}

    // The job of the current company-year: the cover sheet first for a filing company, then
    // the chosen parts (by default every offered part) in print order. A cover sheet alone is
    // no filing set, so it comes only with another part.
    Job plan(const std::optional<QList<int>>& chosen) {
        const StepsFacts facts = CurrentFacts(dm, balans, resRek, true);
        const DocumentPartList table = DocumentTable(dm, balans, resRek);
        const QList<int> offered = offeredParts(facts, table);
        Job job;
        for (int part : offered) {
            if (chosen && !chosen->contains(part))
                continue;
            const QString reportClass = reportClassOf(part, facts.omvang, table);
            if (reports.contains(reportClass))
                job.parts << FilingPart{part, reportClass};
            else
                job.withoutReport << DocumentPartNames.at(part);
        }
        if (chosen)
            for (int part : *chosen)
                if (!offered.contains(part))
                    job.notOffered << DocumentPartNames.at(part);
        if (facts.deponeert && !job.parts.isEmpty())
            job.parts.prepend(FilingPart{0, reportClassOf(0, facts.omvang, table)});
        if (std::any_of(job.parts.cbegin(), job.parts.cend(), [](const FilingPart& p) { return p.part == 1; }))
            job.unbalanced = BalanceData::OutOfBalanceTexts(facts.year, balans.StoredTotals(facts.company, facts.year));
        return job;
    }

    // Prepares and writes the current company-year; the pages written (0: nothing to print).
    int write(const Job& job, const QString& path,
              const std::function<QIODevice&(QFile&)>& writeThrough) {
        if (job.parts.isEmpty())
            return 0;
        KormelanDocuments::FilingSet set(dm.KorDB());
        const int year = dm.currentBoekjaar();
        const rpt::PreparedPages pages = set.prepare(dm.currentBedrijfsnummer(), year, job.parts);
        if (pages.pageCount() == 0)
            return 0;
        writeFile(rpt::pdfData(pages, KormelanDocuments::jobTitle(
                                          dm.BedrijfTB.fieldByName(QStringLiteral("Bedrijfsnaam"))
                                              .asString(),
                                          year)),
                  path, writeThrough);
        return pages.pageCount();
    }
};

FilingExport::FilingExport(std::unique_ptr<Database> db)
    : writeThrough([](QFile& file) -> QIODevice& { return file; }),
      m_(std::make_unique<Modules>(std::move(db))), runStart_(QDateTime::currentDateTimeUtc()) {}

FilingExport::~FilingExport() = default;

int FilingExport::exportCompany(int company, int year, const std::optional<QList<int>>& parts,
                                const QString& path, QTextStream& out, QTextStream& err) {
    try {
        if (!m_->dm.BedrijfTB.locate({QStringLiteral("Bedrijfsnummer"), QStringLiteral("Boekjaar")},
                                     {company, year})) {
            err << "Bedrijf " << company << " heeft geen boekjaar " << year << ".\n";
            return 1;
        }
        const Job job = m_->plan(parts);
        if (!job.notOffered.isEmpty()) {
            err << "Niet aangeboden voor bedrijf " << company << " in " << year << ": "
                << job.notOffered.join(u", ") << ". Er is niets geschreven.\n";
            return 1;
        }
        for (const QString& part : job.withoutReport)
            err << "Onderdeel heeft geen rapport: " << part << " (overgeslagen)\n";
        removeStaleTemporaries(QFileInfo(path).absoluteDir(), runStart_);
        const int pages = m_->write(job, path, writeThrough);
        if (pages == 0) {
            err << "Er is niets af te drukken voor bedrijf " << company << " in " << year
                << ". Er is niets geschreven.\n";
            return 1;
        }
        out << QDir::toNativeSeparators(path) << ": " << pages << " pagina's" << warningsOf(job) << "\n";
        return 0;
    } catch (const KorError& e) {
        err << e.message() << "\n";
        return 1;
    }
}

int FilingExport::exportYear(int year, const QString& folder, QTextStream& out) {
    if (!QDir().mkpath(folder)) {
        out << "De map " << QDir::toNativeSeparators(folder) << " kan niet worden aangemaakt.\n";
        return 1;
    }
    // The companies of the year with their file names, fixed before anything is written. Two
    // companies of the same name get their number in the name, so neither overwrites the other.
    struct Entry {
        int row, number;
        QString name, file;
    };
    QList<Entry> entries;
    QSet<QString> used;
    Table& bedrijf = m_->dm.BedrijfTB;
    for (int row = 0; row < bedrijf.recordCount(); ++row) {
        if (bedrijf.valueAt(row, QStringLiteral("Boekjaar")).toInt() != year)
            continue;
        Entry e{row,
                bedrijf.valueAt(row, QStringLiteral("Bedrijfsnummer")).toInt(),
                bedrijf.valueAt(row, QStringLiteral("Bedrijfsnaam")).toString(),
                {}};
        e.file = KormelanDocuments::jobFileName(e.name, year);
        if (used.contains(e.file.toLower()))
            e.file =
                KormelanDocuments::safeFileName(QStringLiteral("%1 (%2).pdf")
                                                    .arg(KormelanDocuments::jobTitle(e.name, year),
                                                         QString::number(e.number)));
        used.insert(e.file.toLower());
        entries << e;
    }

    int written = 0, skipped = 0;
    QStringList failures;
    QMap<QString, int> withoutReport;
    const QDir dir(folder);
    removeStaleTemporaries(dir, runStart_);
    const auto restoreSignals = stopOnSignals();
    qsizetype done = 0;
    for (; done < entries.size() && !stopRequested; ++done) {
        const Entry& e = entries.at(done);
        out << done + 1 << "/" << entries.size() << " " << e.number << " " << e.name << ": ";
        try {
            bedrijf.moveTo(e.row);
            const Job job = m_->plan(std::nullopt);
            for (const QString& part : job.withoutReport)
                ++withoutReport[part];
            const int pages = m_->write(job, dir.filePath(e.file), writeThrough);
            if (pages == 0) {
                ++skipped;
                out << "overgeslagen, niets af te drukken\n";
            } else {
                ++written;
                out << e.file << ", " << pages << " pagina's" << warningsOf(job) << "\n";
            }
        } catch (const KorError& err) {
            failures << QStringLiteral("%1 %2: %3").arg(QString::number(e.number), e.name, err.message());
            out << "mislukt: " << err.message() << "\n";
        }
        out.flush();
    }

    const bool stopped = done < entries.size();
    if (stopped)
        out << "Afgebroken: " << entries.size() - done << " van " << entries.size()
            << " bedrijven niet verwerkt.\n";
    out << (stopped ? "Tot dan: " : "Klaar: ") << written << " geschreven, " << skipped
        << " overgeslagen (niets af te drukken), " << failures.size() << " mislukt.\n";
    if (!withoutReport.isEmpty()) {
        QStringList counts;
        for (auto it = withoutReport.cbegin(); it != withoutReport.cend(); ++it)
            counts << QStringLiteral("%1 (%2×)").arg(it.key()).arg(it.value());
        out << "Niet opgenomen, nog geen rapport: " << counts.join(u", ") << "\n";
    }
    if (!failures.isEmpty())
        out << "Mislukt:\n  " << failures.join(QStringLiteral("\n  ")) << "\n";
    out.flush();
    // A run that wrote nothing has not done what was asked.
    return failures.isEmpty() && !stopped && written > 0 ? 0 : 1;
}

QList<QCommandLineOption> exportOptions() {
    // The value names only tell the parser that each option takes a value; the usage text is
    // korcli's own.
    return {{kCompany, {}, QStringLiteral("NUMMER")},
            {kYear, {}, QStringLiteral("JAAR")},
            {kParts, {}, QStringLiteral("1,3,4")},
            {kOut, {}, QStringLiteral("BESTAND.pdf")},
            {kOutDir, {}, QStringLiteral("MAP")}};
}

std::optional<ExportRequest> exportRequest(const QCommandLineParser& parser, QTextStream& err) {
    const auto invalid = [&](const QString& name) {
        err << "Ongeldige waarde voor --" << name << ": " << parser.value(name) << "\n";
        return std::nullopt;
    };
    ExportRequest r;
    if (parser.isSet(kCompany) &&
        !(r.company = numberIn(parser.value(kCompany), 1, std::numeric_limits<int>::max())))
        return invalid(kCompany);
    if (parser.isSet(kYear)) {
        const std::optional<int> year = numberIn(parser.value(kYear), 1900, 9999);
        if (!year)
            return invalid(kYear);
        r.year = *year;
    }
    if (parser.isSet(kParts) && !(r.parts = partsIn(parser.value(kParts))))
        return invalid(kParts);
    r.out = parser.value(kOut);
    if (parser.isSet(kOut) && r.out.isEmpty())
        return invalid(kOut);
    r.outDir = parser.value(kOutDir);
    if (parser.isSet(kOutDir) && r.outDir.isEmpty())
        return invalid(kOutDir);

    const bool single = r.company.has_value();
    if (r.year == 0 || (single && (r.out.isEmpty() || !r.outDir.isEmpty())) ||
        (!single && (r.outDir.isEmpty() || !r.out.isEmpty() || r.parts))) {
        err << "Geef --company, --year en --out voor één bedrijf, of --year en --out-dir voor alle "
               "bedrijven van een jaar.\n";
        return std::nullopt;
    }
    return r;
}

namespace {

// The path as it will be reached: symbolic links of the existing part resolved.
QString resolved(const QString& path) {
    const QFileInfo info(path);
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return folder.isEmpty() ? QDir::cleanPath(info.absoluteFilePath())
                            : QDir(folder).filePath(info.fileName());
}

} // namespace

int exportCommand(const ExportRequest& request, const DatabaseTarget& database, QTextStream& out,
                  QTextStream& err) {
    // The data folder holds the database and its journal: a PDF there could replace them.
    const QString& dataFolder = database.location;
    if (database.engine == Engine::SQLite && !request.out.isEmpty()) {
        const QString data = resolved(dataFolder);
        const QString target = resolved(request.out);
        if (target == data || target.startsWith(data + u'/')) {
            err << "Het PDF-bestand " << QDir::toNativeSeparators(request.out)
                << " ligt in de gegevensmap " << QDir::toNativeSeparators(dataFolder)
                << ", waar de database staat. Kies met --out een plaats buiten die map.\n";
            return 2;
        }
    }
    FilingExport exporter(Schema::open(database, DataLocation::tablePassword()));
    return request.company ? exporter.exportCompany(*request.company, request.year, request.parts,
                                                    request.out, out, err)
                           : exporter.exportYear(request.year, request.outDir, out);
}
