#pragma once
#include <QByteArray>
#include <QString>
#include <optional>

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

    bool operator==(const ClipRef&) const = default;
};

}  // namespace tovra
