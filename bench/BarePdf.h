#pragma once

// The floor of writing a PDF: the text runs of prepared pages drawn by a bare QPdfWriter loop,
// without the engine's fonts, rules, pictures or PDF/A work.
#include "engine/Pages.h"

#include <QFont>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

namespace KormelanBench {

inline void drawBarePdf(const rpt::PreparedPages& pages, const QString& path) {
    QPdfWriter writer(path);
    writer.setResolution(1200);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
    QPainter painter(&writer);
    const qreal scale = 1200.0 / 72.0;
    for (int i = 0; i < pages.pageCount(); ++i) {
        if (i > 0)
            writer.newPage();
        for (const rpt::TextRun& run : pages.pages[i].texts) {
            QFont font(run.family);
            font.setPointSizeF(run.pointSize);
            font.setBold(run.bold);
            painter.setFont(font);
            const QRectF r(run.rect.topLeft() * scale, run.rect.size() * scale);
            painter.drawText(r, run.alignment, run.text);
        }
    }
    painter.end();
}

} // namespace KormelanBench
