#pragma once
// A scripted HTTP server on loopback for the fetch tests, and the test-only network access
// that sends the views' https requests to it (bypassing the host policy, nothing else).
#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <functional>
#include <map>
#include <vector>

#include "ui/clip/NetworkAccess.h"

namespace tovra::test {

inline QByteArray pngBytes(int width, int height, QColor color) {
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

class LoopbackServer final : public QObject {
public:
    // Called once per request with the socket and the request's path; writes the answer.
    using Responder = std::function<void(QTcpSocket&, const QByteArray& path)>;

    LoopbackServer() {
        server_.listen(QHostAddress::LocalHost, 0);
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                ++connections;
                socket->setParent(this);
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readRequest(*socket); });
                connect(socket, &QTcpSocket::disconnected, this, [this] { ++disconnections; });
            }
        });
    }

    quint16 port() const { return server_.serverPort(); }
    void respond(Responder responder) { responder_ = std::move(responder); }

    static void answer(QTcpSocket& socket, int status, const QByteArray& body, bool declareLength = true,
                       const QByteArray& extraHeaders = {}) {
        QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + " X\r\nConnection: close\r\n" + extraHeaders;
        if (declareLength) head += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
        socket.write(head + "\r\n" + body);
        socket.flush();
        socket.disconnectFromHost();
    }

    // Headers of a 200 answer, then one byte of `body` every `interval`: never idle, never done.
    static void trickle(QTcpSocket& socket, QByteArray body, std::chrono::milliseconds interval) {
        socket.write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\n\r\n");
        auto* timer = new QTimer(&socket);
        QObject::connect(timer, &QTimer::timeout, &socket, [&socket, body, sent = qsizetype(0)]() mutable {
            socket.write(body.mid(sent % body.size(), 1));
            ++sent;
        });
        timer->start(interval);
    }

    int connections = 0;
    int disconnections = 0;  // connections that ended, closed by either side
    std::vector<QByteArray> paths;

private:
    void readRequest(QTcpSocket& socket) {
        QByteArray& buffer = buffers_[&socket];
        buffer += socket.readAll();
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0) return;
        const QByteArray path = buffer.split(' ').value(1);
        buffer.clear();
        paths.push_back(path);
        if (responder_) responder_(socket, path);
    }

    QTcpServer server_;
    Responder responder_;
    std::map<QTcpSocket*, QByteArray> buffers_;
};

// Network access whose only permitted host is "test.example", served by the loopback server.
class LoopbackNetworkAccess final : public NetworkAccess {
public:
    explicit LoopbackNetworkAccess(quint16 port, std::chrono::milliseconds timeout = std::chrono::seconds(10))
        : LoopbackNetworkAccess(port, Timeouts{timeout, timeout, timeout}) {}
    LoopbackNetworkAccess(quint16 port, const Timeouts& timeouts) : port_(port) { setTimeouts(timeouts); }
    bool permitsHost(const QString& host) const override { return host == QLatin1String("test.example"); }
    QUrl route(const QUrl& url) const override {
        QUrl routed = url;
        routed.setScheme(QStringLiteral("http"));
        routed.setHost(QStringLiteral("127.0.0.1"));
        routed.setPort(port_);
        return routed;
    }

private:
    quint16 port_;
};

}  // namespace tovra::test
