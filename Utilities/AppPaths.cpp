/*
 * Derives the program's folders from Qt's standard locations by appending the bundle identifier,
 * and sets the names Qt knows the program by. The paths are only put together here; no folder is
 * created.
 */
#include "Utilities/AppPaths.h"

#include <QCoreApplication>
#include <QStandardPaths>

namespace {

QString location(QStandardPaths::StandardLocation type)
{
    return QStandardPaths::writableLocation(type);
}

} // namespace

QString AppPaths::bundleIdentifier()
{
    return QStringLiteral(TOVRELA_BUNDLE_ID);
}

QString AppPaths::documentsDirectory()
{
    return location(QStandardPaths::DocumentsLocation);
}

QString AppPaths::applicationSupportDirectory()
{
    // The generic locations leave out the organisation and application names, so this path is the
    // same before and after applyApplicationIdentity().
    return location(QStandardPaths::GenericDataLocation) + u'/' + bundleIdentifier();
}

QString AppPaths::cachesDirectory()
{
    return location(QStandardPaths::GenericCacheLocation) + u'/' + bundleIdentifier();
}

QString AppPaths::configDirectory()
{
    return location(QStandardPaths::GenericConfigLocation) + u'/' + bundleIdentifier();
}

void AppPaths::applyApplicationIdentity()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Halvern"));
    QCoreApplication::setOrganizationDomain(QStringLiteral("halvern.com"));
    QCoreApplication::setApplicationName(QStringLiteral("Tovrela"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TOVRELA_VERSION));
}
