#include "controller/ClipRef.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeData>

#include <cmath>
#include <cstdint>
#include <limits>

#include <nlohmann/json.hpp>

namespace tovra {

QByteArray ClipRef::encode() const {
    QJsonObject object;
    object.insert("id", static_cast<qint64>(id));
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<ClipRef> ClipRef::decode(const QByteArray& json) {
    // Read with a parser that keeps integer literals exact: Qt's rounds an out-of-range one such
    // as -9223372036854775809 to a double and back into 64 bits (INT64_MIN).
    const nlohmann::json doc = nlohmann::json::parse(json.cbegin(), json.cend(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) return std::nullopt;
    const auto found = doc.find("id");
    if (found == doc.end()) return std::nullopt;
    const nlohmann::json& id = *found;
    // Only a whole number within 64 bits names a row: 1.5, 1e300, 2^63 and -1e19 do not.
    if (id.is_number_integer() && !id.is_number_unsigned()) return ClipRef{id.get<std::int64_t>()};
    if (id.is_number_unsigned()) {
        const auto value = id.get<std::uint64_t>();
        if (value > std::uint64_t(std::numeric_limits<qint64>::max())) return std::nullopt;
        return ClipRef{qint64(value)};
    }
    if (!id.is_number_float()) return std::nullopt;
    // A whole number written with a fraction or exponent ("7.0", "1e3") names its row while a
    // double holds it exactly (below 2^53).
    const double real = id.get<double>();
    constexpr double exactLimit = 9007199254740992.0;  // 2^53
    if (!std::isfinite(real) || std::floor(real) != real || std::fabs(real) >= exactLimit) return std::nullopt;
    return ClipRef{static_cast<qint64>(real)};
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
