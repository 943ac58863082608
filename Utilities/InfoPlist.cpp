/*
 * Builds a property list in memory from build-time macros; Secrets searches it last for the Google
 * client identifier.
 */
#include "Utilities/InfoPlist.h"

#include <QVariantList>

#ifndef TOVRELA_GOOGLE_PLIST_CLIENT_ID
#define TOVRELA_GOOGLE_PLIST_CLIENT_ID ""
#endif
#ifndef TOVRELA_GOOGLE_URL_SCHEME
#define TOVRELA_GOOGLE_URL_SCHEME ""
#endif

QVariantMap InfoPlist::values()
{
    QVariantMap values;
    values.insert(QStringLiteral("CFBundleVersion"), QStringLiteral(TOVRELA_BUILD_NUMBER));
    const QString clientID = QStringLiteral(TOVRELA_GOOGLE_PLIST_CLIENT_ID);
    if (!clientID.isEmpty())
        values.insert(clientIDKey(), clientID);
    const QString scheme = QStringLiteral(TOVRELA_GOOGLE_URL_SCHEME);
    if (!scheme.isEmpty()) {
        QVariantMap urlType;
        // Both lists are needed: Secrets::loadKey walks a list of URL types, then the list of
        // schemes inside each.
        urlType.insert(QStringLiteral("CFBundleURLSchemes"), QVariantList {scheme});
        values.insert(QStringLiteral("CFBundleURLTypes"), QVariantList {urlType});
    }
    return values;
}
