#pragma once
// Keeps the key hierarchy's few small byte strings under account names.
#include <optional>
#include <string>

#include "core/Types.h"

namespace tovra {

// Contract: stores never encrypt; what they keep is already wrapped. The key manager is the
// only user and calls one operation at a time, but every implementation is safe to call
// from any thread. What a failure throws depends on the store (file-system errors,
// CryptoError::keychain); a missing account is never an error.
class SecretStore {
public:
    virtual ~SecretStore() = default;
    // Stores the bytes under the account, replacing any earlier value.
    virtual void set(const Bytes& bytes, const std::string& account) = 0;
    // The stored bytes, or nothing when the account holds none.
    virtual std::optional<Bytes> get(const std::string& account) = 0;
    // Removes the account's bytes; an empty account is no error.
    virtual void remove(const std::string& account) = 0;
    // Removes what an interrupted write of this store left behind (never a stored value).
    // Stores that leave nothing behind do nothing. Never throws.
    virtual void removeLeftovers() {}
};

}  // namespace tovra
