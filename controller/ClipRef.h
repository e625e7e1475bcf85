#pragma once
#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>

class QMimeData;

namespace tovra {

// The drag-and-drop value naming one stored clip; travels as {"id": <row id>} under the
// content type "app.tovra.clip" (MIME application/x-tovra-clip on the clipboard and in drags).
struct ClipRef {
    qint64 id = 0;

    static inline const QString contentType = QStringLiteral("app.tovra.clip");
    static inline const QString mimeType = QStringLiteral("application/x-tovra-clip");

    QByteArray encode() const;
    // Nothing unless the bytes are a JSON object whose "id" is an integer.
    static std::optional<ClipRef> decode(const QByteArray& json);

    // Drag data: the JSON form under mimeType. A drag that carries only a reference offers
    // nothing else, so other applications get nothing they could read.
    void writeTo(QMimeData& data) const;
    std::unique_ptr<QMimeData> toMimeData() const;
    // The reference a drop carries; nothing when the data has no mimeType entry or its bytes
    // do not decode (drags from other applications).
    static std::optional<ClipRef> fromMimeData(const QMimeData* data);

    bool operator==(const ClipRef&) const = default;
};

}  // namespace tovra
