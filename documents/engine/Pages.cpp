#include "engine/Pages.h"

#include "Errors.h"
#include "SafeFile.h"
#include "SystemErrors.h"

#include <QBuffer>
#include <QDataStream>
#include <QFile>
#include <QFont>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <cmath>

namespace rpt {

namespace {

constexpr quint32 kMagic = 0x4B515250; // "KQRP"
constexpr quint32 kVersion = 1;
// Limits that no real document reaches; a count beyond them means a damaged file.
constexpr quint32 kMaxPages = 100000;
constexpr quint32 kMaxItems = 100000;

QDataStream& operator<<(QDataStream& s, const TextRun& r) {
    return s << r.rect << r.family << r.pointSize << r.bold << r.italic << qint32(r.alignment)
             << r.text;
}
QDataStream& operator>>(QDataStream& s, TextRun& r) {
    qint32 alignment = 0;
    s >> r.rect >> r.family >> r.pointSize >> r.bold >> r.italic >> alignment >> r.text;
    r.alignment = alignment;
    return s;
}
QDataStream& operator<<(QDataStream& s, const LineRun& r) {
    return s << r.line << r.width << r.style;
}
QDataStream& operator>>(QDataStream& s, LineRun& r) {
    return s >> r.line >> r.width >> r.style;
}
QDataStream& operator<<(QDataStream& s, const PictureRun& r) {
    return s << r.rect << r.image;
}
QDataStream& operator>>(QDataStream& s, PictureRun& r) {
    return s >> r.rect >> r.image;
}

template <typename T> void writeList(QDataStream& s, const QList<T>& items) {
    s << quint32(items.size());
    for (const T& item : items)
        s << item;
}

template <typename T> bool readList(QDataStream& s, QList<T>& items) {
    quint32 n = 0;
    s >> n;
    if (s.status() != QDataStream::Ok || n > kMaxItems)
        return false;
    items.reserve(n);
    for (quint32 i = 0; i < n; ++i) {
        T item;
        s >> item;
        if (s.status() != QDataStream::Ok)
            return false;
        items.append(std::move(item));
    }
    return true;
}

KorError damaged(const QString& path) {
    return KorError(QStringLiteral("Het bestand %1 is geen afdrukbestand van Kormelan of het is "
                                   "beschadigd.")
                        .arg(path));
}

} // namespace

QSizeF a4Points() {
    return QPageSize(QPageSize::A4).size(QPageSize::Point);
}

void PreparedPages::save(const QString& path) const {
    // Prepared pages live only in a run's private temporary folder: no need to force them to
    // disk (a print run of a year would wait for the disk four times per company).
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw KorError(QStringLiteral("Het bestand %1 kan niet geschreven worden: %2")
                           .arg(path, dutchSystemError(file.errorString())));
    QDataStream s(&file);
    s.setVersion(QDataStream::Qt_6_4);
    s << kMagic << kVersion << quint32(pages.size());
    for (const Page& page : pages) {
        s << page.size;
        writeList(s, page.texts);
        writeList(s, page.lines);
        writeList(s, page.pictures);
    }
    if (s.status() != QDataStream::Ok || !file.flush() || file.error() != QFileDevice::NoError)
        throw KorError(QStringLiteral("Het bestand %1 kan niet geschreven worden: %2")
                           .arg(path, dutchSystemError(file.errorString())));
}

PreparedPages PreparedPages::load(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw KorError(QStringLiteral("Het bestand %1 kan niet gelezen worden: %2")
                           .arg(path, dutchSystemError(file.errorString())));
    return read(file, path);
}

PreparedPages PreparedPages::read(QIODevice& device, const QString& path) {
    QDataStream s(&device);
    s.setVersion(QDataStream::Qt_6_4);
    quint32 magic = 0, version = 0, count = 0;
    s >> magic >> version;
    if (s.status() != QDataStream::Ok || magic != kMagic)
        throw damaged(path);
    if (version != kVersion)
        throw KorError(QStringLiteral("Het bestand %1 is door een andere versie van Kormelan "
                                      "gemaakt en kan niet gelezen worden.")
                           .arg(path));
    s >> count;
    if (s.status() != QDataStream::Ok || count > kMaxPages)
        throw damaged(path);
    PreparedPages result;
    for (quint32 i = 0; i < count; ++i) {
        Page page;
        s >> page.size;
        if (s.status() != QDataStream::Ok || !readList(s, page.texts) || !readList(s, page.lines) ||
            !readList(s, page.pictures))
            throw damaged(path);
        result.pages.append(std::move(page));
    }
    if (!s.atEnd())
        throw damaged(path);
    return result;
}

QString PreparedPages::textDump(bool withLines) const {
    auto mm = [](qreal points) { return int(std::lround(points / kPointsPerMm)); };
    QString out;
    for (int p = 0; p < pages.size(); ++p) {
        for (const TextRun& run : pages[p].texts) {
            const bool right = run.alignment & Qt::AlignRight;
            out += QStringLiteral("%1\t%2%3\t%4\n")
                       .arg(p + 1)
                       .arg(right ? QStringLiteral("R") : QStringLiteral("L"))
                       .arg(mm(right ? run.rect.right() : run.rect.left()))
                       .arg(run.text);
        }
        if (!withLines)
            continue;
        for (const LineRun& line : pages[p].lines)
            out += QStringLiteral("%1\t-\t%2-%3 %4\n")
                       .arg(p + 1)
                       .arg(mm(line.line.x1()))
                       .arg(mm(line.line.x2()))
                       .arg(line.style == LineRun::Dotted ? QStringLiteral("dotted")
                                                          : QStringLiteral("solid"));
    }
    return out;
}

int joinPreparedFiles(const QString& target, const QStringList* files) {
    if (target.isEmpty())
        return JoinNoTarget;
    if (!files)
        return JoinNoList;
    if (files->isEmpty())
        return JoinEmptyList;
    PreparedPages all;
    for (const QString& file : *files)
        all.append(PreparedPages::load(file));
    all.save(target);
    return JoinDone;
}

QFont runFont(const QString& family, qreal pointSize, bool bold, bool italic, qreal deviceDpi) {
    QFont font(family);
    font.setPointSizeF(pointSize * 72.0 / deviceDpi);
    font.setBold(bold);
    font.setItalic(italic);
    // The same advance widths on screen, paper and PDF: line breaks must not depend on the device.
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(false);
    return font;
}

void paintPage(QPainter& painter, const Page& page, const QRectF& target) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.translate(target.topLeft());
    painter.scale(target.width() / page.size.width(), target.height() / page.size.height());
    const qreal dpi = painter.device()->logicalDpiY();
    for (const PictureRun& picture : page.pictures)
        painter.drawImage(picture.rect, picture.image);
    for (const LineRun& line : page.lines) {
        QPen pen(Qt::black, line.width);
        pen.setCapStyle(Qt::FlatCap);
        if (line.style == LineRun::Dotted)
            pen.setDashPattern({1.0, 2.0});
        painter.setPen(pen);
        painter.drawLine(line.line);
    }
    painter.setPen(Qt::black);
    for (const TextRun& run : page.texts) {
        painter.setFont(runFont(run.family, run.pointSize, run.bold, run.italic, dpi));
        painter.drawText(run.rect, run.alignment | Qt::TextSingleLine, run.text);
    }
    painter.restore();
}

QByteArray pdfData(const PreparedPages& pages, const QString& title) {
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setPdfVersion(QPagedPaintDevice::PdfVersion_A1b);
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("Kormelan"));
        writer.setResolution(1200);
        writer.setPageLayout(
            QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
        QPainter painter;
        if (!painter.begin(&writer))
            throw KorError(QStringLiteral("Het PDF-bestand kan niet worden opgemaakt."));
        const QRectF full(QPointF(0, 0), QSizeF(writer.width(), writer.height()));
        for (int i = 0; i < pages.pageCount(); ++i) {
            if (i > 0)
                writer.newPage();
            paintPage(painter, pages.pages[i], full);
        }
        if (!painter.end())
            throw KorError(QStringLiteral("Het PDF-bestand kan niet worden opgemaakt."));
    }
    // The writer reports no failure of its own; a whole file ends with its trailer.
    if (!data.trimmed().endsWith("%%EOF"))
        throw KorError(QStringLiteral("Het PDF-bestand kan niet worden opgemaakt."));
    return data;
}

void writePdf(const PreparedPages& pages, const QString& path, const QString& title,
              const QString& databaseFile) {
    SafeFile::write(path, pdfData(pages, title), databaseFile);
}

} // namespace rpt
