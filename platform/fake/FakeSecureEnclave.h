#pragma once
// An in-memory secure enclave for tests: real P-256 keys that never leave it, opaque handles,
// and a scripted user-presence responder.
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/SecureEnclave.h"

namespace tovra {

class FakeSecureEnclave final : public SecureEnclave {
public:
    enum class PresenceResponse { approve, deny, cancel };
    // Receives the reason text the prompt would show. Called without the enclave's lock held.
    using PresenceResponder = std::function<PresenceResponse(const std::string& reason)>;

    FakeSecureEnclave();
    ~FakeSecureEnclave() override;

    bool isAvailable() const override;
    std::optional<EnclaveAccessControl> makeAccessControl(EnclaveProtection protection,
                                                          std::uint32_t flags) const override;
    Bytes createKeyAgreementKey(const EnclaveAccessControl& accessControl) override;
    Bytes publicKey(const Bytes& keyData) const override;
    Bytes keyAgreement(const Bytes& keyData, const Bytes& peerPublicKey,
                       const std::optional<EnclaveAuthenticationContext>& context) override;

    // Scripting. Without a responder every prompt is cancelled.
    void setPresenceResponder(PresenceResponder responder);
    // Fault switches.
    void setAvailable(bool available);
    void setAccessControlFails(bool fails);
    void setKeyCreationFails(bool fails);
    // Forgets every key, as when the enclave is reset: old handles stop working.
    void eraseAllKeys();

    // Recordings.
    std::vector<std::string> prompts() const;                      // reasons shown, in order
    std::vector<EnclaveAccessControl> createdAccessControls() const;  // per created key, in order
    std::size_t keyCount() const;
    std::size_t agreementCount() const;  // agreements that produced a secret

private:
    struct Key;
    std::shared_ptr<const Key> find(const Bytes& keyData) const;

    mutable std::mutex mutex_;
    std::map<Bytes, std::shared_ptr<const Key>> keys_;
    PresenceResponder responder_;
    bool available_ = true;
    bool accessControlFails_ = false;
    bool keyCreationFails_ = false;
    std::vector<std::string> prompts_;
    std::vector<EnclaveAccessControl> created_;
    std::size_t agreements_ = 0;
};

}  // namespace tovra
