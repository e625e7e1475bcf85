#pragma once
// Throw-away TLS identities for loopback servers, made with the openssl command at test time.
#include <QSslCertificate>
#include <QSslKey>
#include <QString>

namespace tovra::test {

struct TlsIdentity {
    QSslCertificate certificate;  // self-signed, CN and IP SAN 127.0.0.1
    QSslKey key;
};

// Generates a fresh identity in a temporary folder (removed afterwards). Throws
// std::runtime_error when openssl fails.
TlsIdentity makeLoopbackIdentity();

}  // namespace tovra::test
