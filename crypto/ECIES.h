#pragma once
// Wrapping of the data key to a P-256 public key (ECDH + HKDF-SHA256 + AES-256-GCM).
#include <cstddef>

#include "core/Types.h"
#include "crypto/ECDHPrivateKey.h"
#include "crypto/P256PublicKey.h"
#include "crypto/SymmetricKey.h"

namespace tovra {

// Wrapped form: ephemeral public key (64 raw bytes) ‖ nonce (12) ‖ ciphertext ‖ tag (16);
// 124 bytes for a 256-bit key. Stateless; safe on any thread.
class ECIES {
public:
    ECIES() = delete;
    static constexpr std::size_t wrappedSize = 124;  // for a 32-byte key

    // Fresh ephemeral key and nonce every time, so two wraps never match.
    // Throws CryptoPlatformError on a failure inside the crypto library.
    static Bytes wrap(const SymmetricKey& key, const P256PublicKey& recipient);

    // Throws CryptoError::malformedData for fewer than 65 bytes; an invalid ephemeral point or a
    // sealed part shorter than 28 bytes throws CryptoPlatformError; a wrong private key or
    // altered bytes throw CryptoAuthenticationError; the private key's own errors
    // (a refused user-presence prompt) pass through.
    static SymmetricKey unwrap(const Bytes& wrapped, const ECDHPrivateKey& privateKey);

private:
    static SymmetricKey wrappingKey(const SymmetricKey& sharedSecret, const Bytes& ephemeralRaw);
};

}  // namespace tovra
