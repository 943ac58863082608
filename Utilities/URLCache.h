#pragma once

#include <QString>

// Our URL cache: the one folder network clients keep cached responses in
// (a QNetworkDiskCache there), cleared when a new build starts.
class URLCache
{
public:
    static QString directory(); // <caches>/URLCache
    // Removes every cached response; the folder itself stays. Links inside are removed, never
    // followed.
    static void removeAllCachedResponses();
};
