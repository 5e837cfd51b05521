#include "Currency.h"

#include "db/Database.h"

namespace Currency {

Index decide(Database& db) {
    QSqlQuery q = db.exec(QStringLiteral("SELECT \"Inviter\", \"Software\" FROM \"Software\" "
                                         "ORDER BY \"Regel\" LIMIT 1"));
    if (q.next() && q.value(0).toInt() == 5 && q.value(1).toString() == u"Euro")
        return Euro;
    return Gulden;
}

QString symbol(Index index) {
    return index == Euro ? QStringLiteral("€") : QStringLiteral("ƒ");
}

QString name(Index index) {
    return symbol(index);
}

QString plural(Index index) {
    return index == Euro ? QStringLiteral("euro's") : QStringLiteral("guldens");
}

} // namespace Currency
