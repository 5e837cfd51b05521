#pragma once

// The heading test of the notes and valuation-principles documents: a section band that carries
// its heading as a tagged label prints only when the document's lines query (balance or
// profit-and-loss lines, columns Groep and Rekening) holds figures under that heading, so a
// section about an item the figures do not have is left out whatever its own fields hold.

#include "engine/Report.h"

#include <QString>
#include <functional>

class DataSet;

namespace KormelanDocuments {

// Whether the lines hold a row whose Groep equals the heading, or else one whose Rekening equals
// it (exact, case-sensitive). Lines that are closed or lack the column hold nothing.
bool headingHasFigures(const DataSet& lines, const QString& heading);

// The print condition of a section band: its heading has figures in the lines (an empty heading
// means the band carries no tagged heading and always passes) and, when given, the section's own
// condition holds. The lines are searched when the band is about to print.
std::function<bool()> sectionCondition(const DataSet& lines, const QString& heading,
                                       std::function<bool()> own = {});

// Puts the tagged heading on a section band (bold, at the band's top) and makes the band print
// only under sectionCondition.
rpt::Printable& addTaggedHeading(rpt::Band& band, const DataSet& lines, const QString& heading,
                                 std::function<bool()> own = {});

} // namespace KormelanDocuments
