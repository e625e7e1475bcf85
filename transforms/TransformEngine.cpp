/*
 * Applies one chosen transform to a text. The input is first repaired to valid UTF-8, so every
 * transform, the hash included, works on the repaired text and not on the raw bytes. Decoders can
 * yield arbitrary bytes, so their results pass a UTF-8 check before they are returned.
 */
#include "transforms/TransformEngine.h"

#include <openssl/evp.h>

#include "core/UrlComponents.h"
#include "transforms/Base64.h"
#include "transforms/JsonPrettyWriter.h"
#include "transforms/TextCase.h"

namespace tovra {
namespace {

std::optional<std::string> sha256Hex(std::string_view bytes) {
    static constexpr char hex[] = "0123456789abcdef";
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr) != 1) return std::nullopt;
    std::string out;
    // Two digits per byte, high half first: the 32-byte digest gives 64 characters.
    for (unsigned int i = 0; i < length; ++i) {
        out += hex[digest[i] >> 4];
        out += hex[digest[i] & 0xF];
    }
    return out;
}

// Refuses instead of repairing: "/w==" is valid Base64 for the single byte 0xFF, which is not
// UTF-8, so the result is absent.
std::optional<std::string> decodedUtf8(std::optional<std::string> bytes) {
    if (!bytes || !transforms::isValidUtf8(*bytes)) return std::nullopt;
    return bytes;
}

}  // namespace

std::optional<std::string> TransformEngine::apply(Transform transform, std::string_view input) const {
    const std::string text = transforms::wellFormed(input);
    switch (transform) {
    case Transform::uppercase: return transforms::uppercased(text);
    case Transform::lowercase: return transforms::lowercased(text);
    case Transform::capitalize: return transforms::capitalized(text);
    case Transform::trim: return transforms::trimmed(text);
    case Transform::slugify: return transforms::slugified(text);
    case Transform::base64Encode: return transforms::base64Encode(text);
    // The decoder accepts no white space, so a line break around copied text is trimmed first.
    case Transform::base64Decode: return decodedUtf8(transforms::base64Decode(transforms::trimmed(text)));
    case Transform::urlEncode: return transforms::percentEncodedNonAlphanumerics(text);
    case Transform::urlDecode: return decodedUtf8(percentDecode(text));
    case Transform::jsonPretty: return jsonPretty(text);
    case Transform::sha256Hex: return sha256Hex(text);
    case Transform::stripTracking: return stripTracking(text);
    }
    return std::nullopt;
}

std::optional<std::string> TransformEngine::jsonPretty(std::string_view text) {
    // Callers can come here without going through apply, so the text is repaired again.
    return transforms::prettyPrintJson(transforms::wellFormed(text));
}

}  // namespace tovra
