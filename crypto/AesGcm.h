#pragma once
// AES-GCM in the combined form (12-byte nonce ‖ ciphertext ‖ 16-byte tag), no associated data.
// Shared by the blob cipher, the data-key wrapping and the recovery form.
#include <cstddef>
#include <cstdint>

#include "core/Types.h"

namespace tovra::aesgcm {

inline constexpr std::size_t nonceSize = 12;
inline constexpr std::size_t tagSize = 16;
inline constexpr std::size_t overhead = nonceSize + tagSize;

// The key selects AES-128/192/256 by its length; any other length throws CryptoPlatformError.
// A failure inside the cipher also throws CryptoPlatformError.
Bytes seal(const std::uint8_t* key, std::size_t keySize, const std::uint8_t* plaintext, std::size_t size);

// Input shorter than `overhead` or a bad key size: CryptoPlatformError.
// Authentication failure (wrong key, altered bytes): CryptoAuthenticationError.
Bytes open(const std::uint8_t* key, std::size_t keySize, const std::uint8_t* sealed, std::size_t size);

}  // namespace tovra::aesgcm
