/*
 * Does P-256 key agreement in software with OpenSSL, while the private keys stay inside the
 * object. Creating a key stores it with its access control and public point under a random handle,
 * and the caller passes that handle back for each later operation. Both publicKey and keyAgreement
 * look it up through find(), which throws when the enclave is unavailable or the handle is
 * unknown. One mutex guards the tables, switches and records, but it is not held during key
 * generation, derivation or the presence callback.
 */
#include "platform/fake/FakeSecureEnclave.h"

#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>
#include <openssl/rand.h>

namespace tovra {

namespace {

using PKey = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;

[[noreturn]] void fail(SecureEnclaveError::Kind kind, const std::string& message) {
    throw SecureEnclaveError(kind, "Fake enclave: " + message);
}

// 0x04 ‖ X ‖ Y as an OpenSSL public key; absent when the point is not on the curve.
PKey peerKey(const Bytes& raw) {
    PKey none(nullptr, EVP_PKEY_free);
    // The input is X and Y at 32 bytes each. A 65-byte point that already carries the 0x04 prefix
    // is refused here.
    if (raw.size() != 64) return none;
    Bytes x963{0x04};
    x963.insert(x963.end(), raw.begin(), raw.end());
    std::unique_ptr<OSSL_PARAM_BLD, decltype(&OSSL_PARAM_BLD_free)> bld(OSSL_PARAM_BLD_new(), OSSL_PARAM_BLD_free);
    if (!bld || OSSL_PARAM_BLD_push_utf8_string(bld.get(), OSSL_PKEY_PARAM_GROUP_NAME, "prime256v1", 0) != 1 ||
        OSSL_PARAM_BLD_push_octet_string(bld.get(), OSSL_PKEY_PARAM_PUB_KEY, x963.data(), x963.size()) != 1) {
        return none;
    }
    std::unique_ptr<OSSL_PARAM, decltype(&OSSL_PARAM_free)> params(OSSL_PARAM_BLD_to_param(bld.get()),
                                                                   OSSL_PARAM_free);
    std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> ctx(
        EVP_PKEY_CTX_new_from_name(nullptr, "EC", nullptr), EVP_PKEY_CTX_free);
    EVP_PKEY* key = nullptr;
    if (!params || !ctx || EVP_PKEY_fromdata_init(ctx.get()) != 1 ||
        EVP_PKEY_fromdata(ctx.get(), &key, EVP_PKEY_PUBLIC_KEY, params.get()) != 1) {
        return none;
    }
    // Takes ownership at once, so the key is freed if the check below fails.
    PKey result(key, EVP_PKEY_free);
    // fromdata does not check the point; a public-key check does.
    std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> check(
        EVP_PKEY_CTX_new_from_pkey(nullptr, result.get(), nullptr), EVP_PKEY_CTX_free);
    if (!check || EVP_PKEY_public_check(check.get()) != 1) return none;
    return result;
}

}  // namespace

// One stored key. It is held by shared pointer, so an operation that has found it can finish even
// if eraseAllKeys() runs meanwhile.
struct FakeSecureEnclave::Key {
    PKey pkey{nullptr, EVP_PKEY_free};
    EnclaveAccessControl accessControl;
    // X and Y without the 0x04 prefix, 64 bytes: the same form peerKey() takes, so one key's
    // public value can serve as another's peer.
    Bytes publicRaw;
};

FakeSecureEnclave::FakeSecureEnclave() = default;
FakeSecureEnclave::~FakeSecureEnclave() = default;

bool FakeSecureEnclave::isAvailable() const {
    std::lock_guard lock(mutex_);
    return available_;
}

std::optional<EnclaveAccessControl> FakeSecureEnclave::makeAccessControl(EnclaveProtection protection,
                                                                         std::uint32_t flags) const {
    std::lock_guard lock(mutex_);
    // Availability plays no part here: an access control can be made while the enclave is
    // unavailable, and creating a key with it then fails.
    if (accessControlFails_) return std::nullopt;
    return EnclaveAccessControl{protection, flags};
}

Bytes FakeSecureEnclave::createKeyAgreementKey(const EnclaveAccessControl& accessControl) {
    {
        std::lock_guard lock(mutex_);
        // The switches are read once, before the slow work; flipping one during key generation
        // affects only later calls.
        if (!available_) fail(SecureEnclaveError::Kind::unavailable, "unavailable");
        if (keyCreationFails_) fail(SecureEnclaveError::Kind::keyCreationFailed, "key creation refused");
    }
    auto key = std::make_shared<Key>();
    key->accessControl = accessControl;
    key->pkey.reset(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"));
    // Room for an uncompressed P-256 point: one prefix byte, then 32 for X and 32 for Y. Any other
    // length is treated as a failure, so dropping the first byte leaves exactly 64.
    unsigned char pub[65];
    std::size_t len = 0;
    if (!key->pkey ||
        EVP_PKEY_get_octet_string_param(key->pkey.get(), OSSL_PKEY_PARAM_ENCODED_PUBLIC_KEY, pub, sizeof pub, &len) !=
            1 ||
        len != sizeof pub) {
        fail(SecureEnclaveError::Kind::keyCreationFailed, "key generation failed");
    }
    key->publicRaw.assign(pub + 1, pub + sizeof pub);
    // The handle is an opaque random token; the key material stays in this object.
    Bytes handle(48);
    if (RAND_bytes(handle.data(), static_cast<int>(handle.size())) != 1) {
        fail(SecureEnclaveError::Kind::keyCreationFailed, "random draw failed");
    }
    std::lock_guard lock(mutex_);
    // Reached only when each step above succeeded, so a failed creation leaves neither a key nor
    // an entry in the created list.
    keys_.emplace(handle, std::move(key));
    created_.push_back(accessControl);
    return handle;
}

// Hands out shared ownership, since the lock ends with this call while the caller still uses the
// key. Availability is tested before the lookup, so a known handle reports unavailable and not
// invalidKey.
std::shared_ptr<const FakeSecureEnclave::Key> FakeSecureEnclave::find(const Bytes& keyData) const {
    std::lock_guard lock(mutex_);
    if (!available_) fail(SecureEnclaveError::Kind::unavailable, "unavailable");
    auto it = keys_.find(keyData);
    if (it == keys_.end()) fail(SecureEnclaveError::Kind::invalidKey, "no such key");
    return it->second;
}

// Asks for no user presence, whatever the key's access control says.
Bytes FakeSecureEnclave::publicKey(const Bytes& keyData) const { return find(keyData)->publicRaw; }

// Checks the handle, then the peer key, then presence, and derives last. A bad handle or peer key
// therefore fails without a prompt being recorded.
Bytes FakeSecureEnclave::keyAgreement(const Bytes& keyData, const Bytes& peerPublicKey,
                                      const std::optional<EnclaveAuthenticationContext>& context) {
    const std::shared_ptr<const Key> key = find(keyData);
    PKey peer = peerKey(peerPublicKey);
    if (!peer) fail(SecureEnclaveError::Kind::invalidPeerKey, "peer key is not a P-256 point");

    if (key->accessControl.requiresUserPresence()) {
        // Without a context the prompt is still recorded, with an empty reason.
        const std::string reason = context ? context->localizedReason : std::string();
        PresenceResponder responder;
        {
            std::lock_guard lock(mutex_);
            prompts_.push_back(reason);
            // Copied out so that it runs without the lock, which lets a responder call back into
            // this object.
            responder = responder_;
        }
        // With no responder set, a key that needs presence acts as if the user had canceled.
        const PresenceResponse answer = responder ? responder(reason) : PresenceResponse::cancel;
        if (answer == PresenceResponse::cancel) fail(SecureEnclaveError::Kind::userCanceled, "user canceled");
        if (answer == PresenceResponse::deny) fail(SecureEnclaveError::Kind::authenticationFailed, "presence denied");
    }

    std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> ctx(
        EVP_PKEY_CTX_new_from_pkey(nullptr, key->pkey.get(), nullptr), EVP_PKEY_CTX_free);
    Bytes secret(32);
    // Goes in as the buffer size and comes back as the length written; P-256 gives a 32-byte
    // secret, returned raw with no key derivation applied.
    std::size_t len = secret.size();
    if (!ctx || EVP_PKEY_derive_init(ctx.get()) != 1 || EVP_PKEY_derive_set_peer(ctx.get(), peer.get()) != 1 ||
        EVP_PKEY_derive(ctx.get(), secret.data(), &len) != 1 || len != 32) {
        fail(SecureEnclaveError::Kind::invalidPeerKey, "key agreement failed");
    }
    std::lock_guard lock(mutex_);
    // Counts completed agreements only; a canceled, denied or failed one throws before this point.
    ++agreements_;
    return secret;
}

void FakeSecureEnclave::setPresenceResponder(PresenceResponder responder) {
    std::lock_guard lock(mutex_);
    // An agreement that has already copied the old responder goes on with it.
    responder_ = std::move(responder);
}

void FakeSecureEnclave::setAvailable(bool available) {
    std::lock_guard lock(mutex_);
    available_ = available;
}

void FakeSecureEnclave::setAccessControlFails(bool fails) {
    std::lock_guard lock(mutex_);
    accessControlFails_ = fails;
}

void FakeSecureEnclave::setKeyCreationFails(bool fails) {
    std::lock_guard lock(mutex_);
    keyCreationFails_ = fails;
}

void FakeSecureEnclave::eraseAllKeys() {
    std::lock_guard lock(mutex_);
    // Handles given out earlier now fail with invalidKey. The created list, the prompts and the
    // agreement count are kept, so createdAccessControls() can be longer than keyCount().
    keys_.clear();
}

std::vector<std::string> FakeSecureEnclave::prompts() const {
    std::lock_guard lock(mutex_);
    return prompts_;
}

std::vector<EnclaveAccessControl> FakeSecureEnclave::createdAccessControls() const {
    std::lock_guard lock(mutex_);
    return created_;
}

std::size_t FakeSecureEnclave::keyCount() const {
    std::lock_guard lock(mutex_);
    return keys_.size();
}

std::size_t FakeSecureEnclave::agreementCount() const {
    std::lock_guard lock(mutex_);
    return agreements_;
}

}  // namespace tovra
