#include "Export.h"

#include "filing/DocumentParts.h"
#include "Errors.h"
#include "MainDataModule.h"
#include "Settings.h"
#include "db/Schema.h"
#include "forms/FilingSet.h"
#include "forms/ReportRegistry.h"
#include "figures/BalanceData.h"
#include "figures/ProfitLossData.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QScopeGuard>
#include <QSet>
#include <QTemporaryFile>
#include <QTextStream>
#include <csignal>

using KormelanDocuments::FilingPart;

namespace {

struct Options {
    std::optional<int> company;
    int year = 0;
    std::optional<QList<int>> parts;
    QString out, outDir;
};

// Reads "--name value" pairs; nullopt (after saying why on err) on anything else.
std::optional<Options> parse(const QStringList& args, QTextStream& err) {
    Options o;
    for (qsizetype i = 0; i < args.size(); i += 2) {
        const QString& name = args.at(i);
        if (!name.startsWith(u"--")) {
            err << "Onverwacht argument: " << name << "\n";
            return std::nullopt;
        }
        if (i + 1 >= args.size()) {
            err << "Bij " << name << " ontbreekt de waarde.\n";
            return std::nullopt;
        }
        const QString& value = args.at(i + 1);
        bool ok = true;
        if (name == u"--company" && !o.company) {
            o.company = value.toInt(&ok);
            ok = ok && *o.company > 0;
        } else if (name == u"--year" && o.year == 0) {
            o.year = value.toInt(&ok);
            ok = ok && o.year >= 1900 && o.year <= 9999;
        } else if (name == u"--parts" && !o.parts) {
            QList<int> parts;
            for (const QString& p : value.split(u',')) {
                const int part = p.trimmed().toInt(&ok);
                // The cover sheet is not chosen: a filing company always gets it.
                if (!ok || part < 1 || part >= DocumentPartNames.size()) {
                    ok = false;
                    break;
                }
                parts << part;
            }
            o.parts = parts;
        } else if (name == u"--out" && o.out.isEmpty()) {
            o.out = value;
            ok = !value.isEmpty();
        } else if (name == u"--out-dir" && o.outDir.isEmpty()) {
            o.outDir = value;
            ok = !value.isEmpty();
        } else {
            err << (name == u"--company" || name == u"--year" || name == u"--parts" ||
                            name == u"--out" || name == u"--out-dir"
                        ? "Optie staat er dubbel: "
                        : "Onbekende optie: ")
                << name << "\n";
            return std::nullopt;
        }
        if (!ok) {
            err << "Ongeldige waarde voor " << name << ": " << value << "\n";
            return std::nullopt;
        }
    }
    const bool single = o.company.has_value();
    if (o.year == 0 || (single && (o.out.isEmpty() || !o.outDir.isEmpty())) ||
        (!single && (o.outDir.isEmpty() || !o.out.isEmpty() || o.parts))) {
        err << "Geef --company, --year en --out voor één bedrijf, of --year en --out-dir voor alle "
               "bedrijven van een jaar.\n";
        return std::nullopt;
    }
    return o;
}

QString cannotWrite(const QString& path) {
    return QStringLiteral("Het PDF-bestand %1 kan niet geschreven worden.")
        .arg(QDir::toNativeSeparators(path));
}

// Writes through a temporary file next to the target, so that a failed write leaves no half
// file behind and an older file as it was.
void writeFile(const rpt::PreparedPages& pages, const QString& path, const QString& title) {
    const QFileInfo target(path);
    QTemporaryFile temporary(target.absoluteDir().filePath(QStringLiteral(".kormelan-XXXXXX.pdf")));
    if (!temporary.open())
        throw KorError(cannotWrite(path));
    temporary.close();
    rpt::writePdf(pages, temporary.fileName(), title);
    QFile::setPermissions(temporary.fileName(), QFile::ReadOwner | QFile::WriteOwner |
                                                    QFile::ReadGroup | QFile::ReadOther);
    if ((target.exists() && !QFile::remove(path)) || !QFile::rename(temporary.fileName(), path))
        throw KorError(cannotWrite(path));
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
};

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
        return job;
    }

    // Prepares and writes the current company-year; the pages written (0: nothing to print).
    int write(const Job& job, const QString& path) {
        if (job.parts.isEmpty())
            return 0;
        KormelanDocuments::FilingSet set(dm.KorDB());
        const int year = dm.currentBoekjaar();
        const rpt::PreparedPages pages = set.prepare(dm.currentBedrijfsnummer(), year, job.parts);
        if (pages.pageCount() == 0)
            return 0;
        writeFile(pages, path,
                  KormelanDocuments::jobTitle(
                      dm.BedrijfTB.fieldByName(QStringLiteral("Bedrijfsnaam")).asString(), year));
        return pages.pageCount();
    }
};

FilingExport::FilingExport(std::unique_ptr<Database> db)
    : m_(std::make_unique<Modules>(std::move(db))) {}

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
        const int pages = m_->write(job, path);
        if (pages == 0) {
            err << "Er is niets af te drukken voor bedrijf " << company << " in " << year
                << ". Er is niets geschreven.\n";
            return 1;
        }
        out << QDir::toNativeSeparators(path) << ": " << pages << " pagina's\n";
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
                                                    .arg(KormelanDocuments::jobTitle(e.name, year))
                                                    .arg(e.number));
        used.insert(e.file.toLower());
        entries << e;
    }

    int written = 0, skipped = 0;
    QStringList failures;
    QMap<QString, int> withoutReport;
    const QDir dir(folder);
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
            const int pages = m_->write(job, dir.filePath(e.file));
            if (pages == 0) {
                ++skipped;
                out << "overgeslagen, niets af te drukken\n";
            } else {
                ++written;
                out << e.file << ", " << pages << " pagina's\n";
            }
        } catch (const KorError& err) {
            failures << QStringLiteral("%1 %2: %3").arg(e.number).arg(e.name, err.message());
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
    return failures.isEmpty() && !stopped ? 0 : 1;
}

int exportCommand(const QStringList& args, const QString& dataFolder, QTextStream& out,
                  QTextStream& err) {
    const std::optional<Options> o = parse(args, err);
    if (!o) {
        err << "Gebruik:\n" << exportUsage();
        err.flush();
        return 2;
    }
    FilingExport exporter(Schema::openFolder(dataFolder, DataLocation::tablePassword()));
    return o->company ? exporter.exportCompany(*o->company, o->year, o->parts, o->out, out, err)
                      : exporter.exportYear(o->year, o->outDir, out);
}
