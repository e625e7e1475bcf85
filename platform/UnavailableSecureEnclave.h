#pragma once
// The Linux enclave: Linux desktops have no key store with this contract, so it reports itself
// unavailable and refuses every operation. The key layer then falls back to software keys.
#include "platform/SecureEnclave.h"

namespace tovra {

class UnavailableSecureEnclave final : public SecureEnclave {
public:
    bool isAvailable() const override { return false; }
    std::optional<EnclaveAccessControl> makeAccessControl(EnclaveProtection, std::uint32_t) const override {
        return std::nullopt;
    }
    Bytes createKeyAgreementKey(const EnclaveAccessControl&) override { unavailable(); }
    Bytes publicKey(const Bytes&) const override { unavailable(); }
    Bytes keyAgreement(const Bytes&, const Bytes&, const std::optional<EnclaveAuthenticationContext>&) override {
        unavailable();
    }

private:
    [[noreturn]] static void unavailable() {
        throw SecureEnclaveError(SecureEnclaveError::Kind::unavailable, "No secure enclave on this machine");
    }
};

}  // namespace tovra
