#include "forms/HeadingTest.h"

#include "db/DataSet.h"

namespace KormelanDocuments {

namespace {

bool holds(const DataSet& lines, const QString& column, const QString& text) {
    if (!lines.findField(column))
        return false;
    // The column's own value comes back from a matching row; a miss gives nothing.
    return lines.lookup({column}, {text}, column).isValid();
}

} // namespace

bool headingHasFigures(const DataSet& lines, const QString& heading) {
    if (!lines.active())
        return false;
    return holds(lines, QStringLiteral("Groep"), heading) ||
           holds(lines, QStringLiteral("Rekening"), heading);
}

std::function<bool()> sectionCondition(const DataSet& lines, const QString& heading,
                                       std::function<bool()> own) {
    return [&lines, heading, own = std::move(own)] {
        if (!heading.isEmpty() && !headingHasFigures(lines, heading))
            return false;
        return !own || own();
    };
}

rpt::Printable& addTaggedHeading(rpt::Band& band, const DataSet& lines, const QString& heading,
                                 std::function<bool()> own) {
    band.beforePrint = sectionCondition(lines, heading, std::move(own));
    return band.label(0, 0, heading).bold();
}

} // namespace KormelanDocuments
