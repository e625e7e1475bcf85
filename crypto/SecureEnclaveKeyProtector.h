#pragma once
#include <memory>

#include "crypto/KeyProtector.h"
#include "platform/SecureEnclave.h"

namespace tovra {

// Handle: the enclave key's opaque data representation; the private key never leaves the enclave.
class SecureEnclaveKeyProtector final : public KeyProtector {
public:
    explicit SecureEnclaveKeyProtector(std::shared_ptr<SecureEnclave> enclave);

    bool isAvailable() const { return enclave_->isAvailable(); }
    bool canRequireUserPresence() const override { return isAvailable(); }
    // Throws CryptoError::secureEnclaveUnavailable without an enclave, CryptoError::wrapFailed when
    // no access control can be made; the enclave's own creation failure passes through.
    Bytes createProtectedKeyHandle(bool requireUserPresence) const override;
    // A bad handle: SecureEnclaveError.
    P256PublicKey recipientPublicKey(const Bytes& handle) const override;
    // Cancelling or failing the presence prompt throws SecureEnclaveError.
    SymmetricKey unwrap(const Bytes& wrapped, const Bytes& handle, const std::string& reason) const override;

private:
    std::shared_ptr<SecureEnclave> enclave_;
};

}  // namespace tovra
