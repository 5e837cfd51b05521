#pragma once

// Pieces of the step wizards' pages.

#include <QStringList>

class QLabel;
class QWidget;

// A word-wrapped text, bold when asked.
QLabel* wizardText(const QString& text, bool bold = false);
// A page of paragraphs, one under the other, from the top.
QWidget* wizardTextPage(const QStringList& paragraphs);
