#pragma once
#include "crypto/KeyProtector.h"

namespace tovra {

// Handle: the 32-byte raw private scalar, in the clear. Never asks for presence.
class SoftwareKeyProtector final : public KeyProtector {
public:
    // requireUserPresence is ignored; only the CSPRNG can fail.
    Bytes createProtectedKeyHandle(bool requireUserPresence) const override;
    // A handle that is no valid scalar throws CryptoPlatformError.
    P256PublicKey recipientPublicKey(const Bytes& handle) const override;
    SymmetricKey unwrap(const Bytes& wrapped, const Bytes& handle, const std::string& reason) const override;
};

}  // namespace tovra
