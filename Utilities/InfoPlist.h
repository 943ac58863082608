#pragma once

#include <QString>
#include <QVariantMap>

// The program's own property list: the few values a macOS bundle would carry in Info.plist,
// compiled in by CMake (TOVRELA_GOOGLE_PLIST_CLIENT_ID, TOVRELA_GOOGLE_URL_SCHEME).
class InfoPlist
{
public:
    // Name of the sign-in client's client-identifier entry.
    static QString clientIDKey() { return QStringLiteral("GIDClientID"); }

    // "CFBundleVersion"; the client-identifier entry and "CFBundleURLTypes" only when set.
    static QVariantMap values();
};
