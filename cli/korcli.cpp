// korcli: administration of a Kormelan database without a display.
#include "Export.h"

#include "Errors.h"
#include "Settings.h"
#include "db/Database.h"
#include "db/Schema.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTextStream>

namespace {

QTextStream& out() {
    static QTextStream s(stdout);
    return s;
}

QTextStream& err() {
    static QTextStream s(stderr);
    return s;
}

int usage() {
    err() << "Gebruik: korcli <opdracht> [opties] [--data MAP]\n"
             "  init    maakt een nieuwe database met de referentiegegevens\n"
             "  open    opent de database zoals het programma dat doet (maakt haar bij het eerste\n"
             "          gebruik aan met de referentiegegevens) en meldt wat erin staat\n"
             "  check   controleert de database en meldt de schemaversie\n"
          << exportUsage()
          << "  --data MAP  de gegevensmap (standaard: de ingestelde map of KORMELAN_DATA_DIR)\n";
    err().flush();
    return 2;
}

int init(const QString& folder) {
    const QString path = DataLocation::databasePath(folder);
    if (QFile::exists(path)) {
        err() << "Er bestaat al een database: " << QDir::toNativeSeparators(path)
              << "\nDeze wordt niet overschreven.\n";
        return 1;
    }
    Schema::create(path, DataLocation::tablePassword());
    out() << "Database aangemaakt: " << QDir::toNativeSeparators(path) << " (schemaversie "
          << Schema::currentVersion() << ")\n";
    return 0;
}

int open(const QString& folder) {
    const auto db = Schema::openFolder(folder, DataLocation::tablePassword());
    out() << "Database: " << QDir::toNativeSeparators(db->path()) << " (schemaversie "
          << db->userVersion() << ")\n";
    for (const char* table : {"Bedrijf", "Rekening", "KVK"})
        out() << "  " << table << ": "
              << db->scalar(QStringLiteral("SELECT count(*) FROM \"%1\"").arg(QString::fromUtf8(table)))
                     .toInt()
              << " regels\n";
    return 0;
}

int check(const QString& folder) {
    const QString path = DataLocation::databasePath(folder);
    if (!QFile::exists(path)) {
        err() << "Geen database gevonden: " << QDir::toNativeSeparators(path) << "\n";
        return 1;
    }
    Database db(path, DataLocation::tablePassword());
    const int version = db.userVersion();
    QSqlQuery q = db.exec(QStringLiteral("PRAGMA integrity_check"));
    QStringList problems;
    while (q.next())
        problems << q.value(0).toString();
    const bool ok = problems == QStringList{QStringLiteral("ok")};
    out() << "Database: " << QDir::toNativeSeparators(path) << "\n"
          << "Schemaversie: " << version << " (dit programma: " << Schema::currentVersion()
          << ")\n"
          << "Integriteit: " << (ok ? QStringLiteral("in orde") : problems.join(u"\n  ")) << "\n";
    if (version != Schema::currentVersion())
        out() << "Let op: de schemaversie wijkt af; het programma brengt de database bij het "
                 "openen bij.\n";
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    // The documents need fonts and a PDF writer, hence a GUI application; it runs without a
    // display unless the caller chose a platform.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QString folder;
    const qsizetype at = args.indexOf(QStringLiteral("--data"));
    if (at >= 0) {
        if (at + 1 >= args.size())
            return usage();
        folder = args.at(at + 1);
        args.remove(at, 2);
    }
    if (args.isEmpty() || (args.first() != u"export" && args.size() != 1))
        return usage();
    if (folder.isEmpty())
        folder = DataLocation::dataFolder();
    try {
        if (args.first() == u"export")
            return exportCommand(args.mid(1), folder, out(), err());
        if (args.first() == u"init")
            return init(folder);
        if (args.first() == u"open")
            return open(folder);
        if (args.first() == u"check")
            return check(folder);
    } catch (const KorError& e) {
        err() << e.message() << "\n";
        return 1;
    }
    return usage();
}
