/*
 * Reads a colour text into red, green and blue fractions and writes that colour out in several
 * notations. The payload is decoded and trimmed, parseText picks the notation by its prefix, and
 * make builds the results from the unrounded fractions. Failure at any step travels up as an empty
 * optional. Alpha is accepted in the input but dropped, so the resulting colour is opaque.
 */
#include "ui/chrome/ClipColorParser.h"

#include <QStringDecoder>
#include <QStringList>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale.h>

namespace tovra::ClipColorParser {

namespace {

// Fractions where 0 is none and 1 is full, not 0 to 255.
struct Triple {
    double r, g, b;
};

// A whole piece read as a decimal number the way the C locale reads it ("1.5", "-3", "1e3",
// "inf", "nan"); a number too large for a double reads as infinite. Nothing else parses.
std::optional<double> readNumber(const QString& piece) {
    // strtod skips leading white space by itself, so it has to be refused beforehand.
    if (piece.isEmpty() || piece.front().isSpace()) return std::nullopt;
    // Made once and kept for the life of the process; with it the decimal point stays "." whatever
    // the user's locale.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    const QByteArray bytes = piece.toUtf8();
    char* end = nullptr;
    const double value = strtod_l(bytes.constData(), &end, cLocale);
    // The number must use up the whole piece: "12px" stops at "p" and is refused.
    if (end != bytes.constData() + bytes.size()) return std::nullopt;
    return value;
}

// The text between the first "(" and the final ")", split at commas, spaces and slashes.
QStringList pieces(const QString& text) {
    // Relies on the caller having checked for a "(" and a closing ")". For "rgb(1,2)", open is 3
    // and the length is 8 - 3 - 2 = 3, giving "1,2".
    const qsizetype open = text.indexOf(u'(');
    const QString inner = text.mid(open + 1, text.size() - open - 2);
    QStringList result;
    QString current;
    for (const QChar c : inner) {
        if (c == u',' || c == u' ' || c == u'/') {
            if (!current.isEmpty()) result << current;
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.isEmpty()) result << current;
    return result;
}

// Numbers of an hsl() list: "50%" reads as 0.5, other pieces unchanged; the rest is skipped.
std::vector<double> nums(const QString& text) {
    std::vector<double> result;
    for (const QString& piece : pieces(text)) {
        if (piece.endsWith(u'%')) {
            if (const auto value = readNumber(piece.chopped(1))) result.push_back(*value / 100);
        } else if (const auto value = readNumber(piece)) {
            result.push_back(*value);
        }
    }
    return result;
}

// Infinity is clamped to 1 or 0, but NaN comes out unchanged, so a NaN lightness still reaches the
// finite check in make.
double clamp01(double value) { return std::min(std::max(value, 0.0), 1.0); }

bool isAsciiHex(QChar c) {
    const char16_t u = c.unicode();
    return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F');
}

// Expects a hue from 0 up to but not including 360. `sector` is h / 60 modulo 2, which makes x
// rise and fall once every 120 degrees. For hue 32, saturation 1, lightness 0.5: c = 1, sector =
// 0.533, x = 0.533 and m = 0, so the result is (1, 0.533, 0).
Triple rgbFromHSL(double h, double s, double l) {
    if (!(s > 0)) return {l, l, l};
    const double c = (1 - std::fabs(2 * l - 1)) * s;
    const double sector = h / 60 - 2 * std::trunc(h / 120);
    const double x = c * (1 - std::fabs(sector - 1));
    const double m = l - c / 2;
    Triple t{};
    if (h < 60) t = {c, x, 0};
    else if (h < 120) t = {x, c, 0};
    else if (h < 180) t = {0, c, x};
    else if (h < 240) t = {0, x, c};
    else if (h < 300) t = {x, 0, c};
    else t = {c, 0, x};
    return {t.r + m, t.g + m, t.b + m};
}

std::optional<Triple> parseText(const QString& text) {
    if (text.startsWith(u'#')) {
        QString digits = text.mid(1);
        const qsizetype n = digits.size();
        if (n != 3 && n != 4 && n != 6 && n != 8) return std::nullopt;
        for (const QChar c : digits) {
            if (!isAsciiHex(c)) return std::nullopt;
        }
        // Short forms repeat each digit: "F80" becomes "FF8800". With 4 or 8 digits the last pair
        // is alpha, which left(6) leaves out below.
        if (n == 3 || n == 4) {
            QString doubled;
            for (const QChar c : digits) doubled += QString(2, c);
            digits = doubled;
        }
        bool ok = false;
        const uint value = digits.left(6).toUInt(&ok, 16);
        if (!ok) return std::nullopt;
        return Triple{((value >> 16) & 0xFF) / 255.0, ((value >> 8) & 0xFF) / 255.0, (value & 0xFF) / 255.0};
    }
    const QString lower = text.toLower();
    const bool parenthesised = lower.contains(u'(') && lower.endsWith(u')');
    // The prefix test also admits "rgba", whose fourth piece is not read.
    if (lower.startsWith(QStringLiteral("rgb")) && parenthesised) {
        const QStringList list = pieces(lower);
        if (list.size() < 3) return std::nullopt;
        double channel[3];
        for (int i = 0; i < 3; ++i) {
            const bool percent = list[i].endsWith(u'%');
            const auto value = readNumber(percent ? list[i].chopped(1) : list[i]);
            // Infinity is refused before clamping, which would otherwise turn it into a full
            // channel. Finite values out of range are clamped: 300 becomes 1.
            if (!value || !std::isfinite(*value)) return std::nullopt;
            channel[i] = clamp01(*value / (percent ? 100.0 : 255.0));
        }
        return Triple{channel[0], channel[1], channel[2]};
    }
    if (lower.startsWith(QStringLiteral("hsl")) && parenthesised) {
        const std::vector<double> values = nums(lower);
        if (values.size() < 3) return std::nullopt;
        // fmod keeps the sign of its first argument, so a turn is added and the remainder taken
        // again: -30 becomes 330, and 400 becomes 40.
        const double hue = std::fmod(std::fmod(values[0], 360.0) + 360.0, 360.0);
        return rgbFromHSL(hue, clamp01(values[1]), clamp01(values[2]));
    }
    return std::nullopt;
}

struct HSL {
    double h, s, l;
};

// The inverse of rgbFromHSL, with the hue in degrees and the rest as fractions. Greys return early
// with hue and saturation 0, since the divisions by `d` need a difference. When red is largest and
// green is below blue, 6 is added to keep the hue positive: (1, 0, 0.5) gives -0.5 + 6 = 5.5, or
// 330 degrees.
HSL hsl(double r, double g, double b) {
    const double max = std::max({r, g, b});
    const double min = std::min({r, g, b});
    const double l = (max + min) / 2;
    if (max == min) return {0, 0, l};
    const double d = max - min;
    const double s = l > 0.5 ? d / (2 - max - min) : d / (max + min);
    double h = 0;
    if (max == r) h = (g - b) / d + (g < b ? 6 : 0);
    else if (max == g) h = (b - r) / d + 2;
    else h = (r - g) / d + 4;
    return {h * 60, s, l};
}

std::optional<Formats> make(double r, double g, double b) {
    // A component that is not a finite number never reaches the integer conversions.
    if (!std::isfinite(r) || !std::isfinite(g) || !std::isfinite(b)) return std::nullopt;
    // Rounds to the nearest step with halves going up: 0.5 * 255 = 127.5 becomes 128, written "80"
    // in hex.
    const auto channel = [](double fraction) { return static_cast<int>(std::round(fraction * 255)); };
    const int R = channel(r), G = channel(g), B = channel(b);
    const HSL h = hsl(r, g, b);
    Formats f;
    f.color = QColor::fromRgbF(static_cast<float>(r), static_cast<float>(g), static_cast<float>(b), 1.0f);
    f.hex = QString::asprintf("#%02X%02X%02X", R, G, B);
    f.rgb = QStringLiteral("rgb(%1, %2, %3)").arg(R).arg(G).arg(B);
    f.hsl = QStringLiteral("hsl(%1, %2%, %3%)")
                .arg(static_cast<long long>(std::round(h.h)))
                .arg(static_cast<long long>(std::round(h.s * 100)))
                .arg(static_cast<long long>(std::round(h.l * 100)));
    f.code = QString::asprintf("Color(red: %.3f, green: %.3f, blue: %.3f)", r, g, b);
    return f;
}

}  // namespace

std::optional<Formats> formats(const QByteArray& payload) {
    // Colours come as text here; there is no archived colour object to decode first.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The conversion runs when the result becomes a QString, so hasError means something only
    // after this line.
    const QString text = decoder.decode(payload);
    if (decoder.hasError()) return std::nullopt;
    const auto triple = parseText(text.trimmed());
    if (!triple) return std::nullopt;
    return make(triple->r, triple->g, triple->b);
}

}  // namespace tovra::ClipColorParser
