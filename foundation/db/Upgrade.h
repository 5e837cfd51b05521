#pragma once

#include "db/Field.h"

#include <QStringList>

class Database;

// Brings a database of an earlier release up to date in place: share prices stored as whole
// numbers become floating point, the older captions of chart lines 23, 46 and 52 are
// replaced, and a chart of an earlier release gets the lines for fiscal years from 2016. Runs at every opening, after the migrations, before anything else reads the tables.
namespace Upgrade {

enum Flag : int {
    SharePrices = 1, // a "Stukprijs" column of Toebal holds whole numbers only
    Captions = 2,    // a chart line 23, 46 or 52 still has its older caption
    Chart2016 = 4,   // the chart has no lines for fiscal years from 2016
};
using Flags = int;

// What the database still needs. Reads only; a missing table needs nothing.
Flags inspect(Database& db);

// What the flags stand for, one Dutch sentence each.
QStringList describe(Flags flags);

// Applies what the flags ask for in one transaction. Every flag must be cleared afterwards;
// otherwise nothing is kept and it fails with the upgrade's error.
void apply(Database& db, Flags flags);

// Inspects and applies when something is to do; returns what was done.
Flags run(Database& db);

// Gives a column another type, keeping its rows and values (a whole number 100 stays 100.0 as
// a floating-point number). Only Integer and Float are supported; runs in the caller's
// transaction when one is open.
void changeColumnType(Database& db, const QString& table, const QString& column, FieldType type);

} // namespace Upgrade
