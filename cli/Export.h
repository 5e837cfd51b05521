#pragma once

// korcli export: the filing set of one company-year, or of every company of a year, as PDF.

#include "db/Database.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class QCommandLineOption;
class QCommandLineParser;
class QFile;
class QIODevice;
class QTextStream;

// The export lines of korcli's usage text.
QString exportUsage();

// What "korcli export" is asked to write: one company-year to out, or every company of the
// year into outDir.
struct ExportRequest {
    std::optional<int> company;
    int year = 0;
    std::optional<QList<int>> parts;
    QString out, outDir;
    // Companies of a year prepared and written at the same time (--jobs); 0: one per core.
    int jobs = 0;
};

// The options of "korcli export", for korcli's parser.
QList<QCommandLineOption> exportOptions();

// The request from a parsed command line; nullopt (after saying why on err) when the values do
// not make one.
std::optional<ExportRequest> exportRequest(const QCommandLineParser& parser, QTextStream& err);

// Why the commands that only read cannot use the target: a folder without a database (they never
// make one); empty when there is one, and for a server.
QString missingDatabase(const DatabaseTarget& target);

// Writes what was asked. Returns the exit status: 0 all written, 1 something failed, nothing
// was written or there is no database, 2 (after saying why on err) an --out or --out-dir in the
// data folder or over a file of the database.
int exportCommand(const ExportRequest& request, const DatabaseTarget& database, QTextStream& out,
                  QTextStream& err);

// Writes filing sets of the company-years of one database as PDF files.
class FilingExport {
public:
    explicit FilingExport(std::unique_ptr<Database> db);
    ~FilingExport();

    // One company-year: the chosen parts (every offered part when none are given), the cover
    // sheet first for a filing company. Parts without a report are noted on err and left out.
    // 0 when the file was written; 1 (after saying why on err) when nothing was written.
    int exportCompany(int company, int year, const std::optional<QList<int>>& parts,
                      const QString& path, QTextStream& out, QTextStream& err);

    // Every company of the year, one file each in folder, with a line per company and a
    // summary on out. 0 when nothing failed and something was written, else 1. With more than
    // one worker the companies are prepared and written side by side, each further worker on a
    // connection of its own; the lines and the summary are those of a run with one.
    // A folder that cannot be made is said on err.
    int exportYear(int year, const QString& folder, QTextStream& out, QTextStream& err);

    // How many companies of a year are worked on at the same time (1 unless set).
    int workers = 1;
    // A further connection to the database, for a worker thread; by default the same file.
    std::function<std::unique_ptr<Database>()> newConnection;

    // The device a PDF's bytes go through into its open temporary file: the file itself unless
    // replaced (a test gives one that fails like a full disk). With more than one worker it is
    // called from the workers' threads.
    std::function<QIODevice&(QFile& temporary)> writeThrough;

private:
    struct Modules;
    std::unique_ptr<Modules> m_;
    // Temporary files older than the run are a killed run's.
    QDateTime runStart_;
};
