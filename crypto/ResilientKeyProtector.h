#pragma once
#include "crypto/SecureEnclaveKeyProtector.h"
#include "crypto/SoftwareKeyProtector.h"

namespace tovra {

// Prefers an enclave key and falls back to a software key, but never when user presence
// was asked for. Handle: a tag byte, then the inner protector's handle.
class ResilientKeyProtector final : public KeyProtector {
public:
    static constexpr std::uint8_t enclaveTag = 0x01;
    static constexpr std::uint8_t softwareTag = 0x02;

    explicit ResilientKeyProtector(std::shared_ptr<SecureEnclave> enclave);

    // Any failure of the enclave path is dropped; with requireUserPresence it then throws
    // CryptoError::secureEnclaveUnavailable, otherwise it makes a software key.
    Bytes createProtectedKeyHandle(bool requireUserPresence) const override;
    // An empty handle or an unknown tag throws CryptoError::unwrapFailed.
    P256PublicKey recipientPublicKey(const Bytes& handle) const override;
    SymmetricKey unwrap(const Bytes& wrapped, const Bytes& handle, const std::string& reason) const override;
    // Only the enclave can: the software fallback is never used when presence is asked for.
    bool canRequireUserPresence() const override { return enclave_.isAvailable(); }

private:
    const KeyProtector& inner(const Bytes& handle) const;

    SecureEnclaveKeyProtector enclave_;
    SoftwareKeyProtector software_;
};

}  // namespace tovra
