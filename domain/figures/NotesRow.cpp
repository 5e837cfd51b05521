#include "figures/NotesRow.h"

#include "db/Database.h"
#include "db/Schema.h"

namespace NotesRow {

namespace {

const QString kNummer = QStringLiteral("Bedrijfsnummer");
const QString kJaar = QStringLiteral("Boekjaar");

QString quoted(const QString& name) {
    return u'"' + name + u'"';
}

QVariant stored(const UpdateRecord& record, const QString& field) {
    return Field::toStorage(record.value(field));
}

bool holds(const DataSet& lines, const QString& column, const QString& text) {
    if (!lines.findField(column))
        return false;
    // The column's own value comes back from a matching row; a miss gives nothing.
    return lines.lookup({column}, {text}, column).isValid();
}

} // namespace

QStringList columns(const QString& table) {
    QStringList names;
    for (const FieldDef& f : Schema::table(table)->fields)
        if (f.name != kNummer && f.name != kJaar)
            names << f.name;
    return names;
}

QString viewSql(const QString& table, const QString& alias, const PriorColumns& prior,
                const QStringList& extra) {
    const QString vorig = alias + QStringLiteral("Vorig");
    QStringList select = {QStringLiteral("k.\"Bedrijfsnummer\""), QStringLiteral("k.\"Boekjaar\"")};
    for (const QString& c : columns(table))
        select << alias + u'.' + quoted(c);
    for (const auto& [column, name] : prior)
        select << QStringLiteral("%1.%2 AS %3").arg(vorig, quoted(column), quoted(name));
    select << QStringLiteral("k.\"Boekjaar\" - 1 AS \"Boekjaar_1\"");
    select << extra;
    return QStringLiteral(
               "SELECT %1 FROM (SELECT CAST(:Bedrijfsnummer AS INTEGER) AS \"Bedrijfsnummer\", "
               "CAST(:Boekjaar AS INTEGER) AS \"Boekjaar\") k "
               "LEFT JOIN %2 %3 ON %3.\"Bedrijfsnummer\" = k.\"Bedrijfsnummer\" "
               "AND %3.\"Boekjaar\" = k.\"Boekjaar\" "
               "LEFT JOIN %2 %4 ON %4.\"Bedrijfsnummer\" = k.\"Bedrijfsnummer\" "
               "AND %4.\"Boekjaar\" = k.\"Boekjaar\" - 1")
        .arg(select.join(QStringLiteral(", ")), quoted(table), alias, vorig);
}

void create(Database& db, const QString& table, int company, int year) {
    db.exec(QStringLiteral("INSERT INTO %1 (\"Bedrijfsnummer\", \"Boekjaar\") VALUES (:n, :y) "
                           "ON CONFLICT DO NOTHING")
                .arg(quoted(table)),
            {{QStringLiteral("n"), company}, {QStringLiteral("y"), year}});
}

void apply(Database& db, const QString& table, const PriorColumns& prior,
           const UpdateRecord& record) {
    const QVariantMap key = {{QStringLiteral("on"), record.oldValue(kNummer)},
                             {QStringLiteral("oy"), record.oldValue(kJaar)}};
    auto update = [&](const QList<std::pair<QString, QString>>& columnFields, const QString& year) {
        QStringList set;
        QVariantMap params = key;
        for (int i = 0; i < columnFields.size(); ++i) {
            set << QStringLiteral("%1 = :p%2").arg(quoted(columnFields[i].first)).arg(i);
            params.insert(QStringLiteral("p%1").arg(i), stored(record, columnFields[i].second));
        }
        db.exec(QStringLiteral("UPDATE %1 SET %2 WHERE \"Boekjaar\" = %3 AND "
                               "\"Bedrijfsnummer\" = :on")
                    .arg(quoted(table), set.join(QStringLiteral(", ")), year),
                params);
    };
    QList<std::pair<QString, QString>> own;
    for (const QString& c : columns(table))
        own.append({c, c});
    update(own, QStringLiteral(":oy"));
    update(prior, QStringLiteral(":oy - 1"));
}

QString linesSql(const QString& table, const QString& type, bool pm) {
    const QString amounts = QStringLiteral("(Lines.\"Saldo\" <> 0 OR Prior.\"Saldo\" <> 0)");
    return QStringLiteral(
               "SELECT Grootboekrekening.\"Groepsnaam\" AS \"Groep\", "
               "Grootboekrekening.\"Omschrijving\" AS \"Rekening\", Lines.\"Saldo\", "
               "Prior.\"Saldo\" AS \"Saldo_1\"%1 "
               "FROM %2 Lines JOIN %2 Prior "
               "ON Prior.\"Bedrijfsnummer\" = Lines.\"Bedrijfsnummer\" "
               "AND Prior.\"Boekjaar\" = Lines.\"Boekjaar\" - 1 "
               "AND Prior.\"Rekeningnummer\" = Lines.\"Rekeningnummer\" "
               "JOIN \"Rekening\" Grootboekrekening "
               "ON Lines.\"Rekeningnummer\" = Grootboekrekening.\"Rekeningnummer\" "
               "WHERE Grootboekrekening.\"Type\" = '%3' "
               "AND (Lines.\"Saldo\" IS NOT NULL OR Prior.\"Saldo\" IS NOT NULL) "
               "AND %4 "
               "AND Lines.\"Bedrijfsnummer\" = :Bedrijfsnummer AND Lines.\"Boekjaar\" = :Boekjaar")
        .arg(pm ? QStringLiteral(", Lines.\"PM\"") : QString(), quoted(table), type,
             pm ? QStringLiteral("(%1 OR (Lines.\"Saldo\" = 0 AND Lines.\"PM\" = TRUE))").arg(amounts)
                : amounts);
}

bool linesHold(const DataSet& lines, const QString& name) {
    if (!lines.active())
        return false;
    return holds(lines, QStringLiteral("Groep"), name) ||
           holds(lines, QStringLiteral("Rekening"), name);
}

} // namespace NotesRow
