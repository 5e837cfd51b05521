#pragma once

#include <QList>
#include <QString>
#include <utility>
#include <memory>

class QSettings;
struct DatabaseTarget;

// A two-level settings store (section, value name) under one key of the registry on Windows;
// elsewhere an INI file per scope, with the same sections and value names.
class SettingsStore {
public:
    enum class Scope {
        User,         // per-user window settings: Software\Valdor\Kormelan 2015++\19.0
        Machine,      // machine-wide basic data and options, same path on the local machine
        Installation, // SOFTWARE\Valdor\Kormelan 2015++ on the local machine (section "19.0")
    };

    explicit SettingsStore(Scope scope);
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    Scope scope() const { return scope_; }

    int readInteger(const QString& section, const QString& name, int defaultValue) const;
    bool readBool(const QString& section, const QString& name, bool defaultValue) const;
    QString readString(const QString& section, const QString& name,
                       const QString& defaultValue = {}) const;

    void writeInteger(const QString& section, const QString& name, int value);
    void writeBool(const QString& section, const QString& name, bool value);
    void writeString(const QString& section, const QString& name, const QString& value);

    bool sectionExists(const QString& section) const;
    bool valueExists(const QString& section, const QString& name) const;
    void sync();

    // The key the scope lives under, as written in the registry.
    static QString keyPath(Scope scope);
    // Folder of the INI files: KORMELAN_CONFIG_DIR, else the user's configuration folder.
    static QString configRoot();

private:
    QString path(const QString& section, const QString& name) const;
    Scope scope_;
    std::unique_ptr<QSettings> settings_;
};

// Where the database lives and how it is opened.
namespace DataLocation {

inline const QString kAlias = QStringLiteral("Kormelan");
inline const QString kDatabaseFile = QStringLiteral("Kormelan.db");

// The folder named by the alias "Kormelan": KORMELAN_DATA_DIR, else the machine setting
// Database/Kormelan, else the user's data folder.
QString dataFolder();

// The database in use: a shared PostgreSQL database when the machine setting Database/Soort is
// "PostgreSQL" (and KORMELAN_DATA_DIR is not set), else the SQLite file of dataFolder(). The
// server is named by Database/Dienst (a service of the service file) or by Database/Server,
// Poort, Naam and Rol; the password is left to libpq's password file.
DatabaseTarget target();

// A libpq connection string of keyword/value pairs, each value quoted; empty values left out.
QString conninfo(const QList<std::pair<QString, QString>>& pairs);
QString databasePath(const QString& folder);

// The table password; a setting, never written by the program itself.
QString tablePassword();

} // namespace DataLocation
