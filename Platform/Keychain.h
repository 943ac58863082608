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
    // No Secret Service or KWallet answered on the session bus (none runs, or there is no bus).
    static constexpr int statusNoKeyring = -25291;

    struct ReadResult
    {
        int status = statusItemNotFound;
        QString text;
    };

    // A failure in words for a console line: "no keyring answered", else "status -25306".
    static QString describe(int status);

    static QCoro::Task<ReadResult> read(const QString &service, const QString &key);
    static QCoro::Task<int> write(const QString &service, const QString &key, const QString &text);
    static QCoro::Task<int> remove(const QString &service, const QString &key);
};
