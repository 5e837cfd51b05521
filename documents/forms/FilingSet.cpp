#include "forms/FilingSet.h"

#include "forms/ReportForm.h"
#include "forms/ReportRegistry.h"
#include "filing/DocumentParts.h"
#include "Errors.h"
#include "Leftovers.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <mutex>

namespace KormelanDocuments {

QString jobTitle(const QString& companyName, int year) {
    // Joined, not formatted: a "%1" in the name stays text.
    return QStringLiteral("Kormelansrapport ") + companyName + u' ' + QString::number(year);
}

QString safeFileName(const QString& name) {
    static const QRegularExpression unsafe(QStringLiteral(R"([\\/:*?"<>|])"));
    // Control, format and separator characters (tabs, line breaks, direction overrides, line
    // and paragraph separators) go: they would make a name look like another one.
    QString safe;
    for (const char32_t c : name.toUcs4())
        if (const QChar::Category category = QChar::category(c);
            category != QChar::Other_Control && category != QChar::Other_Format &&
            category != QChar::Separator_Line && category != QChar::Separator_Paragraph)
            safe += QString::fromUcs4(&c, 1);
    safe.replace(unsafe, QStringLiteral("_"));
    return safe.trimmed();
}

QString jobFileName(const QString& companyName, int year) {
    return safeFileName(jobTitle(companyName, year)) + QStringLiteral(".pdf");
}

FilingSet::FilingSet(Database& db) : createReport(&KormelanDocuments::createReport), db_(db) {}

rpt::PreparedPages FilingSet::prepare(int company, int year, const QList<FilingPart>& parts) {
    // The folders of prepared pages that killed runs left; once per run.
    static std::once_flag cleaned;
    std::call_once(cleaned, [] {
        removeStaleLeftovers(QDir::temp(), QRegularExpression(QStringLiteral("^(kormelan-[A-Za-z0-9]{6})$")));
    });
    // Owner-only and removed with everything in it when this returns or throws.
    QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/kormelan-XXXXXX"));
    if (!folder.isValid())
        throw KorError(QStringLiteral("De tijdelijke map voor het afdrukken kan niet worden aangemaakt: %1")
                           .arg(folder.errorString()));
    QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QStringList files;
    for (const FilingPart& part : parts) {
        const QString partName = DocumentPartNames.value(part.part);
        if (onStep)
            onStep(partName);
        std::unique_ptr<ReportForm> report =
            part.reportClass.isEmpty() ? nullptr : createReport(part.reportClass, db_);
        if (!report) {
            if (onMissingReport)
                onMissingReport(part.part);
            continue;
        }
        report->open(company, year);
        const QString file = folder.filePath(
            (part.part == 0 ? QStringLiteral("Voorblad") : report->componentName()) + QStringLiteral(".QRP"));
        report->prepare().save(file);
        files << file;
    }
    if (files.isEmpty())
        return {};
    const QString total = folder.filePath(QStringLiteral("TotaalRapport.QRP"));
    rpt::joinPreparedFiles(total, &files);
    return rpt::PreparedPages::load(total);
}

} // namespace KormelanDocuments
