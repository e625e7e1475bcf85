/*
 * Makes and uses keys that live in the enclave, with the handle as the only thing the caller
 * keeps. Creation builds an access rule and asks the enclave for a key under it; the other calls
 * open a short-lived key object from the handle.
 */
#include "crypto/SecureEnclaveKeyProtector.h"

#include "crypto/CryptoError.h"
#include "crypto/SecureEnclavePrivateKey.h"

namespace tovra {

SecureEnclaveKeyProtector::SecureEnclaveKeyProtector(std::shared_ptr<SecureEnclave> enclave)
    : enclave_(std::move(enclave)) {}

Bytes SecureEnclaveKeyProtector::createProtectedKeyHandle(bool requireUserPresence) const {
    if (!enclave_->isAvailable()) throw CryptoError(CryptoError::Code::secureEnclaveUnavailable);
    std::uint32_t flags = EnclaveAccessControl::privateKeyUsage;
    // Added to the usage flag, not put in its place: the key must still be usable for agreement.
    if (requireUserPresence) flags |= EnclaveAccessControl::userPresence;
    const std::optional<EnclaveAccessControl> access =
        enclave_->makeAccessControl(EnclaveProtection::whenUnlockedThisDeviceOnly, flags);
    if (!access) throw CryptoError(CryptoError::Code::wrapFailed);
    return enclave_->createKeyAgreementKey(*access);
}

P256PublicKey SecureEnclaveKeyProtector::recipientPublicKey(const Bytes& handle) const {
    // No context is needed, because reading the public key performs no agreement.
    return SecureEnclavePrivateKey(enclave_, handle, std::nullopt).publicKey();
}

SymmetricKey SecureEnclaveKeyProtector::unwrap(const Bytes& wrapped, const Bytes& handle,
                                               const std::string& reason) const {
    const SecureEnclavePrivateKey key(enclave_, handle, EnclaveAuthenticationContext{reason});
    return ECIES::unwrap(wrapped, key);
}

}  // namespace tovra
