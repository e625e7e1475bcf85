/*
 * Adapts an enclave handle to the private-key interface, passing each agreement on to the enclave.
 */
#include "crypto/SecureEnclavePrivateKey.h"

namespace tovra {

// The public key is fetched from the members, since the parameters are already moved from;
// enclave_ and handle_ must stay declared before publicKey_.
SecureEnclavePrivateKey::SecureEnclavePrivateKey(std::shared_ptr<SecureEnclave> enclave, Bytes handle,
                                                 std::optional<EnclaveAuthenticationContext> context)
    : enclave_(std::move(enclave)),
      handle_(std::move(handle)),
      context_(std::move(context)),
      publicKey_(P256PublicKey::fromRawRepresentation(enclave_->publicKey(handle_))) {}

SymmetricKey SecureEnclavePrivateKey::sharedSecretFromKeyAgreement(const P256PublicKey& peer) const {
    return SymmetricKey(enclave_->keyAgreement(handle_, peer.rawRepresentation(), context_));
}

}  // namespace tovra
