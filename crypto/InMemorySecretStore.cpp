/*
 * Keeps secrets in a map, with one mutex guarding each set, get and remove.
 */
#include "crypto/InMemorySecretStore.h"

#include "crypto/SymmetricKey.h"

namespace tovra {

InMemorySecretStore::~InMemorySecretStore() {
    for (auto& [account, bytes] : storage_) secureWipe(bytes);
}

void InMemorySecretStore::set(const Bytes& bytes, const std::string& account) {
    std::lock_guard lock(mutex_);
    Bytes& slot = storage_[account];
    // Wiped before the assignment, which may free the old buffer with its contents. A new account
    // starts with an empty slot.
    secureWipe(slot);
    slot = bytes;
}

std::optional<Bytes> InMemorySecretStore::get(const std::string& account) {
    std::lock_guard lock(mutex_);
    auto it = storage_.find(account);
    if (it == storage_.end()) return std::nullopt;
    // The caller gets its own copy, which this store does not wipe.
    return it->second;
}

void InMemorySecretStore::remove(const std::string& account) {
    std::lock_guard lock(mutex_);
    auto it = storage_.find(account);
    if (it == storage_.end()) return;
    secureWipe(it->second);
    storage_.erase(it);
}

}  // namespace tovra
