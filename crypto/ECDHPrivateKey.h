#pragma once
// A P-256 key-agreement private key, wherever it lives.
#include "crypto/P256PublicKey.h"
#include "crypto/SymmetricKey.h"

namespace tovra {

// Implementations: P256PrivateKey (software) and SecureEnclavePrivateKey (the enclave's,
// whose agreement may ask the user for presence and block until answered).
// Implementations are immutable and may be used from any thread.
class ECDHPrivateKey {
public:
    virtual ~ECDHPrivateKey() = default;
    virtual P256PublicKey publicKey() const = 0;
    // The 32-byte X coordinate of the shared point. Throws the platform's error
    // (CryptoPlatformError, SecureEnclaveError) when the agreement fails or is refused.
    virtual SymmetricKey sharedSecretFromKeyAgreement(const P256PublicKey& peer) const = 0;
};

}  // namespace tovra
