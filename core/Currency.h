#pragma once

#include <QString>

class Database;

// The one currency of all amounts, decided at start from the first software row.
namespace Currency {

enum Index { Gulden = 0, Euro = 1 };

Index current();
void setCurrent(Index index);
// Euro when the first Software row (in key order) is Inviter 5, 'Euro'; guilders otherwise,
// also for an empty table.
Index decide(Database& db);

QString symbol(Index index = current());
QString name(Index index = current());
QString plural(Index index = current());

} // namespace Currency
