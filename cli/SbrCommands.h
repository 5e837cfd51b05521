#pragma once

// korcli's commands for filing through SBR: the taxonomy releases of the office, the check of
// a publication file and the writing of one.

#include <QString>
#include <QStringList>

class QTextStream;

// The SBR lines of korcli's usage text.
QString sbrUsage();

// "korcli taxonomie": lists the releases installed in the data folder's store; with
// "importeren PAD" it first installs the package at PAD. 0 done, 1 refused (said on err).
int taxonomyCommand(const QStringList& arguments, const QString& dataFolder, QTextStream& out, QTextStream& err);

// "korcli sbr-controle FILE": the findings on out; 0 without errors (warnings printed), 1 with
// errors or a refused file.
int checkCommand(const QString& file, const QString& dataFolder, QTextStream& out);
