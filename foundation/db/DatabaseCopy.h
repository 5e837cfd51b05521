#pragma once

#include <QString>
#include <vector>

class Database;
struct TableDef;

// What a copy found per table, for the report.
struct CopiedTable {
    QString table;
    int rows = 0;
    QString checksum; // over the rows as read back from the destination
};

namespace DatabaseCopy {

// A checksum over a table's rows in a canonical text form (the same for a value whether SQLite
// or PostgreSQL holds it), independent of the order the engine returns the rows in.
QString checksum(Database& db, const TableDef& table, int* rows = nullptr);

// Copies every table of the source into the destination, which must hold no tables: the schema
// and all rows in one transaction on the destination, then the row counts and checksums read
// back are compared with the source's. Throws KorError (nothing is left in the destination).
std::vector<CopiedTable> copy(Database& source, Database& destination);

} // namespace DatabaseCopy
