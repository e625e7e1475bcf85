#pragma once
// Turns the recovery passphrase into a key.
#include <cstdint>
#include <string>

#include "core/Types.h"
#include "crypto/SymmetricKey.h"

namespace tovra {

class RecoveryKDF {
public:
    RecoveryKDF() = delete;

    // PBKDF2-HMAC-SHA256 over the passphrase's bytes exactly as given (no trimming, no
    // normalisation), 32 bytes out. Counts outside 1…INT_MAX and any failure of the
    // derivation throw CryptoError::wrapFailed. Safe from any thread.
    static SymmetricKey deriveKey(const std::string& passphrase, const Bytes& salt, std::int64_t iterations);
};

}  // namespace tovra
