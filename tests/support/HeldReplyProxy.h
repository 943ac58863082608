#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

// An HTTP relay on 127.0.0.1 in front of a fake server, for tests of interleavings: while
// `holding` is set, answers are kept back until the test releases them, in any order it
// chooses. Requests still reach the server at once; only the answers wait.
class HeldReplyProxy : public QObject
{
    Q_OBJECT

public:
    // target: the server's root, e.g. http://127.0.0.1:1234
    explicit HeldReplyProxy(QUrl target, QObject *parent = nullptr);

    // Closes every connection on both sides; owners call it (and let events run) before the
    // target server goes, so the server never deletes a connection that is still closing.
    void shutdown();

    // The relay's root; append the same paths as on the target.
    QUrl url(const QString &path) const;

    bool holding = false;

    int heldCount() const { return int(m_held.size()); }
    // "GET /calendar/v3/..." of each held answer, oldest first.
    QStringList heldRequests() const;
    // Sends the held answer at that position (of heldRequests()).
    void release(int index);
    // The first held answer whose request line contains the text; false when none does.
    bool releaseMatching(const QString &text);
    void releaseAll();
    // Waits (processing events) until at least n answers are held.
    bool waitForHeld(int count, int timeoutMilliseconds = 10000);

Q_SIGNALS:
    void answerHeld();

private:
    struct Held
    {
        QPointer<QTcpSocket> socket;
        QString requestLine;
        QByteArray answer;
    };

    void readFrom(QTcpSocket *socket);
    void relay(QTcpSocket *socket, const QByteArray &method, const QByteArray &path,
        const QList<QPair<QByteArray, QByteArray>> &headers, const QByteArray &body);

    QUrl m_target;
    QTcpServer m_server;
    QNetworkAccessManager m_network;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    QList<Held> m_held;
};
