#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantMap>

// One connection to the Kormelan database (SQLite through QtSql). The schema declares no
// references, so foreign keys stay off; WAL and a busy timeout let a second program read along.
class Database {
public:
    enum class Access { ReadWrite, ReadOnly };
    // Opens (creating the file when missing) the database at path. Throws DatabaseError.
    // Read-only opens an existing file as it is: nothing is created and no setting is changed.
    explicit Database(const QString& path, const QString& password = {},
                      Access access = Access::ReadWrite);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    QSqlDatabase connection() const;
    const QString& path() const { return path_; }

    bool inTransaction() const { return inTransaction_; }
    void startTransaction();
    void commit();
    void rollback();

    // Runs one statement with named parameters (":Name" -> value). Throws DatabaseError.
    QSqlQuery exec(const QString& sql, const QVariantMap& params = {});
    // The first column of the first row, or an invalid value when there is none.
    QVariant scalar(const QString& sql, const QVariantMap& params = {});

    int userVersion();
    void setUserVersion(int version);

private:
    QString connectionName_;
    QString path_;
    bool inTransaction_ = false;
    bool readOnly_ = false;
};

class QSqlError;

// The message for an engine error: for the common failures a Dutch sentence saying what
// happened and what to do, with the engine's text after it; otherwise the engine's text.
QString engineMessage(const QSqlError& error);

// Throws DatabaseError with the engine's message (WriteConflict when another connection holds
// the data).
[[noreturn]] void throwEngineError(const QSqlError& error);
// The same when ok is false.
void throwIfFailed(bool ok, const QSqlQuery& query);

// "Start one unless one is running": commits and rolls back only a transaction it began itself.
class TransactionScope {
public:
    explicit TransactionScope(Database& db);
    ~TransactionScope();
    TransactionScope(const TransactionScope&) = delete;
    TransactionScope& operator=(const TransactionScope&) = delete;

    void commit();
    bool owns() const { return owns_; }

private:
    Database& db_;
    bool owns_ = false;
};
