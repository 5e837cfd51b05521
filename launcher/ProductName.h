#pragma once

#include <QString>

// The product name a program file carries, read from the file without starting it; empty when
// the file carries none or cannot be read.
// Windows: the ProductName of the file's version information. Elsewhere: the entry
// "ProductName=..." of the file's ELF section ".kormelan_version", which holds NUL-terminated
// "Name=Value" entries in UTF-8.
QString productNameOf(const QString& programFile);
