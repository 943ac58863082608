#pragma once

#include <QString>

// Where Tovrela keeps its files. Every folder comes from the XDG/QStandardPaths locations, so
// tests point HOME and XDG_* at a temporary folder and nothing touches a real home.
class AppPaths
{
public:
    static QString bundleIdentifier(); // "com.Halvern.Tovrela"
    static QString documentsDirectory(); // task lists, task files, backups, offline events, log
    static QString applicationSupportDirectory(); // $XDG_DATA_HOME/com.Halvern.Tovrela
    static QString cachesDirectory(); // $XDG_CACHE_HOME/com.Halvern.Tovrela
    static QString configDirectory(); // $XDG_CONFIG_HOME/com.Halvern.Tovrela (Secrets.plist)

    // Organisation and application names, so QSettings() and QStandardPaths agree everywhere.
    static void applyApplicationIdentity();
};
