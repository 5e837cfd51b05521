#pragma once

// Writes that other users of the same database can meet: a row written only when it still
// holds what was read, the engine's refusals that pass when tried again, and the transaction
// that holds the write lock from its start.

#include "Errors.h"

#include <QStringList>
#include <QVariantList>
#include <functional>

class Database;
class QSqlError;

// Another user changed or removed the row since it was read; nothing was written. The subject
// names the row ("Bedrijf 1001 Jansen B.V., boekjaar 2015").
class ChangedMeanwhile : public DatabaseError {
public:
    enum class Write { Update, Delete };
    explicit ChangedMeanwhile(const QString& subject, Write write = Write::Update);
};

// The engine refused a write because another connection holds the data (busy, locked, or a
// serialization failure); the same write may pass when tried again.
class WriteConflict : public DatabaseError {
public:
    using DatabaseError::DatabaseError;
};

// Whether the engine's error is such a refusal.
bool isWriteConflict(const QSqlError& error);

// The statement that begins a transaction which may write: it takes the write lock (or the
// strictest isolation) at once, so that what it reads stays true until it commits.
QString writeTransactionStart(const QString& driverName);

// Columns of one table and the values (as stored) they hold or get.
struct ColumnValues {
    QStringList columns;
    QVariantList values;
    void add(const QString& column, const QVariant& value) {
        columns << column;
        values << value;
    }
};

// UPDATE of one row that still holds every value read (an empty value as NULL); the number of
// rows written (0 when another user changed or removed it).
int updateIfUnchanged(Database& db, const QString& table, const ColumnValues& set,
                      const ColumnValues& read);
// DELETE of one row on the same condition.
int deleteIfUnchanged(Database& db, const QString& table, const ColumnValues& read);

// Runs work in one write transaction and commits it. Refused by the engine because of another
// user (WriteConflict), everything is rolled back, undo runs and the whole is tried once more;
// a second refusal is reported in Dutch. Other failures roll back, run undo and pass on.
// Inside a running transaction work runs as part of it, without a retry.
void runWriteTransaction(Database& db, const std::function<void()>& work,
                         const std::function<void()>& undo = {});
