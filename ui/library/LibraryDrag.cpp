#include "ui/library/LibraryDrag.h"

#include <QMimeData>
#include <QUrl>

#include <map>

namespace tovra::LibraryDrag {

QString mimeTypeForIdentifier(const std::string& uti) {
    static const std::map<std::string, QString> table{
        {"public.utf8-plain-text", QStringLiteral("text/plain")},
        {"public.html", QStringLiteral("text/html")},
        {"public.rtf", QStringLiteral("text/rtf")},
        {"public.png", QStringLiteral("image/png")},
        {"public.jpeg", QStringLiteral("image/jpeg")},
        {"public.tiff", QStringLiteral("image/tiff")},
        {"com.compuserve.gif", QStringLiteral("image/gif")},
        {"public.svg-image", QStringLiteral("image/svg+xml")},
        {"com.adobe.pdf", QStringLiteral("application/pdf")},
        {"public.url", QStringLiteral("text/uri-list")},
        {"public.file-url", QStringLiteral("text/uri-list")},
    };
    const auto found = table.find(uti);
    if (found != table.end()) return found->second;
    // Unknown identifiers that are MIME names already travel as they are.
    const QString name = QString::fromStdString(uti);
    return name.contains(QLatin1Char('/')) ? name : QString();
}

std::unique_ptr<QMimeData> mimeData(const std::vector<ClipItemProvider>& providers) {
    auto data = std::make_unique<QMimeData>();
    QByteArray refs;
    for (const ClipItemProvider& provider : providers) {
        const auto ref = provider.data(ClipRef::contentType.toStdString());
        if (!ref) continue;
        if (!refs.isEmpty()) refs.append('\n');
        refs.append(*ref);
    }
    if (!refs.isEmpty()) data->setData(ClipRef::mimeType, refs);
    if (providers.size() != 1) return data;
    for (const ClipItemProvider::Registration& registration : providers.front().registrations) {
        if (registration.visibility != ClipItemProvider::Visibility::all) continue;
        const QString mime = mimeTypeForIdentifier(registration.typeIdentifier);
        if (mime.isEmpty()) continue;
        if (mime == QLatin1String("text/plain")) {
            data->setText(QString::fromUtf8(registration.data));
        } else if (mime == QLatin1String("text/uri-list")) {
            data->setUrls({QUrl(QString::fromUtf8(registration.data).trimmed())});
        } else {
            data->setData(mime, registration.data);
        }
    }
    return data;
}

std::optional<std::vector<ClipRef>> references(const QMimeData* data) {
    if (!data || !data->hasFormat(ClipRef::mimeType)) return std::nullopt;
    std::vector<ClipRef> refs;
    for (const QByteArray& line : data->data(ClipRef::mimeType).split('\n')) {
        if (line.trimmed().isEmpty()) continue;
        const auto ref = ClipRef::decode(line);
        if (!ref) return std::nullopt;
        refs.push_back(*ref);
    }
    if (refs.empty()) return std::nullopt;
    return refs;
}

}  // namespace tovra::LibraryDrag
