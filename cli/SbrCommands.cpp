#include "SbrCommands.h"

#include "Errors.h"
#include "Export.h"
#include "PublicationFile.h"
#include "SafeFile.h"
#include "Settings.h"
#include "db/Schema.h"
#include "FilingCheck.h"
#include "TaxonomyStore.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>

QString sbrUsage() {
    return QStringLiteral(
        "  taxonomie\n"
        "          toont de geïnstalleerde taxonomieën (Nederlandse Taxonomie) van de gegevensmap\n"
        "  taxonomie importeren PAD\n"
        "          installeert een taxonomiepakket (zip) of een map die www.nltaxonomie.nl\n"
        "          spiegelt in de gegevensmap, na controle op volledigheid\n"
        "  sbr --company NUMMER --year JAAR [--out BESTAND.xbrl]\n"
        "          maakt het XBRL-publicatiestuk voor de KVK van één bedrijf en boekjaar en\n"
        "          schrijft het alleen wanneer de controle geen fouten vindt\n"
        "  sbr-controle BESTAND\n"
        "          controleert een XBRL-publicatiestuk op de deponeringsregels van de KVK\n");
}

int taxonomyCommand(const QStringList& arguments, const QString& dataFolder, QTextStream& out, QTextStream& err) {
    TaxonomyStore store(TaxonomyStore::folderOf(dataFolder));
    if (!arguments.isEmpty()) {
        try {
            for (const QString& line : store.import(arguments.at(1)))
                out << line << "\n";
        } catch (const KorError& e) {
            err << e.message() << "\n";
            return 1;
        }
    }
    const auto installed = store.installed();
    out << "Taxonomiemap: " << QDir::toNativeSeparators(store.folder()) << "\n";
    if (installed.isEmpty())
        out << "Er is geen taxonomie geïnstalleerd.\n";
    for (const TaxonomyStore::Installed& i : installed) {
        out << "  " << i.release.caption() << ", boekjaar " << i.release.fiscalYear << "\n";
        for (const QString& entryPoint : i.entryPoints)
            out << "    " << entryPoint << "\n";
    }
    return 0;
}

int checkCommand(const QString& file, const QString& dataFolder, QTextStream& out) {
    const TaxonomyStore store(TaxonomyStore::folderOf(dataFolder));
    const CheckReport report = FilingCheck::checkFile(file, QDate::currentDate(), &store);
    for (const QString& line : report.lines())
        out << line << "\n";
    out << QStringLiteral("%1: %2 fouten, %3 waarschuwingen.\n")
               .arg(QDir::toNativeSeparators(file))
               .arg(report.errors())
               .arg(report.warnings());
    return report.errors() > 0 ? 1 : 0;
}

int publicationCommand(int company, int year, const QString& path, const DatabaseTarget& database,
                       const QString& dataFolder, QTextStream& out, QTextStream& err) {
    try {
        if (const QString missing = missingDatabase(database); !missing.isEmpty()) {
            err << missing << "\n";
            return 1;
        }
        const auto db = Schema::openToRead(database, DataLocation::tablePassword());
        const PublicationFile file = PublicationWriter::write(*db, company, year);
        const QString target = path.isEmpty() ? file.fileName : path;
        const QString databaseFile = SafeFile::databaseFile(*db);
        if (const QString why = SafeFile::clash(target, databaseFile); !why.isEmpty()) {
            err << why << "\n";
            return 2;
        }
        for (const QString& note : file.notes)
            out << "Let op: " << note << "\n";
        const TaxonomyStore store(TaxonomyStore::folderOf(dataFolder));
        const CheckReport report = FilingCheck::check(QFileInfo(target).fileName(), file.bytes, QDate::currentDate(), &store);
        for (const QString& line : report.lines())
            out << line << "\n";
        if (report.errors() > 0) {
            err << QStringLiteral("Het publicatiestuk is niet geschreven: de controle vond %1 fouten.\n").arg(report.errors());
            return 1;
        }
        SafeFile::write(target, file.bytes, databaseFile);
        out << "Publicatiestuk geschreven: " << QDir::toNativeSeparators(target) << " (" << file.release.caption() << ")\n";
        return 0;
    } catch (const KorError& e) {
        err << e.message() << "\n";
        return 1;
    }
}
