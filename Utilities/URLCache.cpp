/*
 * Clearing goes through directory(), so the folder emptied is the one callers are given.
 */
#include "Utilities/URLCache.h"

#include "Utilities/AppPaths.h"
#include "Utilities/CacheFolderCleaner.h"

QString URLCache::directory()
{
    return AppPaths::cachesDirectory() + QStringLiteral("/URLCache");
}

void URLCache::removeAllCachedResponses()
{
    CacheFolderCleaner::clearContents(directory());
}
