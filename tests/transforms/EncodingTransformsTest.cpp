/*
 * Pins the Base64 and percent-encoding behaviour of the transform engine with tables of input and
 * expected output, in which std::nullopt means that the input is refused. The tables go through
 * checkTransforms. The two round-trip tests call the engine directly, because there the expected
 * text is the input itself and the encoded form is only an intermediate.
 */
#include <gtest/gtest.h>

#include "tests/transforms/TransformsTestSupport.h"

namespace tovra {
namespace {

using testing::checkTransforms;
using T = Transform;

TEST(Base64Transforms, EncodeIsPaddedStandardBase64OfTheUtf8Bytes) {
    checkTransforms({
        {T::base64Encode, "", ""},
        {T::base64Encode, "f", "Zg=="},
        {T::base64Encode, "fo", "Zm8="},
        {T::base64Encode, "foo", "Zm9v"},
        {T::base64Encode, "foobar", "Zm9vYmFy"},
        {T::base64Encode, "h\u00e9llo", "aMOpbGxv"},
        {T::base64Encode, "\xfb\xff", "77+977+9"},  // ill-formed bytes are encoded as U+FFFD
        {T::base64Encode, "?\?>", "Pz8+"},  // the last two alphabet characters
        {T::base64Encode, "?\??", "Pz8/"},
    });
}

// Input has to pass twice: first as padded Base64, then as UTF-8 once decoded. "/w==" passes the
// first step and fails the second. White space is dropped at the ends only, so a break in the
// middle is refused. The NUL result is built with an explicit length because a plain "\0" literal
// would make an empty string.
TEST(Base64Transforms, DecodeIsStrictAfterTrimming) {
    checkTransforms({
        {T::base64Decode, "Zm9vYmFy", "foobar"},
        {T::base64Decode, "  Zm9vYmFy\n", "foobar"},
        {T::base64Decode, "Zm8=", "fo"},
        {T::base64Decode, "Zg==", "f"},
        {T::base64Decode, "", ""},
        {T::base64Decode, "Zm9v\nYmFy", std::nullopt},  // line break in the middle
        {T::base64Decode, "Zm9v YmFy", std::nullopt},
        {T::base64Decode, "Zm8", std::nullopt},          // padding missing
        {T::base64Decode, "Zg=a", std::nullopt},
        {T::base64Decode, "Zg==Zg==", std::nullopt},     // padding before the end
        {T::base64Decode, "Z===", std::nullopt},
        {T::base64Decode, "====", std::nullopt},
        {T::base64Decode, "Zm9v*mFy", std::nullopt},
        {T::base64Decode, "Zm9v-_Fy", std::nullopt},     // URL-safe alphabet is not standard
        {T::base64Decode, "/w==", std::nullopt},         // byte 0xFF is not UTF-8
        {T::base64Decode, "iVBORw0KGgo=", std::nullopt}, // PNG signature
        {T::base64Decode, "AA==", std::string(1, '\0')},
    });
}

TEST(Base64Transforms, RoundTripsAnyText) {
    const TransformEngine engine;
    // The length 8 counts the NUL; built from the literal alone, the string would end after "nul".
    for (const std::string& text : std::vector<std::string>{"", "a", "ab", "abc", "line\nbreak", "\U0001F511 cl\u00e9",
                                                          std::string("nul\0byte", 8)}) {
        const auto encoded = engine.apply(T::base64Encode, text);
        // Stops the test here on a refusal, since the next line dereferences the result.
        ASSERT_TRUE(encoded);
        EXPECT_EQ(engine.apply(T::base64Decode, *encoded), text);
    }
}

// Escaping works on UTF-8 bytes with upper-case hex, so U+20AC becomes %E2%82%AC. Letters,
// combining marks and digits of other scripts stay as they are, while even "-._~", which URLs
// allow unescaped, is escaped.
TEST(UrlTransforms, EncodeKeepsOnlyLettersMarksAndDigits) {
    checkTransforms({
        {T::urlEncode, "abcXYZ019", "abcXYZ019"},
        {T::urlEncode, "a b/c", "a%20b%2Fc"},
        {T::urlEncode, "-._~", "%2D%2E%5F%7E"},
        {T::urlEncode, "caf\u00e9 e\u0301 \u0663", "caf\u00e9%20e\u0301%20\u0663"},
        {T::urlEncode, "\u20ac\U0001F600", "%E2%82%AC%F0%9F%98%80"},
        {T::urlEncode, "?q=1&r=%", "%3Fq%3D1%26r%3D%25"},
        {T::urlEncode, "", ""},
    });
}

// A plus sign stays a plus sign, and hex digits count in either case. Escapes can be well formed
// and still be refused for their bytes: %C3 starts a two-byte sequence that never ends, and
// %ED%A0%80 would be U+D800.
TEST(UrlTransforms, DecodeNeedsWellFormedEscapesAndUtf8) {
    checkTransforms({
        {T::urlDecode, "a%20b", "a b"},
        {T::urlDecode, "a+b", "a+b"},
        {T::urlDecode, "plain text", "plain text"},
        {T::urlDecode, "%C3%A9%c3%a9", "\u00e9\u00e9"},
        {T::urlDecode, "%00", std::string(1, '\0')},
        {T::urlDecode, "100%", std::nullopt},
        {T::urlDecode, "%zz", std::nullopt},
        {T::urlDecode, "%4", std::nullopt},
        {T::urlDecode, "%FF", std::nullopt},
        {T::urlDecode, "%C3", std::nullopt},
        {T::urlDecode, "%ED%A0%80", std::nullopt},  // an encoded surrogate
    });
}

TEST(UrlTransforms, DecodeUndoesEncode) {
    const TransformEngine engine;
    // Taken by value because the list holds C strings, each of which is converted to a
    // std::string.
    for (const std::string text : {"", "a b/c?d=e&f", "100% \u20ac", "\U0001F511 cl\u00e9 e\u0301", "+plus+"}) {
        const auto encoded = engine.apply(T::urlEncode, text);
        ASSERT_TRUE(encoded);
        EXPECT_EQ(engine.apply(T::urlDecode, *encoded), text);
    }
}

}  // namespace
}  // namespace tovra
