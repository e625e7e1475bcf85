/*
 * Creates a short-lived TLS identity for the loopback server by running the openssl tool in a
 * temporary folder and parsing the two PEM files it writes. Both are read into memory before the
 * folder is removed on return, and a failed step throws std::runtime_error.
 */
#include "tests/ui_onboarding/TestCertificates.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <stdexcept>

namespace tovra::test {
namespace {

QByteArray readAll(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read " + path.toStdString());
    return file.readAll();
}

}  // namespace

TlsIdentity makeLoopbackIdentity() {
    QTemporaryDir dir;
    if (!dir.isValid()) throw std::runtime_error("no temporary folder");
    const QString cert = dir.filePath("cert.pem");
    const QString key = dir.filePath("key.pem");
    QProcess openssl;
    // Puts the tool's error output into what readAll() returns, so the exception below can quote
    // it.
    openssl.setProcessChannelMode(QProcess::MergedChannels);
    openssl.start("openssl", {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                              "-nodes", "-days", "2", "-subj", "/CN=127.0.0.1",
                              "-addext", "subjectAltName=IP:127.0.0.1,DNS:localhost",
                              "-keyout", key, "-out", cert});
    // The wait also fails when openssl could not be started at all.
    if (!openssl.waitForFinished(30'000) || openssl.exitStatus() != QProcess::NormalExit || openssl.exitCode() != 0)
        throw std::runtime_error("openssl failed: " + openssl.readAll().toStdString());
    TlsIdentity identity{QSslCertificate(readAll(cert), QSsl::Pem), QSslKey(readAll(key), QSsl::Ec, QSsl::Pem)};
    // Qt's parsers return null objects for bad input instead of throwing.
    if (identity.certificate.isNull() || identity.key.isNull()) throw std::runtime_error("unreadable identity");
    return identity;
}

}  // namespace tovra::test
