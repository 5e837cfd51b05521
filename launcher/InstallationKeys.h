#pragma once

#include <QString>

// The value InstallDir of a release's key (a path under the local machine's root, written with
// a leading backslash); empty when the key or the value is not there.
// Windows: the machine's registry. Elsewhere: the machine-wide settings store, in which the key
// "\SOFTWARE\<maker>\<product>\<version>" is the section <version> of the store of
// <maker>/<product> (/etc/xdg/Valdor/Kormelan 2015++.conf). The environment variable
// KORVERSIONCHECK_SETTINGS_DIR names another folder to read that store from; nothing is written.
QString installDirOf(const QString& key);
