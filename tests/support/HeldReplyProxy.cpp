/*
 * Passes HTTP requests from local sockets on to a target server and can keep the finished answers
 * in a queue. Bytes from a client collect in a buffer per socket until a whole request has
 * arrived, which then goes out through the network manager. When its reply finishes, a complete
 * answer is built as one byte array and either written to the socket or appended to the held list,
 * from which the release methods take it by position or by text. The steps are driven by signals,
 * so a test has to let the event loop run for requests to move on.
 */
#include "tests/support/HeldReplyProxy.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTest>

HeldReplyProxy::HeldReplyProxy(QUrl target, QObject *parent)
    : QObject(parent), m_target(std::move(target))
{
    // Port 0 lets the system pick a free port, which url() reads back from the server.
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
            connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                // The entry must go with its socket, because shutdown() uses the keys of this hash
                // as live pointers.
                m_buffers.remove(socket);
                socket->deleteLater();
            });
        }
    });
}

void HeldReplyProxy::shutdown()
{
    m_held.clear();
    m_server.close();
    // Works on a copy of the keys: abort() can emit disconnected at once, and that handler removes
    // the entry from m_buffers during the loop.
    const QList<QTcpSocket *> sockets = m_buffers.keys();
    for (QTcpSocket *socket : sockets)
        socket->abort();
    m_network.clearConnectionCache();
}

QUrl HeldReplyProxy::url(const QString &path) const
{
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(QStringLiteral("127.0.0.1"));
    url.setPort(m_server.serverPort());
    url.setPath(path);
    return url;
}

QStringList HeldReplyProxy::heldRequests() const
{
    QStringList lines;
    for (const Held &held : m_held)
        lines.append(held.requestLine);
    return lines;
}

void HeldReplyProxy::release(int index)
{
    if (index < 0 || index >= m_held.size())
        return;
    // Taken out before the write, so later answers move down by one: after release(0) of three,
    // the former position 1 is 0.
    const Held held = m_held.takeAt(index);
    // The pointer is null once the client's socket has been deleted; the answer is then dropped.
    if (held.socket) {
        held.socket->write(held.answer);
        held.socket->flush();
    }
}

bool HeldReplyProxy::releaseMatching(const QString &text)
{
    for (int i = 0; i < m_held.size(); ++i) {
        if (m_held.at(i).requestLine.contains(text)) {
            // Returns straight after the release, since the list has changed and the loop index no
            // longer fits it.
            release(i);
            return true;
        }
    }
    return false;
}

void HeldReplyProxy::releaseAll()
{
    while (!m_held.isEmpty())
        release(0);
}

bool HeldReplyProxy::waitForHeld(int count, int timeoutMilliseconds)
{
    return QTest::qWaitFor([this, count] { return m_held.size() >= count; }, timeoutMilliseconds);
}

void HeldReplyProxy::readFrom(QTcpSocket *socket)
{
    QByteArray &buffer = m_buffers[socket];
    buffer += socket->readAll();
    // One request at a time per connection: the client does not pipeline.
    while (true) {
        // Without the blank line the head is incomplete; the bytes stay in the buffer until the
        // next readyRead.
        const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
        if (headEnd < 0)
            return;
        const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        if (requestLine.size() < 2) {
            // Disconnecting can drop this socket's buffer through the disconnected handler, so the
            // reference must not be used afterwards.
            socket->disconnectFromHost();
            return;
        }
        QList<QPair<QByteArray, QByteArray>> headers;
        // Stays 0 without a Content-Length header, so such a request ends at the blank line.
        qsizetype length = 0;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines.at(i).trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon <= 0)
                continue;
            const QByteArray name = line.left(colon).trimmed();
            const QByteArray value = line.mid(colon + 1).trimmed();
            if (name.compare("content-length", Qt::CaseInsensitive) == 0)
                length = value.toLongLong();
            headers.append({name, value});
        }
        // The 4 is the blank line's "\r\n\r\n": with headEnd 40 and length 10, the request is
        // complete at 54 bytes.
        if (buffer.size() < headEnd + 4 + length)
            return;
        const QByteArray body = buffer.mid(headEnd + 4, length);
        buffer.remove(0, headEnd + 4 + length);
        relay(socket, requestLine.at(0), requestLine.at(1), headers, body);
    }
}

void HeldReplyProxy::relay(QTcpSocket *socket, const QByteArray &method, const QByteArray &path,
    const QList<QPair<QByteArray, QByteArray>> &headers, const QByteArray &body)
{
    QUrl url = m_target;
    const QUrl relative = QUrl::fromEncoded(path);
    // Path and query are handed over still encoded, and TolerantMode keeps existing escapes: "%2F"
    // stays "%2F" instead of becoming "%252F".
    url.setPath(relative.path(QUrl::FullyEncoded), QUrl::TolerantMode);
    url.setQuery(relative.query(QUrl::FullyEncoded), QUrl::TolerantMode);
    QNetworkRequest request(url);
    for (const auto &[name, value] : headers) {
        const QByteArray lower = name.toLower();
        // The network manager sets these itself. With its own Accept-Encoding it also unpacks
        // compressed replies, so the content read below is plain.
        if (lower == "host" || lower == "content-length" || lower == "connection"
            || lower == "accept-encoding")
            continue;
        request.setRawHeader(name, value);
    }
    QNetworkReply *reply = m_network.sendCustomRequest(request, method, body);
    const QString requestLine = QString::fromLatin1(method + ' ' + path);
    QPointer<QTcpSocket> target(socket);
    connect(reply, &QNetworkReply::finished, this, [this, reply, target, requestLine] {
        reply->deleteLater();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QByteArray content = reply->readAll();
        // The status is 0 when no HTTP response came, for example on a refused connection; the
        // client then gets 502.
        QByteArray answer = "HTTP/1.1 " + QByteArray::number(status ? status : 502) + " X\r\n";
        const QByteArray type = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
        if (!type.isEmpty())
            answer += "Content-Type: " + type + "\r\n";
        answer += "Content-Length: " + QByteArray::number(content.size()) + "\r\n";
        answer += "Connection: keep-alive\r\n\r\n";
        answer += content;
        // Checked when the reply finishes, not when the request came in, so setting `holding` also
        // catches requests already under way.
        if (holding) {
            m_held.append({target, requestLine, answer});
            Q_EMIT answerHeld();
            return;
        }
        if (target) {
            target->write(answer);
            target->flush();
        }
    });
}
