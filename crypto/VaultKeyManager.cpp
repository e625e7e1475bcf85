#include "crypto/VaultKeyManager.h"

#include <openssl/crypto.h>

#include "crypto/CryptoError.h"
#include "crypto/ECIES.h"
#include "crypto/OpenSsl.h"
#include "crypto/RecoveryWrappedDEK.h"

namespace tovra {

namespace {

const std::string kHandle = "tovra.se.kak";
const std::string kWrapped = "tovra.dek.wrapped";
const std::string kRecovery = "tovra.dek.recovery";
// A rekey writes the new pair here first; it becomes the vault's pair once the new handle is
// in place (see doUnlock).
const std::string kStagedHandle = "tovra.se.kak.staged";
const std::string kStagedWrapped = "tovra.dek.wrapped.staged";
const std::string* const kEveryAccount[] = {&kHandle, &kWrapped, &kRecovery, &kStagedHandle, &kStagedWrapped};

[[noreturn]] void unwrapFailed() { throw CryptoError(CryptoError::Code::unwrapFailed); }

void wipe(std::string& secret) {
    if (!secret.empty()) OPENSSL_cleanse(secret.data(), secret.size());
}

}  // namespace

std::string_view VaultKeyManager::accountName(Account account) {
    switch (account) {
        case Account::seHandle: return kHandle;
        case Account::wrappedDEK: return kWrapped;
        case Account::recovery: return kRecovery;
    }
    return {};
}

VaultKeyManager::VaultKeyManager(std::shared_ptr<const KeyProtector> protector, std::shared_ptr<SecretStore> store)
    : protector_(std::move(protector)), store_(std::move(store)) {}

VaultKeyManager::~VaultKeyManager() = default;

std::future<bool> VaultKeyManager::isUnlocked() {
    return executor_.submit([this] { return dek_.has_value(); });
}

std::future<std::optional<SymmetricKey>> VaultKeyManager::currentDEK() {
    return executor_.submit([this] { return dek_; });
}

std::future<bool> VaultKeyManager::vaultExists() {
    return executor_.submit([this] { return store_->get(kWrapped).has_value(); });
}

std::future<bool> VaultKeyManager::hasRecoveryPassphrase() {
    return executor_.submit([this] {
        try {
            return store_->get(kRecovery).has_value();
        } catch (...) {
            return false;
        }
    });
}

std::future<bool> VaultKeyManager::storedKeyIsWhole() {
    return executor_.submit([this] {
        try {
            const StoredPair pair = storedPair();
            if (rejectedPair_ && *rejectedPair_ == digest(pair)) return false;
            protector_->recipientPublicKey(pair.handle);
            if (pair.wrapped.size() != ECIES::wrappedSize) return false;
            P256PublicKey::fromRawRepresentation(pair.wrapped.data(), P256PublicKey::rawSize);
            return true;
        } catch (...) {
            return false;
        }
    });
}

std::future<SymmetricKey> VaultKeyManager::firstRunCreateVault(bool requireUserPresence) {
    return executor_.submit([this, requireUserPresence] { return doFirstRunCreateVault(requireUserPresence); });
}

std::future<void> VaultKeyManager::rekey(bool requireUserPresence) {
    return executor_.submit([this, requireUserPresence] { doRekey(requireUserPresence); });
}

std::future<SymmetricKey> VaultKeyManager::unlock(std::string reason) {
    return executor_.submit([this, reason = std::move(reason)] { return doUnlock(reason); });
}

std::future<void> VaultKeyManager::setRecoveryPassphrase(std::string passphrase) {
    return executor_.submit([this, passphrase = std::move(passphrase)]() mutable {
        struct Wipe {
            std::string& s;
            ~Wipe() { wipe(s); }
        } wiper{passphrase};
        doSetRecoveryPassphrase(passphrase);
    });
}

std::future<SymmetricKey> VaultKeyManager::unlockWithRecoveryPassphrase(std::string passphrase) {
    return executor_.submit([this, passphrase = std::move(passphrase)]() mutable {
        struct Wipe {
            std::string& s;
            ~Wipe() { wipe(s); }
        } wiper{passphrase};
        return doUnlockWithRecoveryPassphrase(passphrase);
    });
}

std::future<void> VaultKeyManager::lock() {
    return executor_.submit([this] { dek_.reset(); });
}

std::future<bool> VaultKeyManager::panicWipeKeys() {
    return executor_.submit([this] { return doPanicWipeKeys(); });
}

std::future<void> VaultKeyManager::copyKeysTo(std::shared_ptr<SecretStore> aside) {
    return executor_.submit([this, aside = std::move(aside)] {
        for (const std::string* account : kEveryAccount) {
            if (std::optional<Bytes> entry = store_->get(*account)) aside->set(*entry, *account);
        }
    });
}

std::future<void> VaultKeyManager::removeLeftovers() {
    return executor_.submit([this] { store_->removeLeftovers(); });
}

SymmetricKey VaultKeyManager::doFirstRunCreateVault(bool requireUserPresence) {
    // An existing vault key is never replaced.
    if (store_->get(kWrapped)) unwrapFailed();
    const Bytes handle = protector_->createProtectedKeyHandle(requireUserPresence);
    store_->set(handle, kHandle);
    SymmetricKey dek = SymmetricKey::random(32);
    store_->set(protector_->wrap(dek, handle), kWrapped);
    dek_ = dek;
    return dek;
}

void VaultKeyManager::doRekey(bool requireUserPresence) {
    if (!dek_) unwrapFailed();
    const Bytes newHandle = protector_->createProtectedKeyHandle(requireUserPresence);
    const Bytes newWrapped = protector_->wrap(*dek_, newHandle);
    const std::optional<Bytes> oldHandle = store_->get(kHandle);
    const std::optional<Bytes> oldWrapped = store_->get(kWrapped);

    // Stage the complete new pair. Until the new handle reaches its account the old pair is
    // untouched and authoritative; from then on the staged pair is (doUnlock promotes it).
    try {
        store_->set(newWrapped, kStagedWrapped);
        store_->set(newHandle, kStagedHandle);
    } catch (...) {
        removeStagedQuietly();
        throw;
    }

    try {
        store_->set(newHandle, kHandle);
        store_->set(newWrapped, kWrapped);
    } catch (...) {
        if (oldHandle) {
            // Put the previous pair back. The wrapped key too: a write that failed only while
            // being flushed may already have replaced it. If restoring fails, the staged pair
            // still opens the vault, so it must stay.
            if (oldWrapped) store_->set(*oldWrapped, kWrapped);
            store_->set(*oldHandle, kHandle);
            removeStagedQuietly();
        }
        throw;
    }
    removeStagedQuietly();
}

Bytes VaultKeyManager::digest(const StoredPair& pair) {
    // Only a digest is kept: the handle of a software key is its private key.
    const ossl::MdCtx context(EVP_MD_CTX_new());
    Bytes out(EVP_MAX_MD_SIZE);
    unsigned int size = 0;
    const std::uint64_t handleSize = pair.handle.size();
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1 ||
        EVP_DigestUpdate(context.get(), &handleSize, sizeof handleSize) != 1 ||
        EVP_DigestUpdate(context.get(), pair.handle.data(), pair.handle.size()) != 1 ||
        EVP_DigestUpdate(context.get(), pair.wrapped.data(), pair.wrapped.size()) != 1 ||
        EVP_DigestFinal_ex(context.get(), out.data(), &size) != 1) {
        ossl::fail("SHA-256");
    }
    out.resize(size);
    return out;
}

VaultKeyManager::StoredPair VaultKeyManager::storedPair() const {
    std::optional<Bytes> handle = store_->get(kHandle);
    if (!handle) unwrapFailed();
    std::optional<Bytes> wrapped = store_->get(kWrapped);
    if (!wrapped) unwrapFailed();

    // A rekey interrupted after its new handle was written leaves the matching wrapped key
    // only in the staged pair. A staged pair whose handle is not the vault's is a rekey that
    // never committed, and is ignored.
    const std::optional<Bytes> stagedHandle = store_->get(kStagedHandle);
    std::optional<Bytes> stagedWrapped = store_->get(kStagedWrapped);
    const bool promote = stagedHandle && stagedWrapped && *stagedHandle == *handle;
    return {std::move(*handle), promote ? std::move(*stagedWrapped) : std::move(*wrapped), promote,
            stagedHandle || stagedWrapped};
}

SymmetricKey VaultKeyManager::doUnlock(const std::string& reason) {
    const StoredPair pair = storedPair();
    SymmetricKey dek = [&] {
        try {
            return protector_->unwrap(pair.wrapped, pair.handle, reason);
        } catch (const CryptoAuthenticationError&) {
            // Altered bytes: a recovered key may replace them (see storedKeyIsWhole).
            rejectedPair_ = digest(pair);
            throw;
        }
    }();
    rejectedPair_.reset();

    // Only a successful unlock touches the disk.
    if (pair.promote) {
        try {
            store_->set(pair.wrapped, kWrapped);
            removeStagedQuietly();
        } catch (...) {
            // The staged pair stays and is promoted next time.
        }
    } else if (pair.staged) {
        removeStagedQuietly();
    }
    dek_ = dek;
    return dek;
}

void VaultKeyManager::doSetRecoveryPassphrase(const std::string& passphrase) {
    if (!dek_) unwrapFailed();
    store_->set(RecoveryWrappedDEK::sealing(*dek_, passphrase).encoded(), kRecovery);
}

SymmetricKey VaultKeyManager::doUnlockWithRecoveryPassphrase(const std::string& passphrase) {
    const std::optional<Bytes> stored = store_->get(kRecovery);
    if (!stored) unwrapFailed();
    const RecoveryWrappedDEK form = RecoveryWrappedDEK::decoding(*stored);
    SymmetricKey dek = [&] {
        try {
            return form.open(passphrase);
        } catch (const CryptoError&) {
            throw;  // the derivation's own failure
        } catch (const std::exception&) {
            unwrapFailed();  // wrong passphrase, altered or truncated form
        }
    }();
    dek_ = dek;
    return dek;
}

bool VaultKeyManager::doPanicWipeKeys() {
    bool allGone = true;
    for (const std::string* account : kEveryAccount) {
        try {
            store_->remove(*account);
        } catch (...) {
            allGone = false;
        }
    }
    dek_.reset();
    return allGone;
}

void VaultKeyManager::removeStagedQuietly() {
    for (const std::string* account : {&kStagedWrapped, &kStagedHandle}) {
        try {
            store_->remove(*account);
        } catch (...) {
            // A leftover staged pair is ignored or promoted by the next unlock.
        }
    }
}

}  // namespace tovra
