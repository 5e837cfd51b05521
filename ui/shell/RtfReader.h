#pragma once

#include <QString>
#include <memory>

class QTextDocument;

// Reads the rich text the program ships (paragraphs, line breaks, tabs, bold, italic,
// underline, font sizes, \'xx and \uN characters) into a text document. Unknown control words
// and destinations (font and colour tables, pictures, \* groups) are skipped.
namespace RtfReader {

std::unique_ptr<QTextDocument> parse(const QByteArray& rtf);
// Throws KorError naming the file when it can not be read.
std::unique_ptr<QTextDocument> readFile(const QString& path);

} // namespace RtfReader
