#pragma once

#include <QList>
#include <QString>

// A release of Kormelan that this installation medium upgrades: the key its installer wrote
// under the local machine's root, and the product name its program file carries.
struct KnownRelease {
    QString key;
    QString productName;
};

// The known releases, oldest first; the last one is the current release.
const QList<KnownRelease>& knownReleases();
