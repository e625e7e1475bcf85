#pragma once
#include <map>
#include <mutex>

#include "crypto/SecretStore.h"

namespace tovra {

// Keys that never reach the disk (demo mode). Nothing fails. Stored bytes are wiped when
// replaced, removed or destroyed.
class InMemorySecretStore final : public SecretStore {
public:
    InMemorySecretStore() = default;
    ~InMemorySecretStore() override;
    InMemorySecretStore(const InMemorySecretStore&) = delete;
    InMemorySecretStore& operator=(const InMemorySecretStore&) = delete;

    void set(const Bytes& bytes, const std::string& account) override;
    std::optional<Bytes> get(const std::string& account) override;
    void remove(const std::string& account) override;

private:
    std::mutex mutex_;
    std::map<std::string, Bytes> storage_;
};

}  // namespace tovra
