/*
 * Builds the data a drag carries, reads clip references back out of a drop, and starts drags once
 * their data is ready. Several clips go out at once as references, while a single clip waits for
 * its content to be read and is then packed by mimeData. Each call to drag takes a new token, and
 * a read that finishes under an older token is ignored. The reference format is shared by both
 * directions: referencesData joins with line breaks what references splits again.
 */
#include "ui/library/LibraryDrag.h"

#include <QDrag>
#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <map>

#include "ui/library/LibraryLoads.h"

namespace tovra {
namespace LibraryDrag {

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
    // A name without a slash gives an empty string, which makes mimeData leave that representation
    // out.
    return name.contains(QLatin1Char('/')) ? name : QString();
}

std::unique_ptr<QMimeData> referencesData(const std::vector<Clip>& clips) {
    auto data = std::make_unique<QMimeData>();
    QByteArray refs;
    for (const Clip& clip : clips) {
        // The separator goes only between references. With no clips the format is not set at all,
        // and references() then finds nothing.
        if (!refs.isEmpty()) refs.append('\n');
        refs.append(ClipRef{clip.id}.encode());
    }
    if (!refs.isEmpty()) data->setData(ClipRef::mimeType, refs);
    return data;
}

std::unique_ptr<QMimeData> mimeData(const ClipItemProvider& provider) {
    auto data = std::make_unique<QMimeData>();
    // Set ahead of the loop, so the size limit below does not apply to the reference.
    if (const auto ref = provider.data(ClipRef::contentType.toStdString())) data->setData(ClipRef::mimeType, *ref);
    for (const ClipItemProvider::Registration& registration : provider.registrations) {
        if (registration.visibility != ClipItemProvider::Visibility::all) continue;
        // Content of exactly the limit is still offered.
        if (registration.data.size() > largestOfferedContent) continue;
        const QString mime = mimeTypeForIdentifier(registration.typeIdentifier);
        if (mime.isEmpty()) continue;
        if (mime == QLatin1String("text/plain")) {
            data->setText(QString::fromUtf8(registration.data));
        } else if (mime == QLatin1String("text/uri-list")) {
            // One address per line (a clip of several files names each); comments are not addresses.
            QList<QUrl> urls;
            for (const QString& line : QString::fromUtf8(registration.data).split(QLatin1Char('\n'))) {
                // Trimming also removes the carriage return left when the lines end in CR LF.
                const QString address = line.trimmed();
                if (!address.isEmpty() && !address.startsWith(QLatin1Char('#'))) urls.append(QUrl(address));
            }
            data->setUrls(urls);
        } else {
            data->setData(mime, registration.data);
        }
    }
    return data;
}

// Blank lines are skipped, but one line that fails to decode refuses the whole drop. A result is
// never an empty vector, so callers need to test only the optional.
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

}  // namespace LibraryDrag

// The loader is captured by reference and must outlive this object.
LibraryDragSource::LibraryDragSource(LibraryLoads& loads, QObject* parent)
    : LibraryDragSource([&loads](const Clip& clip) { return loads.loadItemProvider(clip); }, parent) {}

LibraryDragSource::LibraryDragSource(LoadItem load, QObject* parent) : QObject(parent), load_(std::move(load)) {
    run = [](std::unique_ptr<QMimeData> data, QWidget& source) {
        // The button went up while the content was read: there is no drag any more.
        if (!QGuiApplication::mouseButtons().testFlag(Qt::LeftButton)) return;
        auto* drag = new QDrag(&source);
        // The drag takes ownership of the data, and Qt deletes the drag object itself once it is
        // over. exec() returns only when the drag has ended.
        drag->setMimeData(data.release());
        drag->exec(Qt::CopyAction);
    };
}

void LibraryDragSource::drag(const std::vector<Clip>& clips, QWidget& source) {
    // Counted up even for an empty list, so such a call cancels a waiting read. If a second drag
    // starts while read 1 is under way, read 1 returns to find token 2 and leaves pending_ to the
    // newer drag.
    const quint64 token = ++token_;
    pending_ = false;
    if (clips.empty()) return;
    if (clips.size() > 1) {
        run(LibraryDrag::referencesData(clips), source);
        return;
    }
    // The widget may be destroyed during the read, which turns this pointer null; the clip is
    // copied because the caller's vector may be gone by then.
    QPointer<QWidget> from(&source);
    const Clip clip = clips.front();
    pending_ = true;
    // With this object as context, the continuation runs on its thread and not after its
    // destruction.
    load_(clip).then(this, [this, token, from, clip](ClipItemProvider provider) {
        if (token != token_ || !from) return;
        // Cleared before run, which by default blocks until the drop.
        pending_ = false;
        // A read that gave nothing (a lock meanwhile, a damaged payload) still drags the reference.
        run(provider.registrations.empty() ? LibraryDrag::referencesData({clip}) : LibraryDrag::mimeData(provider), *from);
    });
}

}  // namespace tovra
