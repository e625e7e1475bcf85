#pragma once
#include <QByteArray>
#include <QColor>
#include <QString>

#include <optional>

namespace tovra {

// Turns a colour clip's payload (a short colour text in #hex, rgb() or hsl() notation) into
// one colour and four ready-made texts. Pure: no state, nothing thrown; anything that is not
// such a colour gives no result, and so do bytes that are not UTF-8 and colours with a
// component that is not a finite number.
namespace ClipColorParser {

struct Formats {
    QColor color;  // sRGB, opacity 1
    QString hex;   // "#FF8800"
    QString rgb;   // "rgb(255, 136, 0)"
    QString hsl;   // "hsl(32, 100%, 50%)"
    QString code;  // "Color(red: 1.000, green: 0.533, blue: 0.000)"
    bool operator==(const Formats&) const = default;
};

std::optional<Formats> formats(const QByteArray& payload);

}  // namespace ClipColorParser
}  // namespace tovra
