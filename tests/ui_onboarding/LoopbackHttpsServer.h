#pragma once
// An HTTPS/1.1 server on 127.0.0.1 for client tests: records each request and answers it as
// the test scripted (an answer, closing without one, or silence).
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QTcpServer>

#include "tests/ui_onboarding/TestCertificates.h"

namespace tovra::test {

struct RecordedRequest {
    QByteArray requestLine;              // "POST /api/v1/feedback HTTP/1.1"
    QMap<QByteArray, QByteArray> headers;  // names lower-cased
    QByteArray body;
};

class LoopbackHttpsServer : public QTcpServer {
    Q_OBJECT
public:
    enum class Behaviour { answer, closeWithoutAnswer, stayQuiet };

    explicit LoopbackHttpsServer(TlsIdentity identity);

    // Listens on an ephemeral loopback port; the origin is "https://127.0.0.1:<port>".
    QString origin() const;

    void answerWith(int status, QByteArray body = {}, QList<QByteArray> extraHeaders = {});
    void closeWithoutAnswer() { behaviour_ = Behaviour::closeWithoutAnswer; }
    void stayQuiet() { behaviour_ = Behaviour::stayQuiet; }

    const QList<RecordedRequest>& requests() const { return requests_; }
    // Connections that ended (closed by either side).
    int connectionsClosed() const { return connectionsClosed_; }

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    void respond(QTcpSocket* socket);

    TlsIdentity identity_;
    Behaviour behaviour_ = Behaviour::answer;
    int status_ = 200;
    QByteArray body_;
    QList<QByteArray> extraHeaders_;
    QList<RecordedRequest> requests_;
    int connectionsClosed_ = 0;
};

}  // namespace tovra::test
