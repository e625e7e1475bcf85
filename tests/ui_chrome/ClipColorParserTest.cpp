/*
 * Feeds texts and raw bytes to ClipColorParser::formats and checks the optional it returns: a
 * colour with its hex, rgb, hsl and code strings, or nothing. A table covers accepted notations
 * and refusals through the rounded strings, and two further tests cover the finer fractions in the
 * code string and malformed bytes. The tests share no state, so their order does not matter.
 */
#include <gtest/gtest.h>

#include "ui/chrome/ClipColorParser.h"

namespace tovra {
namespace {

// A null hex marks a refused input; rgb and hsl are then not read.
struct Case {
    const char* input;
    const char* hex;  // nullptr: no colour
    const char* rgb;
    const char* hsl;
};

TEST(ClipColorParserTest, TextsGiveTheirFormats) {
    // Some rows fix less obvious readings. "#ff88" is four-digit shorthand with alpha, so it gives
    // FF, FF, 88 and drops the last 8. Hues wrap: -120 becomes 240 and 480 becomes 120. Without a
    // percent sign, saturation and lightness are fractions capped at 1, so "hsl(120, 50, 50)" is
    // white while 0.5 means 50%.
    const Case table[] = {
        {"#ff8800", "#FF8800", "rgb(255, 136, 0)", "hsl(32, 100%, 50%)"},
        {"#FF8800", "#FF8800", "rgb(255, 136, 0)", "hsl(32, 100%, 50%)"},
        {"#f80", "#FF8800", "rgb(255, 136, 0)", "hsl(32, 100%, 50%)"},
        {"#f80c", "#FF8800", "rgb(255, 136, 0)", "hsl(32, 100%, 50%)"},
        {"#ff8800cc", "#FF8800", "rgb(255, 136, 0)", "hsl(32, 100%, 50%)"},
        {"#ff88", "#FFFF88", "rgb(255, 255, 136)", "hsl(60, 100%, 77%)"},
        {"  #ff8800\n", "#FF8800", "rgb(255, 136, 0)", "hsl(32, 100%, 50%)"},
        {"RGB(255, 0, 0)", "#FF0000", "rgb(255, 0, 0)", "hsl(0, 100%, 50%)"},
        {"rgb(100%, 50%, 0%)", "#FF8000", "rgb(255, 128, 0)", "hsl(30, 100%, 50%)"},
        {"rgb(300, -5, 0)", "#FF0000", "rgb(255, 0, 0)", "hsl(0, 100%, 50%)"},
        {"rgba(0, 0, 255, 0.5)", "#0000FF", "rgb(0, 0, 255)", "hsl(240, 100%, 50%)"},
        {"rgb(255 0 0 / 50%)", "#FF0000", "rgb(255, 0, 0)", "hsl(0, 100%, 50%)"},
        {"hsl(120, 100%, 50%)", "#00FF00", "rgb(0, 255, 0)", "hsl(120, 100%, 50%)"},
        {"hsl(-120, 100%, 50%)", "#0000FF", "rgb(0, 0, 255)", "hsl(240, 100%, 50%)"},
        {"hsl(480, 100%, 50%)", "#00FF00", "rgb(0, 255, 0)", "hsl(120, 100%, 50%)"},
        {"hsl(120, 50, 50)", "#FFFFFF", "rgb(255, 255, 255)", "hsl(0, 0%, 100%)"},
        {"hsl(120, 0.5, 0.5)", "#40BF40", "rgb(64, 191, 64)", "hsl(120, 50%, 50%)"},
        {"hsl(200, 0%, 50%)", "#808080", "rgb(128, 128, 128)", "hsl(0, 0%, 50%)"},
        {"HSLA(0 100% 50% / 0.3)", "#FF0000", "rgb(255, 0, 0)", "hsl(0, 100%, 50%)"},
        // no colour
        {"#ff880", nullptr, nullptr, nullptr},
        {"#ggg", nullptr, nullptr, nullptr},
        {"#\xEF\xBC\xA6\xEF\xBC\xA6\xEF\xBC\x90", nullptr, nullptr, nullptr},  // full-width FF0
        {"rgb(255, 0)", nullptr, nullptr, nullptr},
        {"rgb(255, x, 0, 0)", nullptr, nullptr, nullptr},
        {"rgb(255, 0, 0", nullptr, nullptr, nullptr},
        {"rgb(nan, 0, 0)", nullptr, nullptr, nullptr},
        {"rgb(1e999, 0, 0)", nullptr, nullptr, nullptr},
        {"hsl(120°, 100%, 50%)", nullptr, nullptr, nullptr},
        {"hsl(120, 100%)", nullptr, nullptr, nullptr},
        {"hsl(1e999, 50%, 50%)", nullptr, nullptr, nullptr},
        {"hsl(nan, 50%, 50%)", nullptr, nullptr, nullptr},
        {"hsl(120, nan, 50%)", "#808080", "rgb(128, 128, 128)", "hsl(0, 0%, 50%)"},  // not above 0: grey
        {"hsl(1e999, 50%, 50%, 1)", nullptr, nullptr, nullptr},
        {"red", nullptr, nullptr, nullptr},
        {"", nullptr, nullptr, nullptr},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.input);
        const auto result = ClipColorParser::formats(QByteArray(row.input));
        // Must come before the comparisons, which would otherwise build on a null pointer.
        if (!row.hex) {
            EXPECT_FALSE(result.has_value());
            continue;
        }
        // Stops the whole test, later rows included, because the lines below dereference the
        // optional.
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(result->hex.toStdString(), row.hex);
        EXPECT_EQ(result->rgb.toStdString(), row.rgb);
        EXPECT_EQ(result->hsl.toStdString(), row.hsl);
        // Holds for inputs with an alpha part too: "rgba(0, 0, 255, 0.5)" still yields an opaque
        // colour.
        EXPECT_EQ(result->color.alphaF(), 1.0f);
    }
}

TEST(ClipColorParserTest, CodeLiteralCarriesTheUnroundedFractions) {
    const auto orange = ClipColorParser::formats("rgb(100%, 50%, 0%)");
    ASSERT_TRUE(orange);
    // 50% stays 0.500 here; going through the rounded byte 128 would give 128/255, or 0.502.
    EXPECT_EQ(orange->code.toStdString(), "Color(red: 1.000, green: 0.500, blue: 0.000)");
    EXPECT_NEAR(orange->color.greenF(), 0.5, 1e-4);  // QColor keeps 16 bits a channel
    const auto hex = ClipColorParser::formats("#ff8800");
    // A hex channel has only its byte to offer: 136/255 is 0.533.
    EXPECT_EQ(hex->code.toStdString(), "Color(red: 1.000, green: 0.533, blue: 0.000)");
}

TEST(ClipColorParserTest, BytesThatAreNotUtf8GiveNoColour) {
    // A complete colour followed by one stray byte: the valid beginning is not enough.
    EXPECT_FALSE(ClipColorParser::formats(QByteArray("#ff8800\xff", 8)));
    // 0xC3 opens a two-byte sequence, but 0x28 cannot continue it.
    EXPECT_FALSE(ClipColorParser::formats(QByteArray("\xc3\x28", 2)));
    EXPECT_FALSE(ClipColorParser::formats(QByteArray("rgb(255,\x80 0, 0)")));
    // The explicit length is needed because the first byte is NUL; measured as a C string, the
    // array would be empty.
    EXPECT_FALSE(ClipColorParser::formats(QByteArray("\x00\x01\x02\x03", 4)));
}

}  // namespace
}  // namespace tovra
