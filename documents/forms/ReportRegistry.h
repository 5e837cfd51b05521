#pragma once

// The report classes by name, as the document table names them ("TQRBalansKlein").

#include <QStringList>
#include <memory>

class Database;
class ReportForm;

namespace KormelanDocuments {

// A new report of the class, or none for a name that has no report.
std::unique_ptr<ReportForm> createReport(const QString& className, Database& db);
QStringList reportClasses();

} // namespace KormelanDocuments
