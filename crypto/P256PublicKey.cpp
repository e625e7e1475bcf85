/*
 * Checks 64 raw bytes and turns them into a public key, and rebuilds the 65-byte prefixed form on
 * request. The vector overload hands over to the pointer overload, so both run the same size and
 * curve checks.
 */
#include "crypto/P256PublicKey.h"

#include <openssl/obj_mac.h>

#include "crypto/OpenSsl.h"

namespace tovra {

P256PublicKey P256PublicKey::fromRawRepresentation(const Bytes& raw) {
    return fromRawRepresentation(raw.data(), raw.size());
}

P256PublicKey P256PublicKey::fromRawRepresentation(const std::uint8_t* raw, std::size_t size) {
    if (size != rawSize) throw CryptoInputError("P-256 public key: expected 64 raw bytes, got " + std::to_string(size));
    // The decoder needs the format byte that the raw form lacks: 1 + 64 = 65 bytes, with X from
    // index 1 and Y from index 33.
    Bytes x963(1 + rawSize);
    x963[0] = 0x04;
    std::copy(raw, raw + rawSize, x963.begin() + 1);

    ossl::Group group(EC_GROUP_new_by_curve_name(NID_X9_62_prime256v1));
    if (!group) ossl::fail("P-256 public key: no curve");
    ossl::Point point(EC_POINT_new(group.get()));
    if (!point) ossl::fail("P-256 public key: no point");
    // oct2point rejects coordinates that do not satisfy the curve equation.
    if (EC_POINT_oct2point(group.get(), point.get(), x963.data(), x963.size(), nullptr) != 1 ||
        EC_POINT_is_on_curve(group.get(), point.get(), nullptr) != 1) {
        // Empties OpenSSL's error queue, so a later failure on this thread does not report this
        // rejection.
        ERR_clear_error();
        throw CryptoInputError("P-256 public key: not a point on the curve");
    }
    return P256PublicKey(Bytes(raw, raw + rawSize));
}

Bytes P256PublicKey::x963Representation() const {
    Bytes out;
    out.reserve(1 + rawSize);
    out.push_back(0x04);
    out.insert(out.end(), raw_.begin(), raw_.end());
    return out;
}

}  // namespace tovra
