/*
 * A small HTTPS server that treats each request in one preset way: it answers, closes the
 * connection or stays quiet. Every connection is encrypted with the given identity, and its
 * decrypted bytes are gathered until a whole request is there, which is then recorded and passed
 * to respond. The behaviour is read at that moment, so a test must set it before the request
 * arrives. All of this runs from socket signals, so the event loop must be running.
 */
#include "tests/ui_onboarding/LoopbackHttpsServer.h"

#include <QSslSocket>
#include <memory>

namespace tovra::test {
namespace {

const char* reason(int status) {
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 302: return "Found";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    default: return "Status";
    }
}

// Parses one complete request from `buffer`, or returns false while more bytes are needed.
bool parseRequest(const QByteArray& buffer, RecordedRequest& out) {
    const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0) return false;
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    RecordedRequest request;
    request.requestLine = lines.value(0).trimmed();
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        // Splitting at the line feed leaves a carriage return on each line, which trimmed()
        // removes. Lower-case names make lookups independent of how the client wrote them.
        if (colon > 0) request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
    }
    // Without a Content-Length the body counts as empty, so a GET is complete at the blank line.
    const qsizetype length = request.headers.value("content-length", "0").toLongLong();
    // The 4 is the length of the blank-line separator. With the headers ending at byte 100 and a
    // length of 20, the buffer must hold 124 bytes.
    if (buffer.size() - (headerEnd + 4) < length) return false;
    request.body = buffer.mid(headerEnd + 4, length);
    out = request;
    return true;
}

}  // namespace

LoopbackHttpsServer::LoopbackHttpsServer(TlsIdentity identity) : identity_(std::move(identity)) {
    // Port 0 lets the system pick a free port, which origin() then reads back.
    listen(QHostAddress::LocalHost, 0);
}

QString LoopbackHttpsServer::origin() const { return QStringLiteral("https://127.0.0.1:%1").arg(serverPort()); }

void LoopbackHttpsServer::answerWith(int status, QByteArray body, QList<QByteArray> extraHeaders) {
    behaviour_ = Behaviour::answer;
    status_ = status;
    body_ = std::move(body);
    extraHeaders_ = std::move(extraHeaders);
}

// Overridden to create a QSslSocket, because the default would make a plain TCP socket.
void LoopbackHttpsServer::incomingConnection(qintptr descriptor) {
    auto* socket = new QSslSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        socket->deleteLater();
        return;
    }
    socket->setLocalCertificate(identity_.certificate);
    socket->setPrivateKey(identity_.key);
    // One buffer per connection, since a request may arrive in several pieces; the handler's copy
    // of the pointer keeps it alive between them.
    auto buffer = std::make_shared<QByteArray>();
    connect(socket, &QSslSocket::readyRead, this, [this, socket, buffer] {
        buffer->append(socket->readAll());
        RecordedRequest request;
        if (!parseRequest(*buffer, request)) return;
        buffer->clear();
        requests_.append(request);
        respond(socket);
    });
    connect(socket, &QAbstractSocket::disconnected, this, [this, socket] {
        // Counts closings from either side, including those this server starts.
        ++connectionsClosed_;
        socket->deleteLater();
    });
    // Comes last, after the certificate, the key and both handlers are in place.
    socket->startServerEncryption();
}

void LoopbackHttpsServer::respond(QTcpSocket* socket) {
    switch (behaviour_) {
    case Behaviour::stayQuiet: return;
    case Behaviour::closeWithoutAnswer: socket->disconnectFromHost(); return;
    case Behaviour::answer: break;
    }
    QByteArray answer = "HTTP/1.1 " + QByteArray::number(status_) + ' ' + reason(status_) + "\r\n";
    for (const QByteArray& header : extraHeaders_) answer += header + "\r\n";
    // A 204 answer has no body in HTTP, so neither the length nor the body is sent.
    if (status_ != 204) answer += "Content-Length: " + QByteArray::number(body_.size()) + "\r\n";
    answer += "Connection: close\r\n\r\n";
    if (status_ != 204) answer += body_;
    socket->write(answer);
    // Closes only after the pending bytes are written, so the answer is not cut short.
    socket->disconnectFromHost();
}

}  // namespace tovra::test
