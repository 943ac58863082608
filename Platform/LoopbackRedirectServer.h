#pragma once

#include <QObject>
#include <QTcpServer>
#include <QUrl>

#include <functional>

// Receives the browser's redirect at the end of an installed-app OAuth sign-in: an HTTP
// server on 127.0.0.1 with a port of the system's choosing, answering each request with a
// short page. Which redirect counts is decided by the accept callback, so a request that
// does not carry the pending sign-in's state is refused and the sign-in keeps waiting.
class LoopbackRedirectServer : public QObject
{
    Q_OBJECT

public:
    using AcceptFunction = std::function<bool(const QUrl &redirect)>;

    explicit LoopbackRedirectServer(AcceptFunction accept, QObject *parent = nullptr);

    bool listen();
    void close();
    // "http://127.0.0.1:<port>/"
    QUrl redirectURI() const;

private:
    void handleConnection();

    QTcpServer m_server;
    AcceptFunction m_accept;
};
