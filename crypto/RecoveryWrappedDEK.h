#pragma once
// The data key kept under the recovery passphrase.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/Types.h"
#include "crypto/SymmetricKey.h"

namespace tovra {

// Encoded form: salt (16) ‖ iterations (8, big-endian) ‖ AES-GCM combined form of the key
// (60): 84 bytes. No magic or version; the account it is stored under identifies it.
struct RecoveryWrappedDEK {
    static constexpr std::int64_t defaultIterations = 600'000;
    // Counts a stored form may carry: anything else is damage or tampering, and a huge count
    // would hold the unlock for hours.
    static constexpr std::int64_t minimumIterations = 100'000;
    static constexpr std::int64_t maximumIterations = 10'000'000;
    static constexpr std::size_t saltSize = 16;
    static constexpr std::size_t headerSize = saltSize + 8;

    Bytes salt;
    std::int64_t iterations = defaultIterations;
    Bytes ciphertext;

    Bytes encoded() const;
    // Fewer than 25 bytes, or a count outside minimumIterations…maximumIterations, throw
    // CryptoError::malformedData. The ciphertext's length is not checked here.
    static RecoveryWrappedDEK decoding(const Bytes& bytes);

    // A fresh 16-byte salt, 600,000 iterations and a random nonce. A failing derivation throws
    // CryptoError::wrapFailed.
    static RecoveryWrappedDEK sealing(const SymmetricKey& dek, const std::string& passphrase);
    // Derives with this form's own salt and count. The derivation's CryptoError::wrapFailed
    // passes through; a wrong passphrase or damaged ciphertext throws CryptoAuthenticationError
    // or CryptoPlatformError.
    SymmetricKey open(const std::string& passphrase) const;
};

}  // namespace tovra
