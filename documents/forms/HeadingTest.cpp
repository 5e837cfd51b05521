#include "forms/HeadingTest.h"

#include "db/DataSet.h"
#include "figures/NotesRow.h"

namespace KormelanDocuments {

bool headingHasFigures(const DataSet& lines, const QString& heading) {
    return NotesRow::linesHold(lines, heading);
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
