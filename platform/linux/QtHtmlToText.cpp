/*
 * Copied HTML goes through three steps: the bytes are decoded to a QString, parsed by a
 * QTextDocument that answers each resource request with an empty value, and read back as plain
 * text with image placeholders removed.
 */
#include "platform/linux/QtHtmlToText.h"

#include <QByteArray>
#include <QString>
#include <QStringConverter>
#include <QStringDecoder>
#include <QTextDocument>
#include <QUrl>
#include <QVariant>

namespace tovra {
namespace {

// A document that never loads anything the markup refers to.
class ClosedTextDocument final : public QTextDocument {
public:
    ClosedTextDocument() {
        setResourceProvider([](const QUrl&) { return QVariant(); });
    }

protected:
    // An empty QVariant counts as not found, so parsing goes on without the image or style sheet.
    QVariant loadResource(int, const QUrl&) override { return QVariant(); }
};

QString decodeHtml(const QByteArray& bytes) {
    QStringConverter::Encoding encoding = QStringConverter::Utf8;
    // A byte order mark outranks the charset the markup declares: bytes starting FF FE 3C 00 are
    // read as UTF-16LE whatever a meta tag says. UTF-8 stays when the declared charset is one Qt
    // does not support.
    if (const auto bom = QStringConverter::encodingForData(bytes)) {
        encoding = *bom;
    } else if (const auto declared = QStringConverter::encodingForHtml(bytes)) {
        encoding = *declared;
    }
    QStringDecoder decoder(encoding);
    return decoder.decode(bytes);
}

}  // namespace

std::optional<std::string> QtHtmlToText::plainText(const Bytes& html) {
    const QByteArray bytes(reinterpret_cast<const char*>(html.data()), static_cast<qsizetype>(html.size()));
    ClosedTextDocument document;
    document.setHtml(decodeHtml(bytes));
    QString text = document.toPlainText();
    text.remove(QChar::ObjectReplacementCharacter);  // where images stood
    text.replace(QChar::Nbsp, QLatin1Char(' '));
    return text.toStdString();
}

}  // namespace tovra
