#pragma once

#include "db/Database.h"

#include <QSet>
#include <QString>

// What SQLite and PostgreSQL do differently, in one place; every other statement of the program
// is the same on both.
namespace Dialect {

// Schema version: SQLite keeps it in the file header, a server database in a table of one row.
int schemaVersion(Database& db);
void setSchemaVersion(Database& db, int version);

// Whether the database holds no tables at all (a new file, an empty server database).
bool hasNoTables(Database& db);

// Held while a server database is looked at and given its schema, so that workstations
// starting at the same time on an empty database give it the schema once: the others wait,
// then find it made. On SQLite nothing (a new file is built under a name of its own).
class SchemaLock {
public:
    explicit SchemaLock(Database& db);
    ~SchemaLock();
    SchemaLock(const SchemaLock&) = delete;
    SchemaLock& operator=(const SchemaLock&) = delete;

private:
    Database* server_ = nullptr;
};

// The column names of a table in lower case; empty when the table is missing.
QSet<QString> columnsOf(Database& db, const QString& table);

// The resource folders of the migration scripts: a script of the engine's own folder takes the
// place of the common one with the same number.
QStringList migrationFolders(Engine engine);

// After rows were written with their own counter values (a copy), the next counter value
// follows the highest stored one.
void advanceCounter(Database& db, const QString& table, const QString& column);

// Makes the transaction just begun read one snapshot of the whole database (SQLite's read
// transactions already do).
void readOneSnapshot(Database& db);

// After many rows arrived at once (a copy): the server's planner statistics made at once
// rather than whenever its autovacuum gets round to it, so the first queries are planned on
// what the tables hold.
void refreshStatistics(Database& db);

} // namespace Dialect
