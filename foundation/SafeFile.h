#pragma once

// The files the program writes for the user (PDFs): never over its own database, never half.

#include <QByteArray>
#include <QString>
#include <functional>

class Database;
class QFile;
class QIODevice;

namespace SafeFile {

// The hidden temporary file a write goes through, next to the file it becomes.
inline const QString kTemporaryPattern = QStringLiteral(".kormelan-XXXXXX.pdf");

// The SQLite file of an open database; empty for a database on a server, which has no files here.
QString databaseFile(const Database& db);

// Why no file may be written at path while the SQLite database at databaseFile is in use, in
// Dutch; empty when it may. Refused is a path in the database's folder or below it, and a path
// that is, or reaches through links, the database or one of its companions (-wal, -shm,
// -journal): both paths compared with their links, "." and ".." resolved, and existing files by
// device and inode, so a hard link to the database counts as the database.
QString clash(const QString& path, const QString& databaseFile);

// The same for a folder that files are to be written into.
QString folderClash(const QString& folder, const QString& databaseFile);

// Writes data to path through a temporary file beside it, read back before it replaces an older
// file in one step, so that a failed write leaves no half file and the older file as it was.
// Refuses what clash() refuses. writeThrough gives the device the bytes go through into the
// open temporary file (a test gives one that fails like a full disk); by default the file.
// Throws KorError.
void write(const QString& path, const QByteArray& data, const QString& databaseFile,
           const std::function<QIODevice&(QFile&)>& writeThrough = {});

} // namespace SafeFile
