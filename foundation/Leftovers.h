#pragma once

#include <QDateTime>
#include <QDir>
#include <QRegularExpression>

// Removes what a killed run of this program left in folder: the files and folders whose whole
// name own matches, when untouched for ten minutes before runStart. Entries with the same first
// capture of own (a database and its -wal and -shm) go together and count as touched when any
// of them was, so a file another run has in hand is never taken from it.
void removeStaleLeftovers(const QDir& folder, const QRegularExpression& own,
                          const QDateTime& runStart = QDateTime::currentDateTime());
