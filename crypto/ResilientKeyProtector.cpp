/*
 * Chooses between an enclave and a software key when a handle is made, and records the choice in
 * the handle's first byte. Later calls read that byte to find the protector, then pass it the rest
 * of the handle, so a handle stays with the protector that made it whatever the enclave's
 * availability.
 */
#include "crypto/ResilientKeyProtector.h"

#include <exception>

#include "crypto/CryptoError.h"

namespace tovra {

namespace {
Bytes tagged(std::uint8_t tag, const Bytes& inner) {
    Bytes out;
    out.reserve(1 + inner.size());
    out.push_back(tag);
    out.insert(out.end(), inner.begin(), inner.end());
    return out;
}
// Needs at least one byte. Callers evaluate inner(handle) first, which throws on an empty handle
// before this runs.
Bytes untagged(const Bytes& handle) { return Bytes(handle.begin() + 1, handle.end()); }
}  // namespace

ResilientKeyProtector::ResilientKeyProtector(std::shared_ptr<SecureEnclave> enclave) : enclave_(std::move(enclave)) {}

Bytes ResilientKeyProtector::createProtectedKeyHandle(bool requireUserPresence) const {
    if (enclave_.isAvailable()) {
        try {
            return tagged(enclaveTag, enclave_.createProtectedKeyHandle(requireUserPresence));
        } catch (const std::exception&) {
            // Whatever went wrong, the rules below decide.
        }
    }
    // A vault that asked for presence must never get a key that cannot ask.
    if (requireUserPresence) throw CryptoError(CryptoError::Code::secureEnclaveUnavailable);
    // Reached only when presence was not asked for, so the literal false loses nothing.
    return tagged(softwareTag, software_.createProtectedKeyHandle(false));
}

const KeyProtector& ResilientKeyProtector::inner(const Bytes& handle) const {
    if (!handle.empty() && handle[0] == enclaveTag) return enclave_;
    if (!handle.empty() && handle[0] == softwareTag) return software_;
    throw CryptoError(CryptoError::Code::unwrapFailed);
}

P256PublicKey ResilientKeyProtector::recipientPublicKey(const Bytes& handle) const {
    return inner(handle).recipientPublicKey(untagged(handle));
}

SymmetricKey ResilientKeyProtector::unwrap(const Bytes& wrapped, const Bytes& handle,
                                           const std::string& reason) const {
    return inner(handle).unwrap(wrapped, untagged(handle), reason);
}

}  // namespace tovra
