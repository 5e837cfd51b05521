#pragma once

#include <QString>

class Database;

namespace Schema {

// Adds the supplied rows of one table that it does not hold yet (by key); stored rows stay as
// they are. For a chart of an earlier release that lacks the lines a later one supplies.
void loadMissingReferenceRows(Database& db, const QString& tableName);

} // namespace Schema
