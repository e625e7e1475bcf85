#pragma once
// A hardware key store that creates P-256 key-agreement keys which never leave it.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

#include "core/Types.h"

namespace tovra {

// When an enclave key may be used.
enum class EnclaveProtection { whenUnlockedThisDeviceOnly };

// The access control an enclave key is created with.
struct EnclaveAccessControl {
    static constexpr std::uint32_t privateKeyUsage = 0x40000000;
    // Every use of the key for agreement asks the user for presence (fingerprint or password).
    static constexpr std::uint32_t userPresence = 0x00000001;

    EnclaveProtection protection = EnclaveProtection::whenUnlockedThisDeviceOnly;
    std::uint32_t flags = privateKeyUsage;

    bool requiresUserPresence() const { return (flags & userPresence) != 0; }
    friend bool operator==(const EnclaveAccessControl&, const EnclaveAccessControl&) = default;
};

// Carries the sentence the system shows when it asks the user for presence.
struct EnclaveAuthenticationContext {
    std::string localizedReason;
};

// The enclave's own failures; the key layer passes them through unchanged.
class SecureEnclaveError : public std::runtime_error {
public:
    enum class Kind {
        unavailable,          // no enclave on this machine
        keyCreationFailed,    // the enclave refused to make a key
        invalidKey,           // the key data names no key this enclave holds
        invalidPeerKey,       // the peer public key is not a P-256 point
        userCanceled,         // the user dismissed the presence prompt
        authenticationFailed  // the user failed or refused the presence check
    };
    SecureEnclaveError(Kind kind, const std::string& message) : std::runtime_error(message), kind_(kind) {}
    Kind kind() const noexcept { return kind_; }

private:
    Kind kind_;
};

// Contract: implementations are safe to call from any thread. keyAgreement may block while
// the user answers a presence prompt. Every operation except isAvailable and
// makeAccessControl throws SecureEnclaveError on failure.
class SecureEnclave {
public:
    virtual ~SecureEnclave() = default;

    virtual bool isAvailable() const = 0;
    // Absent when the access control cannot be made.
    virtual std::optional<EnclaveAccessControl> makeAccessControl(EnclaveProtection protection,
                                                                  std::uint32_t flags) const = 0;
    // Creates a key-agreement key and returns its data representation: an opaque handle
    // only this enclave can use.
    virtual Bytes createKeyAgreementKey(const EnclaveAccessControl& accessControl) = 0;
    // The public key behind a handle, 64 raw bytes (X then Y, big-endian). Never prompts.
    virtual Bytes publicKey(const Bytes& keyData) const = 0;
    // ECDH of the key behind a handle with a peer's 64-byte raw public key: the 32-byte X
    // coordinate of the shared point. A key that requires user presence asks first, showing
    // the context's reason.
    virtual Bytes keyAgreement(const Bytes& keyData, const Bytes& peerPublicKey,
                               const std::optional<EnclaveAuthenticationContext>& context) = 0;
};

}  // namespace tovra
