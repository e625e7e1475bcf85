#pragma once
// Secrets kept by the desktop's Secret Service (gnome-keyring, KWallet) through libsecret.
#include <chrono>
#include <cstdint>
#include <string>

#include "crypto/SecretStore.h"

namespace tovra {

// Items carry the attributes "service" (this store's service) and "account". Every failure
// is CryptoError::keychain(status), with the status codes below; a missing item is not a
// failure. A call that gets no answer within `timeout` is abandoned as notAvailable, so an
// absent or stuck service can never hang the caller. Safe from any thread.
class KeychainStore final : public SecretStore {
public:
    static constexpr std::int32_t statusNotAvailable = -25291;          // no service reachable, or no answer
    static constexpr std::int32_t statusInteractionNotAllowed = -25308;  // the keyring is locked
    static constexpr std::int32_t statusInternalError = -26276;          // anything else the service reports

    explicit KeychainStore(std::string service,
                           std::chrono::milliseconds timeout = std::chrono::seconds(15));

    const std::string& service() const { return service_; }

    // Deletes any earlier item (ignoring failure), then stores the new one in the default collection.
    void set(const Bytes& bytes, const std::string& account) override;
    std::optional<Bytes> get(const std::string& account) override;
    void remove(const std::string& account) override;

private:
    std::string service_;
    std::chrono::milliseconds timeout_;
};

}  // namespace tovra
