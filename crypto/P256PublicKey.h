#pragma once
// A P-256 key-agreement public key.
#include <cstddef>

#include "core/Types.h"

namespace tovra {

// Immutable value; always holds a point that lies on the curve.
class P256PublicKey {
public:
    static constexpr std::size_t rawSize = 64;

    // X then Y, 32 big-endian bytes each, no point-format byte. Anything that is not
    // exactly 64 bytes of a point on P-256 throws CryptoPlatformError.
    static P256PublicKey fromRawRepresentation(const Bytes& raw);
    static P256PublicKey fromRawRepresentation(const std::uint8_t* raw, std::size_t size);

    const Bytes& rawRepresentation() const { return raw_; }
    // 0x04 ‖ X ‖ Y, the form OpenSSL and most tools expect.
    Bytes x963Representation() const;

    friend bool operator==(const P256PublicKey&, const P256PublicKey&) = default;

private:
    explicit P256PublicKey(Bytes raw) : raw_(std::move(raw)) {}
    Bytes raw_;
};

}  // namespace tovra
