#pragma once

#include <QCoro/QCoroTask>
#include <QString>

// The desktop keychain (Secret Service or KWallet through QtKeychain). Every item is addressed
// by its service and key; nothing here enumerates or removes items it was not named, so the
// program only ever touches its own. Results carry the status numbers the console lines
// report: 0 for success, -25300 for an item that does not exist.
class Keychain
{
public:
    static constexpr int statusSuccess = 0;
    static constexpr int statusItemNotFound = -25300;

    struct ReadResult
    {
        int status = statusItemNotFound;
        QString text;
    };

    static QCoro::Task<ReadResult> read(QString service, QString key);
    static QCoro::Task<int> write(QString service, QString key, QString text);
    static QCoro::Task<int> remove(QString service, QString key);
};
