#include "db/Concurrency.h"

#include "db/Database.h"

#include <QSqlError>

namespace {

QString quoted(const QString& name) {
    return u'"' + name + u'"';
}

// "col" = ? for a value, "col" IS NULL for none: an empty value never equals itself in SQL.
QString condition(const ColumnValues& read, QVariantList& binds) {
    QStringList parts;
    for (int i = 0; i < read.columns.size(); ++i) {
        const QVariant& v = read.values.at(i);
        if (!v.isValid() || v.isNull()) {
            parts << quoted(read.columns.at(i)) + QStringLiteral(" IS NULL");
        } else {
            parts << quoted(read.columns.at(i)) + QStringLiteral(" = ?");
            binds << v;
        }
    }
    return parts.join(QStringLiteral(" AND "));
}

int run(Database& db, const QString& sql, const QVariantList& binds) {
    QSqlQuery q(db.connection());
    throwIfFailed(q.prepare(sql), q);
    for (const QVariant& v : binds)
        q.addBindValue(v);
    throwIfFailed(q.exec(), q);
    return q.numRowsAffected();
}

} // namespace

ChangedMeanwhile::ChangedMeanwhile(const QString& subject, Write write)
    : DatabaseError(
          (subject.isEmpty() ? QStringLiteral("De regel") : subject) +
          (write == Write::Update
               ? QStringLiteral(" is intussen door een andere gebruiker gewijzigd of verwijderd. "
                                "Uw invoer is bewaard; kies Verversen om de actuele gegevens te "
                                "laden.")
               : QStringLiteral(" is intussen door een andere gebruiker gewijzigd of verwijderd; "
                                "er is niets verwijderd. Kies Verversen om de actuele gegevens "
                                "te laden."))) {}

bool isWriteConflict(const QSqlError& error) {
    // SQLite: busy (5), locked (6) and their extended forms; PostgreSQL: serialization
    // failure, deadlock, lock not available.
    static const QStringList codes = {QStringLiteral("5"),     QStringLiteral("6"),
                                      QStringLiteral("261"),   QStringLiteral("262"),
                                      QStringLiteral("517"),   QStringLiteral("40001"),
                                      QStringLiteral("40P01"), QStringLiteral("55P03")};
    if (codes.contains(error.nativeErrorCode()))
        return true;
    const QString text = error.databaseText();
    return text.contains(QLatin1String("database is locked"), Qt::CaseInsensitive) ||
           text.contains(QLatin1String("database table is locked"), Qt::CaseInsensitive);
}

QString writeTransactionStart(const QString& driverName) {
    if (driverName == QLatin1String("QPSQL"))
        return QStringLiteral("BEGIN ISOLATION LEVEL SERIALIZABLE");
    return QStringLiteral("BEGIN IMMEDIATE");
}

int updateIfUnchanged(Database& db, const QString& table, const ColumnValues& set,
                      const ColumnValues& read) {
    QStringList sets;
    QVariantList binds;
    for (int i = 0; i < set.columns.size(); ++i) {
        sets << quoted(set.columns.at(i)) + QStringLiteral(" = ?");
        binds << set.values.at(i);
    }
    const QString where = condition(read, binds);
    return run(db,
               QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                   .arg(quoted(table), sets.join(QStringLiteral(", ")), where),
               binds);
}

int deleteIfUnchanged(Database& db, const QString& table, const ColumnValues& read) {
    QVariantList binds;
    const QString where = condition(read, binds);
    return run(db, QStringLiteral("DELETE FROM %1 WHERE %2").arg(quoted(table), where), binds);
}

void runWriteTransaction(Database& db, const std::function<void()>& work,
                         const std::function<void()>& undo) {
    if (db.inTransaction()) {
        work();
        return;
    }
    for (int attempt = 1;; ++attempt) {
        try {
            TransactionScope transaction(db);
            work();
            transaction.commit();
            return;
        } catch (const WriteConflict& e) {
            if (undo)
                undo();
            if (attempt == 2)
                throw WriteConflict(
                    QStringLiteral("De database is bezet door een andere gebruiker; er is niets "
                                   "opgeslagen. Probeer het over enkele ogenblikken opnieuw.\n(") +
                    e.message() + u')');
        } catch (...) {
            if (undo)
                undo();
            throw;
        }
    }
}
