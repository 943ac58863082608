/*
 * Answers browser requests on a loopback port and hands the target of a GET to the accept
 * callback, whose verdict picks the page sent back. listen() must succeed before redirectURI()
 * gives a usable address, since the port is known only then. Each connection gathers its request
 * on its own socket, so several can be under way at once.
 */
#include "Platform/LoopbackRedirectServer.h"

#include <QPointer>
#include <QTcpSocket>
#include <QUrlQuery>

namespace {

// Tested only while the head is incomplete: 16384 bytes keep waiting for more, 16385 end the
// connection.
constexpr qsizetype maximumRequestHeadSize = 16 * 1024;

QByteArray page(int status, const QByteArray &reason, const QString &message)
{
    // The text is escaped because it may quote the redirect, and encoded here so that
    // Content-Length counts bytes, not characters.
    const QByteArray body = QStringLiteral(
        "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Tovrela</title></head>"
        "<body style=\"font-family:sans-serif;text-align:center;margin-top:4em\">"
        "<p>%1</p></body></html>")
                                .arg(message.toHtmlEscaped())
                                .toUtf8();
    return "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason
        + "\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: "
        + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

// What the browser shows once the redirect is taken: the page says what Google answered, so a
// refused or unfinished sign-in never reads as a completed one.
QString acceptedMessage(const QUrl &redirect)
{
    // A missing error parameter reads as an empty string and ends at the last message.
    const QString error
        = QUrlQuery(redirect).queryItemValue(QStringLiteral("error"), QUrl::FullyDecoded);
    if (error == u"access_denied")
        return QStringLiteral("Sign-in was not completed: access was not granted to Tovrela. You "
                              "can close this window and return to Tovrela.");
    if (!error.isEmpty())
        return QStringLiteral("Sign-in was not completed: Google answered \"%1\". You can close "
                              "this window and return to Tovrela.")
            .arg(error.left(64));
    // The code is exchanged for tokens only after this page is sent: Tovrela says how that ends.
    return QStringLiteral("Google answered. Tovrela is finishing the sign-in; you can close this "
                          "window and return to Tovrela.");
}

} // namespace

LoopbackRedirectServer::LoopbackRedirectServer(AcceptFunction accept, QObject *parent)
    : QObject(parent), m_accept(std::move(accept))
{
    connect(&m_server, &QTcpServer::newConnection, this, &LoopbackRedirectServer::handleConnection);
}

bool LoopbackRedirectServer::listen()
{
    return m_server.listen(QHostAddress::LocalHost, 0);
}

void LoopbackRedirectServer::close()
{
    m_server.close();
}

QUrl LoopbackRedirectServer::redirectURI() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(m_server.serverPort()));
}

void LoopbackRedirectServer::handleConnection()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        // The socket outlives the server when the sign-in ends while the page is written.
        socket->setParent(nullptr);
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // The socket is the lambda's context, so the lambda can run after the server is gone; self
        // is then null and the request gets the 400 page.
        QPointer<LoopbackRedirectServer> self(this);
        connect(socket, &QTcpSocket::readyRead, socket, [self, socket] {
            QByteArray head = socket->property("head").toByteArray() + socket->readAll();
            // A head may arrive in pieces; what came so far waits in the property and is joined
            // with the next piece.
            const qsizetype end = head.indexOf("\r\n\r\n");
            if (end < 0) {
                if (head.size() > maximumRequestHeadSize)
                    socket->disconnectFromHost();
                else
                    socket->setProperty("head", head);
                return;
            }
            const QList<QByteArray> requestLine = head.left(head.indexOf("\r\n")).split(' ');
            bool accepted = false;
            QUrl target;
            if (self && requestLine.size() == 3 && requestLine[0] == "GET") {
                // The request line normally carries only a path and query, such as
                // "/?state=a&code=b"; resolving it against the redirect address gives the callback
                // a full URL.
                target = self->redirectURI().resolved(
                    QUrl::fromEncoded(requestLine[1], QUrl::StrictMode));
                accepted = self->m_accept && self->m_accept(target);
            }
            socket->write(accepted ? page(200, "OK", acceptedMessage(target))
                                   : page(400, "Bad Request",
                                       QStringLiteral("This sign-in request is not the one "
                                                      "Tovrela is waiting for.")));
            // Closes only after the page has been written out; the disconnected signal then
            // deletes the socket.
            socket->disconnectFromHost();
        });
    }
}
