#pragma once

#include "db/Database.h"
#include "db/Field.h"

#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class Database;

// A table of the Kormelan database as the program knows it.
struct TableDef {
    QString name;
    std::vector<FieldDef> fields;
    QStringList primaryKey;

    const FieldDef* field(const QString& name) const;
    // An insert of the columns in their order, one positional parameter each.
    QString insertStatement(const std::vector<const FieldDef*>& columns) const;
};

namespace Schema {

// The fourteen tables, with the field rules that the data layer enforces.
const std::vector<TableDef>& tables();
// The tables this program added to the fourteen (they have no Paradox file of an earlier
// release); a copy of a database takes them too.
const std::vector<TableDef>& addedTables();
// Names compare without regard to case; a ".DB" suffix is allowed ("Bedrijf.DB").
const TableDef* table(const QString& name);
// The definition of a column of that name in any table (the first in table order).
const FieldDef* anyColumn(const QString& name);

// The schema version this program works with (the highest migration script).
int currentVersion();

// Brings the database to the current version with the migration scripts it has not run yet,
// each in one transaction. Refuses a database newer than the program.
void migrate(Database& db);

// What keeps this program from working on the database, in Dutch, one problem a line: another
// program's database, a newer schema version, missing tables and columns. Reads only.
QStringList problems(Database& db);

// What opening notices: on SQLite a quick check of the pages of every table but the two large
// figure tables, then the problems above; empty when the database is whole. Reads only.
QStringList damage(Database& db);

// Fills the supplied tables (chart, districts, inviting parties, software).
void loadReferenceData(Database& db);

// Creates a new database with schema and reference data; refuses an existing file, also one
// another program placed while this one was building. A failure leaves no file behind.
std::unique_ptr<Database> create(const QString& path, const QString& password = {});

// Creates a new database filled by fill (which brings its own schema); refuses an existing
// file as create does. It is built under a temporary name and renamed into place only when
// fill succeeded, so a failure or a kill leaves no database behind.
void createWith(const QString& path, const QString& password,
                const std::function<void(Database&)>& fill);

// Opens the database of the folder, creating it on first use and bringing an older one forward
// (migrations, then the upgrade of an earlier release's data).
std::unique_ptr<Database> openFolder(const QString& folder, const QString& password = {});

// Creates schema and reference data in an empty server database; refuses one that holds tables.
std::unique_ptr<Database> createOnServer(const QString& conninfo);

// Opens the database of a folder or a server: an empty one gets the schema and reference data,
// an older one is brought forward.
std::unique_ptr<Database> open(const DatabaseTarget& target, const QString& password = {});

// For reading only: a current database is opened read-only (on SQLite nothing is written, so a
// read-only folder or a full disk does not stop it); one that is missing, empty or still to be
// brought forward is opened as open does.
std::unique_ptr<Database> openToRead(const DatabaseTarget& target, const QString& password = {});

} // namespace Schema
