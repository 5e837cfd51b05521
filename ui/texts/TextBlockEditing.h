#pragma once

#include "texts/TextBlocks.h"

class Database;
class Prompter;
class QWidget;
class TextBlockDocument;
class TemplateEditor;

// Edits a document's text block for a scope: the editor opens on the scope's own text, or else
// on what the document would print without it (which "&Standaard" restores), offering the
// fields of the document's data set (the document is open, so its fields are known). After OK
// and Yes the text is stored by the rule: a text equal to that standard removes the scope's
// row. companyText is "client number + name: year", shown in the title of a company scope.
// run shows the editor and answers its result (tests drive it; by default it runs modally).
// Answers whether the table changed.
bool editTextBlock(QWidget* parent, Prompter& prompter, Database& db, TextBlockDocument& document,
                   const QString& key, const TextBlocks::Scope& scope, const QString& companyText,
                   const std::function<int(TemplateEditor&)>& run = {});
