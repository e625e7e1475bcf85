#include "controller/ClipRef.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeData>
#include <cmath>

namespace tovra {

QByteArray ClipRef::encode() const {
    QJsonObject object;
    object.insert("id", static_cast<qint64>(id));
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<ClipRef> ClipRef::decode(const QByteArray& json) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
    const QJsonValue value = doc.object().value("id");
    if (!value.isDouble()) return std::nullopt;
    // Only whole numbers name a row; 1.5 or 1e300 do not.
    const double number = value.toDouble();
    if (std::floor(number) != number) return std::nullopt;
    bool ok = false;
    const qint64 id = value.toVariant().toLongLong(&ok);
    if (!ok) return std::nullopt;
    return ClipRef{id};
}

void ClipRef::writeTo(QMimeData& data) const { data.setData(mimeType, encode()); }

std::unique_ptr<QMimeData> ClipRef::toMimeData() const {
    auto data = std::make_unique<QMimeData>();
    writeTo(*data);
    return data;
}

std::optional<ClipRef> ClipRef::fromMimeData(const QMimeData* data) {
    if (!data || !data->hasFormat(mimeType)) return std::nullopt;
    return decode(data->data(mimeType));
}

}  // namespace tovra
