#pragma once

#include <QString>
#include <functional>

class Progress;
class Prompter;

// "Importeren uit eerdere versie...": asks for the folder of an earlier release's tables and
// the folder of the new database, imports with the progress window and reports per table what
// it read and wrote. chooseFolder returns an empty text when the user cancels.
void runParadoxImport(Prompter& prompter, Progress& progress,
                      const std::function<QString(const QString& caption)>& chooseFolder);
