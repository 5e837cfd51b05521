#include "db/ParadoxImport.h"

#include "db/Database.h"
#include "db/Dialect.h"
#include "db/Schema.h"
#include "Errors.h"
#include "Prompter.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>

// pxlib's header declares C functions without saying so.
extern "C" {
#include <paradox.h>
}

#include <iconv.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

namespace {

// Paradox counts days from 1 January of year 1 (day 1); the Julian day number of day 0.
constexpr qint64 kParadoxDayZero = 1721425;

// The file of a table in the folder, its name compared without case ("OvGegevens.db").
QString fileIn(const QDir& folder, const QString& name) {
    for (const QString& entry : folder.entryList(QDir::Files))
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return folder.filePath(entry);
    return {};
}

// Texts of a table in its code page, as UTF-8.
class CodePage {
public:
    explicit CodePage(int number) {
        const QByteArray name = "CP" + QByteArray::number(number);
        cd_ = iconv_open("UTF-8", name.constData());
        if (cd_ == reinterpret_cast<iconv_t>(-1))
            throw KorError(QStringLiteral("de codetabel %1 van de tabel is onbekend").arg(number));
    }
    ~CodePage() { iconv_close(cd_); }
    CodePage(const CodePage&) = delete;
    CodePage& operator=(const CodePage&) = delete;

    QString decode(const char* bytes, size_t size) {
        QByteArray utf8(qsizetype(size * 4 + 4), Qt::Uninitialized);
        char* in = const_cast<char*>(bytes);
        char* out = utf8.data();
        size_t inLeft = size, outLeft = size_t(utf8.size());
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        if (iconv(cd_, &in, &inLeft, &out, &outLeft) == size_t(-1))
            throw KorError(QStringLiteral("de tekst bevat tekens die niet in de codetabel van de tabel bestaan"));
        utf8.truncate(utf8.size() - qsizetype(outLeft));
        return QString::fromUtf8(utf8);
    }

private:
    iconv_t cd_;
};

quint32 le32(const char* p) {
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return quint32(u[0]) | quint32(u[1]) << 8 | quint32(u[2]) << 16 | quint32(u[3]) << 24;
}

// The memo file beside a table. A memo longer than its field's leader lives in a block of the
// file: a block of its own (index 255) or one of up to 64 small memos sharing a block.
class MemoFile {
public:
    explicit MemoFile(const QString& path) {
        if (path.isEmpty())
            return;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw KorError(QStringLiteral("het memobestand %1 kan niet worden gelezen").arg(path));
        bytes_ = file.readAll();
        present_ = true;
    }

    // The memo of a field: its leader, then offset, size and modification number.
    QByteArray memo(const char* field, int length) const {
        const int leader = length - 10;
        const quint32 offset = le32(field + leader);
        const quint32 size = le32(field + leader + 4);
        if (size == 0)
            return {};
        if (size <= quint32(leader))
            return QByteArray(field, qsizetype(size));
        if (!present_)
            throw KorError(QStringLiteral("het memobestand (.MB) ontbreekt"));
        const qint64 block = offset & ~0xffu;
        const int index = int(offset & 0xffu);
        qint64 start = 0;
        if (index == 0xff) {
            if (at(block) != 2)
                throw damaged();
            start = block + 9;
        } else {
            const qint64 entry = block + 12 + 5 * index;
            if (at(block) != 3 || entry + 5 > bytes_.size())
                throw damaged();
            const int units = at(entry + 1);
            if (units == 0 || quint32((units - 1) * 16 + at(entry + 4)) != size)
                throw damaged();
            start = block + 16 * at(entry);
        }
        if (start + qint64(size) > bytes_.size())
            throw damaged();
        return bytes_.mid(start, qsizetype(size));
    }

private:
    int at(qint64 pos) const {
        return pos < bytes_.size() ? int(static_cast<unsigned char>(bytes_.at(pos))) : -1;
    }
    static KorError damaged() { return KorError(QStringLiteral("het memobestand (.MB) is beschadigd")); }

    QByteArray bytes_;
    bool present_ = false;
};

// A value as the table file holds it, before it takes the type of its column.
struct Cell {
    enum class Kind { Empty, Number, Text, Logical, Date } kind = Kind::Empty;
    double number = 0;
    QString text;
    bool logical = false;
    QDate date;
};

const char* kindName(Cell::Kind kind) {
    switch (kind) {
    case Cell::Kind::Number: return "een getal";
    case Cell::Kind::Text: return "een tekst";
    case Cell::Kind::Logical: return "een ja/nee-waarde";
    case Cell::Kind::Date: return "een datum";
    default: return "leeg";
    }
}

// The cell as its column wants it.
QVariant columnValue(const Cell& cell, const FieldDef& def) {
    if (cell.kind == Cell::Kind::Empty)
        return {};
    const auto refuse = [&] {
        return KorError(QStringLiteral("kolom \"%1\" krijgt %2").arg(def.name, QString::fromLatin1(kindName(cell.kind))));
    };
    switch (def.type) {
    case FieldType::Integer:
    case FieldType::SmallInt:
    case FieldType::AutoInc: {
        if (cell.kind != Cell::Kind::Number)
            throw refuse();
        const double low = def.type == FieldType::SmallInt ? std::numeric_limits<qint16>::min()
                                                           : std::numeric_limits<qint32>::min();
        const double high = def.type == FieldType::SmallInt ? std::numeric_limits<qint16>::max()
                                                            : std::numeric_limits<qint32>::max();
        if (std::trunc(cell.number) != cell.number)
            throw KorError(QStringLiteral("kolom \"%1\": %2 is geen geheel getal").arg(def.name).arg(cell.number));
        if (cell.number < low || cell.number > high)
            throw KorError(QStringLiteral("kolom \"%1\": %2 is te groot").arg(def.name).arg(cell.number));
        return qint32(cell.number);
    }
    case FieldType::Float:
        if (cell.kind != Cell::Kind::Number)
            throw refuse();
        return cell.number;
    case FieldType::Boolean:
        // Bound as a truth value: a server's boolean column takes no number.
        if (cell.kind == Cell::Kind::Logical)
            return cell.logical;
        if (cell.kind == Cell::Kind::Number && (cell.number == 0 || cell.number == 1))
            return cell.number == 1;
        throw refuse();
    case FieldType::Date:
        if (cell.kind != Cell::Kind::Date)
            throw refuse();
        return cell.date.toString(Qt::ISODate);
    case FieldType::String:
    case FieldType::Memo:
        if (cell.kind != Cell::Kind::Text)
            throw refuse();
        return cell.text;
    }
    throw refuse();
}

void recordError(pxdoc_t*, int level, const char* message, void* data) {
    if (level != PX_Warning)
        *static_cast<QString*>(data) = QString::fromUtf8(message);
}

// One open table file.
class TableFile {
public:
    explicit TableFile(const QString& path) {
        doc_ = PX_new3(recordError, nullptr, nullptr, nullptr, &error_);
        if (!doc_)
            throw KorError(QStringLiteral("onvoldoende geheugen"));
        // pxlib prints its warnings itself; the import reports what stops it.
        PX_set_parameter(doc_, "warning", "false");
        if (PX_open_file(doc_, QFile::encodeName(path).constData()) < 0)
            throw KorError(QStringLiteral("het bestand is geen leesbare Paradox-tabel") + reason());
    }
    ~TableFile() {
        PX_close(doc_);
        PX_delete(doc_);
    }
    TableFile(const TableFile&) = delete;
    TableFile& operator=(const TableFile&) = delete;

    pxdoc_t* doc() const { return doc_; }
    int records() const { return PX_get_num_records(doc_); }
    int fieldCount() const { return PX_get_num_fields(doc_); }
    const pxfield_t& field(int i) const { return PX_get_fields(doc_)[i]; }
    int codePage() const { return doc_->px_head->px_doscodepage; }
    QString reason() const { return error_.isEmpty() ? QString() : QStringLiteral(" (") + error_ + u')'; }

private:
    pxdoc_t* doc_ = nullptr;
    QString error_;
};

bool allZero(const char* data, int length) {
    for (int i = 0; i < length; ++i)
        if (data[i] != 0)
            return false;
    return true;
}

Cell readCell(const TableFile& table, const pxfield_t& field, char* data, CodePage& codePage,
              const MemoFile& memos) {
    Cell cell;
    const int length = field.px_flen;
    const auto failed = [&] { return KorError(QStringLiteral("veld \"%1\" is onleesbaar").arg(QString::fromLatin1(field.px_fname)) + table.reason()); };
    if (field.px_ftype == pxfMemoBLOb || field.px_ftype == pxfFmtMemoBLOb) {
        const QByteArray bytes = memos.memo(data, length);
        if (!bytes.isEmpty()) {
            // Memo texts may end in the terminating zero of the program that wrote them.
            const qsizetype end = bytes.indexOf('\0');
            cell.text = codePage.decode(bytes.constData(), size_t(end < 0 ? bytes.size() : end));
            cell.kind = cell.text.isEmpty() ? Cell::Kind::Empty : Cell::Kind::Text;
        }
        return cell;
    }
    // Paradox leaves every byte of an empty field zero.
    if (allZero(data, length))
        return cell;
    pxdoc_t* doc = table.doc();
    switch (field.px_ftype) {
    case pxfAlpha: {
        cell.text = codePage.decode(data, strnlen(data, size_t(length)));
        cell.kind = Cell::Kind::Text;
        break;
    }
    case pxfShort: {
        short value = 0;
        if (PX_get_data_short(doc, data, length, &value) < 0)
            throw failed();
        cell.kind = Cell::Kind::Number;
        cell.number = value;
        break;
    }
    case pxfLong:
    case pxfAutoInc:
    case pxfDate: {
        long value = 0;
        if (PX_get_data_long(doc, data, length, &value) < 0)
            throw failed();
        if (field.px_ftype == pxfDate) {
            cell.kind = Cell::Kind::Date;
            cell.date = QDate::fromJulianDay(kParadoxDayZero + value);
        } else {
            cell.kind = Cell::Kind::Number;
            cell.number = double(value);
        }
        break;
    }
    case pxfNumber:
    case pxfCurrency: {
        double value = 0;
        if (PX_get_data_double(doc, data, length, &value) < 0)
            throw failed();
        cell.kind = Cell::Kind::Number;
        cell.number = value;
        break;
    }
    case pxfBCD: {
        char* text = nullptr;
        const int found = PX_get_data_bcd(doc, reinterpret_cast<unsigned char*>(data), field.px_fdc, &text);
        if (found < 0)
            throw failed();
        if (found > 0) {
            bool ok = false;
            cell.number = QByteArray(text).toDouble(&ok);
            doc->free(doc, text);
            if (!ok)
                throw failed();
            cell.kind = Cell::Kind::Number;
        }
        break;
    }
    case pxfLogical: {
        char value = 0;
        if (PX_get_data_byte(doc, data, length, &value) < 0)
            throw failed();
        cell.kind = Cell::Kind::Logical;
        cell.logical = value != 0;
        break;
    }
    default:
        throw KorError(QStringLiteral("veld \"%1\" heeft een soort (%2) die niet wordt ondersteund")
                           .arg(QString::fromLatin1(field.px_fname))
                           .arg(int(field.px_ftype)));
    }
    return cell;
}

ParadoxImportResult::Table importTable(Database& db, const QDir& folder, const TableDef& def) {
    ParadoxImportResult::Table result{def.name};
    const QString path = fileIn(folder, def.name + QStringLiteral(".DB"));
    if (path.isEmpty())
        throw KorError(QStringLiteral("het bestand %1.DB ontbreekt in de map").arg(def.name));
    TableFile table(path);
    const MemoFile memos(fileIn(folder, def.name + QStringLiteral(".MB")));
    CodePage codePage(table.codePage());

    std::vector<const FieldDef*> columns;
    for (int i = 0; i < table.fieldCount(); ++i) {
        const QString name = QString::fromLatin1(table.field(i).px_fname);
        const FieldDef* column = def.field(name);
        if (!column)
            throw KorError(QStringLiteral("de kolom \"%1\" is onbekend").arg(name));
        columns.push_back(column);
    }
    QSqlQuery insert(db.connection());
    throwIfFailed(insert.prepare(def.insertStatement(columns)), insert);
    QByteArray record(PX_get_recordsize(table.doc()), Qt::Uninitialized);
    for (int r = 0; r < table.records(); ++r) {
        try {
            if (PX_get_record(table.doc(), r, record.data()) == nullptr)
                throw KorError(QStringLiteral("de rij is onleesbaar") + table.reason());
            ++result.read;
            char* data = record.data();
            for (int i = 0; i < table.fieldCount(); ++i) {
                const pxfield_t& field = table.field(i);
                insert.addBindValue(columnValue(readCell(table, field, data, codePage, memos), *columns[i]));
                data += field.px_flen;
            }
            throwIfFailed(insert.exec(), insert);
            ++result.written;
        } catch (const KorError& e) {
            throw KorError(QStringLiteral("rij %1: %2").arg(r + 1).arg(e.message()));
        }
    }
    return result;
}

} // namespace

int ParadoxImportResult::totalRead() const {
    int n = 0;
    for (const Table& t : tables)
        n += t.read;
    return n;
}

int ParadoxImportResult::totalWritten() const {
    int n = 0;
    for (const Table& t : tables)
        n += t.written;
    return n;
}

QStringList ParadoxImportResult::report() const {
    QStringList lines;
    for (const Table& table : tables)
        lines << QStringLiteral("  %1 gelezen %2, geschreven %3").arg(table.name.leftJustified(14)).arg(table.read).arg(table.written);
    for (const QString& change : Upgrade::describe(upgraded))
        lines << QStringLiteral("Bijgewerkt: ") + change;
    lines << QStringLiteral("Geïmporteerd: %1 tabellen, %2 rijen gelezen, %3 rijen geschreven naar %4")
                 .arg(tables.size())
                 .arg(totalRead())
                 .arg(totalWritten())
                 .arg(QDir::toNativeSeparators(databasePath));
    return lines;
}

namespace {

QDir sourceFolder(const QString& folder) {
    const QDir dir(folder);
    if (!dir.exists())
        throw KorError(QStringLiteral("De map %1 bestaat niet.").arg(QDir::toNativeSeparators(folder)));
    return dir;
}

// Every table of the folder into the new, empty database, then the upgrade check; one
// transaction, so a stop leaves nothing.
void importTables(Database& db, const QDir& dir, Progress& progress, ParadoxImportResult& result) {
    TransactionScope scope(db);
    Schema::migrate(db);
    progress.start(QStringLiteral("Importeren"), QStringLiteral("Tabellen importeren"),
                   int(Schema::tables().size()));
    // The progress ends on every path out.
    const std::unique_ptr<Progress, void (*)(Progress*)> finish(&progress,
                                                                 [](Progress* p) { p->finish(); });
    for (const TableDef& def : Schema::tables()) {
        progress.stepWith(QStringLiteral("Tabel %1").arg(def.name));
        try {
            result.tables.push_back(importTable(db, dir, def));
        } catch (const KorError& e) {
            throw KorError(QStringLiteral("Het importeren is afgebroken bij de tabel %1: %2. Er is "
                                          "geen database aangemaakt.")
                               .arg(def.name, e.message()));
        }
    }
    result.upgraded = Upgrade::run(db);
    scope.commit();
}

} // namespace

ParadoxImportResult ParadoxImport::importFolder(const QString& folder, const QString& databasePath,
                                                const QString& password, Progress& progress) {
    const QDir dir = sourceFolder(folder);
    ParadoxImportResult result;
    result.databasePath = databasePath;
    Schema::createWith(databasePath, password,
                       [&](Database& db) { importTables(db, dir, progress, result); });
    return result;
}

ParadoxImportResult ParadoxImport::importToServer(const QString& folder, const QString& conninfo,
                                                  Progress& progress) {
    const QDir dir = sourceFolder(folder);
    Database db(DatabaseTarget::server(conninfo), Database::Access::ReadWrite);
    if (!Dialect::hasNoTables(db))
        throw KorError(QStringLiteral("De database ") + conninfo +
                       QStringLiteral(" is niet leeg; er wordt niets in geïmporteerd."));
    ParadoxImportResult result;
    result.databasePath = DatabaseTarget::server(conninfo).description();
    importTables(db, dir, progress, result);
    Dialect::refreshStatistics(db);
    return result;
}
