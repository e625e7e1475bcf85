#pragma once
// Fixed keys of the crypto fuzz targets, so committed seeds stay valid for them.
#include <cstdint>

#include "core/Types.h"

namespace tovra::fuzz {

// P-256 private scalar of the recipient whose wrapped keys the ECIES target opens.
inline Bytes recipientScalar() {
    Bytes raw(32);
    for (std::size_t i = 0; i < raw.size(); ++i) raw[i] = static_cast<std::uint8_t>(0x11 + i);
    return raw;
}

// AES-256 key standing in for the key derived from the recovery passphrase.
inline Bytes recoveryKey() {
    Bytes raw(32);
    for (std::size_t i = 0; i < raw.size(); ++i) raw[i] = static_cast<std::uint8_t>(0xA0 ^ i);
    return raw;
}

}  // namespace tovra::fuzz
