#pragma once
// Seals and opens payload files with the data key.
#include <cstddef>
#include <cstdint>

#include "core/Types.h"
#include "crypto/SymmetricKey.h"

namespace tovra {

// Stateless; safe to use from any thread concurrently.
// A sealed blob is AES-GCM's combined form: 12-byte random nonce ‖ ciphertext ‖ 16-byte tag,
// exactly 28 bytes longer than the plaintext, no associated data.
struct BlobCipher {
    static constexpr std::size_t overhead = 28;

    // Throws CryptoPlatformError for a key AES does not accept (not 16, 24 or 32 bytes)
    // or a failure inside the cipher.
    Bytes seal(const Bytes& plaintext, const SymmetricKey& key) const;
    Bytes seal(const std::uint8_t* plaintext, std::size_t size, const SymmetricKey& key) const;

    // Throws CryptoPlatformError for input shorter than 28 bytes or a bad key size, and
    // CryptoAuthenticationError when the key is wrong or any byte was altered.
    Bytes open(const Bytes& sealed, const SymmetricKey& key) const;
    Bytes open(const std::uint8_t* sealed, std::size_t size, const SymmetricKey& key) const;
};

}  // namespace tovra
