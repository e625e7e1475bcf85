#pragma once
// Owns the asymmetric key the data key is wrapped to.
#include <string>

#include "core/Types.h"
#include "crypto/ECIES.h"
#include "crypto/P256PublicKey.h"
#include "crypto/SymmetricKey.h"

namespace tovra {

// Contract: protectors are immutable and may be called from any thread; an unwrap may block
// while the user answers a presence prompt. Failures are CryptoError for the cases the key
// layer names and the platform's own errors (CryptoPlatformError, CryptoAuthenticationError,
// SecureEnclaveError) otherwise.
class KeyProtector {
public:
    virtual ~KeyProtector() = default;

    // Creates a new private key and returns the opaque handle the key store keeps.
    virtual Bytes createProtectedKeyHandle(bool requireUserPresence) const = 0;
    virtual P256PublicKey recipientPublicKey(const Bytes& handle) const = 0;
    // `reason` is the sentence shown if the user is asked for presence.
    virtual SymmetricKey unwrap(const Bytes& wrapped, const Bytes& handle, const std::string& reason) const = 0;
    // Whether a key made here can demand the user's presence at unlock (a hardware-backed key).
    virtual bool canRequireUserPresence() const { return false; }

    // The data key wrapped to the handle's public key (124 bytes).
    Bytes wrap(const SymmetricKey& key, const Bytes& handle) const {
        return ECIES::wrap(key, recipientPublicKey(handle));
    }
};

}  // namespace tovra
