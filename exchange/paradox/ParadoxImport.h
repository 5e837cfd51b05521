#pragma once

#include "db/Upgrade.h"

#include <QString>
#include <QStringList>
#include <vector>

class Progress;

// What the import of an earlier release's table folder did.
struct ParadoxImportResult {
    struct Table {
        QString name;
        int read = 0;    // records in the table file
        int written = 0; // rows stored
    };
    QString databasePath;
    std::vector<Table> tables;
    Upgrade::Flags upgraded = 0; // what the upgrade check changed afterwards

    int totalRead() const;
    int totalWritten() const;
    // Per table the rows read and written, what the upgrade changed, and a summary; in Dutch.
    QStringList report() const;
};

namespace ParadoxImport {

// Reads the fourteen tables of an earlier release's folder (".DB" files, memos from the ".MB"
// beside them, texts in the code page of each table's header) into a new database at
// databasePath, then runs the upgrade check. Refuses an existing database. A table or record
// that can not be read or stored stops the import with a Dutch message naming the table, the
// record and the reason, and leaves no database behind.
ParadoxImportResult importFolder(const QString& folder, const QString& databasePath,
                                 const QString& password, Progress& progress);

// The same into the empty database on a PostgreSQL server that the connection string names;
// a database that holds tables is refused.
ParadoxImportResult importToServer(const QString& folder, const QString& conninfo,
                                   Progress& progress);

} // namespace ParadoxImport
