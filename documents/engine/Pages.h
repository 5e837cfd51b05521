#pragma once

// Prepared pages: what a report looks like once laid out, independent of any device. Saved to
// and loaded from the engine's own file format, joined, painted on any QPainter, written to PDF.
// Coordinates are points (1/72 inch) from the page's top left corner.

#include <QImage>
#include <QLineF>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

class QFont;
class QIODevice;
class QPainter;

namespace rpt {

struct TextRun {
    QRectF rect;
    QString family;
    qreal pointSize = 10;
    bool bold = false;
    bool italic = false;
    int alignment = 0; // Qt::Alignment flags
    QString text;
};

struct LineRun {
    enum Style : quint8 { Solid = 0, Dotted = 1 };
    QLineF line;
    qreal width = 0.5;
    quint8 style = Solid;
};

struct PictureRun {
    QRectF rect;
    QImage image;
};

struct Page {
    QSizeF size; // points
    QList<TextRun> texts;
    QList<LineRun> lines;
    QList<PictureRun> pictures;
};

// A4 portrait in points.
QSizeF a4Points();
constexpr qreal kPointsPerMm = 72.0 / 25.4;

class PreparedPages {
public:
    QList<Page> pages;

    int pageCount() const { return int(pages.size()); }
    // Throws KorError when the file cannot be written.
    void save(const QString& path) const;
    // Throws KorError with a clear message for a missing, foreign or damaged file.
    static PreparedPages load(const QString& path);
    // The same from an open device; name is what the messages call it.
    static PreparedPages read(QIODevice& device, const QString& name);
    void append(const PreparedPages& other) { pages += other.pages; }

    // One line per text run in page order: "page<TAB>column<TAB>text", the column being "L"
    // and the left edge or "R" and the right edge in whole millimetres from the page's left
    // edge. With lines, each rule adds "page<TAB>-<TAB>x1-x2 style".
    QString textDump(bool withLines = false) const;
};

// Result codes of joining prepared files.
enum JoinResult { JoinDone = 0, JoinNoTarget = -1, JoinNoList = -2, JoinEmptyList = -3 };
// Appends the pages of every file, in order, and saves them under target. A file that cannot
// be read throws KorError.
int joinPreparedFiles(const QString& target, const QStringList* files);

// Paints one page into the target rectangle of the painter's device (the page is scaled to it).
void paintPage(QPainter& painter, const Page& page, const QRectF& target);

// All pages as a PDF/A-1b file with embedded fonts, whole (ending in its trailer). Throws
// KorError on failure.
QByteArray pdfData(const PreparedPages& pages, const QString& title);
// Writes pdfData to path as SafeFile::write does: never over the SQLite database at
// databaseFile (empty: none to guard) or into its folder, never leaving half a file or an older
// file spoilt. Throws KorError on failure.
void writePdf(const PreparedPages& pages, const QString& path, const QString& title,
              const QString& databaseFile);

// The font a run asks for, at the size that paints pointSize points under a painter whose
// device has the given logical resolution and whose transform maps points to device pixels.
QFont runFont(const QString& family, qreal pointSize, bool bold, bool italic, qreal deviceDpi);

} // namespace rpt
