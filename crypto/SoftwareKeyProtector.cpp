/*
 * Keeps a P-256 private key as its own handle: creation returns the raw scalar, and the other
 * calls rebuild the key from it.
 */
#include "crypto/SoftwareKeyProtector.h"

#include "crypto/P256PrivateKey.h"

namespace tovra {

Bytes SoftwareKeyProtector::createProtectedKeyHandle(bool /*requireUserPresence*/) const {
    return P256PrivateKey::generate().rawRepresentation();
}

P256PublicKey SoftwareKeyProtector::recipientPublicKey(const Bytes& handle) const {
    return P256PrivateKey::fromRawRepresentation(handle).publicKey();
}

SymmetricKey SoftwareKeyProtector::unwrap(const Bytes& wrapped, const Bytes& handle,
                                          const std::string& /*reason*/) const {
    // Rebuilding validates the scalar, so a malformed handle throws before any unwrapping starts.
    const P256PrivateKey key = P256PrivateKey::fromRawRepresentation(handle);
    return ECIES::unwrap(wrapped, key);
}

}  // namespace tovra
