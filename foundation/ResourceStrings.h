#pragma once

#include <QString>
#include <QVariant>
#include <initializer_list>

// The program's numbered texts (64960-65007). A line break is "\n".
QString resourceString(int id);

// Fills "%d" and "%s" from left to right with the given values.
QString formatMessage(const QString& pattern, std::initializer_list<QVariant> args);

inline QString resourceMessage(int id, std::initializer_list<QVariant> args) {
    return formatMessage(resourceString(id), args);
}
