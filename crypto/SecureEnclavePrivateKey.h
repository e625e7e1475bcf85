#pragma once
// A P-256 key held by the secure enclave, seen through its handle.
#include <memory>
#include <optional>

#include "crypto/ECDHPrivateKey.h"
#include "platform/SecureEnclave.h"

namespace tovra {

class SecureEnclavePrivateKey final : public ECDHPrivateKey {
public:
    // Opens the key behind the handle; a handle the enclave cannot use throws SecureEnclaveError.
    // The context's reason is shown if an agreement asks the user for presence.
    SecureEnclavePrivateKey(std::shared_ptr<SecureEnclave> enclave, Bytes handle,
                            std::optional<EnclaveAuthenticationContext> context);

    P256PublicKey publicKey() const override { return publicKey_; }
    // May block on the presence prompt; a refusal throws SecureEnclaveError.
    SymmetricKey sharedSecretFromKeyAgreement(const P256PublicKey& peer) const override;

private:
    std::shared_ptr<SecureEnclave> enclave_;
    Bytes handle_;
    std::optional<EnclaveAuthenticationContext> context_;
    P256PublicKey publicKey_;
};

}  // namespace tovra
