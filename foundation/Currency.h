#pragma once

#include <QString>

class Database;

// The currency of a database's amounts, read from its first software row. Each document reads it
// from the database it prints from, so a preview, a print run and an export agree.
namespace Currency {

enum Index { Gulden = 0, Euro = 1 };

// Euro when the first Software row (in key order) is Inviter 5, 'Euro'; guilders otherwise,
// also for an empty table.
Index decide(Database& db);

QString symbol(Index index);
QString name(Index index);
QString plural(Index index);

} // namespace Currency
