#pragma once

#include <QString>

// The operating system's reasons for a failed file operation, which reach the program in
// English ("Permission denied"), said in Dutch.

// The reason for an errno value, in Dutch.
QString systemErrorText(int errorCode);

// A reason as Qt gives it (QFile::errorString and the like) in Dutch when it is one of the
// system's reasons; any other text as it is.
QString dutchSystemError(const QString& reason);

// Why the user cannot look into a data folder that exists (its rights), in Dutch; empty when
// it can, or when there is no such folder. Such a folder hides the database it may hold.
QString inaccessibleFolder(const QString& folder);
