#pragma once
// Owns the vault's data key: creates the key hierarchy, unlocks, rekeys, keeps the recovery
// form and wipes the keys.
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "crypto/KeyProtector.h"
#include "crypto/SecretStore.h"
#include "crypto/SerialExecutor.h"
#include "crypto/SymmetricKey.h"

namespace tovra {

// Contract: every operation runs on the manager's own worker thread, one at a time in call
// order, and returns a future; calls are thread-safe. Failures arrive through the future:
// CryptoError for the cases below, the store's and the protector's own errors unchanged.
// The data key lives only in the manager (wiped when forgotten) and in the copies it hands out.
class VaultKeyManager {
public:
    enum class Account { seHandle, wrappedDEK, recovery };
    static std::string_view accountName(Account account);

    VaultKeyManager(std::shared_ptr<const KeyProtector> protector, std::shared_ptr<SecretStore> store);
    // Finishes the operations already queued, then forgets the key.
    ~VaultKeyManager();
    VaultKeyManager(const VaultKeyManager&) = delete;
    VaultKeyManager& operator=(const VaultKeyManager&) = delete;

    std::future<bool> isUnlocked();
    std::future<std::optional<SymmetricKey>> currentDEK();
    // The store holds a wrapped data key; a store failure passes through.
    std::future<bool> vaultExists();
    // The store holds a recovery form; a store failure reads as false.
    std::future<bool> hasRecoveryPassphrase();
    // The handle and wrapped key an unlock would use are present and well formed: the handle
    // gives its public key, the wrapped key has its size and a point on the curve, and they are
    // not the pair an earlier unlock here found altered (it failed its authentication). Checked
    // without unwrapping, so the user is never asked for presence; any failure reads as false.
    std::future<bool> storedKeyIsWhole();

    // Never replaces an existing vault key (CryptoError::unwrapFailed).
    std::future<SymmetricKey> firstRunCreateVault(bool requireUserPresence);
    // Wraps the held key to a new protector key. Locked: CryptoError::unwrapFailed. The new
    // handle and wrapped key are staged first, so the vault stays openable whenever the
    // process stops.
    std::future<void> rekey(bool requireUserPresence);
    // `reason` is the sentence shown if the protector asks the user for presence.
    std::future<SymmetricKey> unlock(std::string reason);
    std::future<void> setRecoveryPassphrase(std::string passphrase);
    // Wrong passphrase or damaged form: CryptoError::unwrapFailed; too short or an implausible
    // iteration count: CryptoError::malformedData.
    std::future<SymmetricKey> unlockWithRecoveryPassphrase(std::string passphrase);
    std::future<void> lock();
    // Deletes every key entry, each attempted whatever the others did, and forgets the key.
    // Never fails; the result tells whether every entry is gone.
    std::future<bool> panicWipeKeys();
    // Copies every key entry the store holds (the protector's handle, a rekey's staged pair)
    // into `aside`, the key store of a vault moved aside for want of its wrapped key: with
    // them, that vault can be opened again should its wrapped key come back. Failures of
    // either store pass through.
    std::future<void> copyKeysTo(std::shared_ptr<SecretStore> aside);
    // Lets the store remove what interrupted writes left behind; in turn with the other
    // operations, so a write in progress is never touched. Never fails.
    std::future<void> removeLeftovers();

private:
    // The pair an unlock unwraps, and whether it is a rekey's staged pair to promote.
    struct StoredPair {
        Bytes handle;
        Bytes wrapped;
        bool promote = false;
        bool staged = false;  // a staged entry of either kind exists
    };
    StoredPair storedPair() const;
    static Bytes digest(const StoredPair& pair);
    SymmetricKey doFirstRunCreateVault(bool requireUserPresence);
    void doRekey(bool requireUserPresence);
    SymmetricKey doUnlock(const std::string& reason);
    void doSetRecoveryPassphrase(const std::string& passphrase);
    SymmetricKey doUnlockWithRecoveryPassphrase(const std::string& passphrase);
    bool doPanicWipeKeys();
    void removeStagedQuietly();

    std::shared_ptr<const KeyProtector> protector_;
    std::shared_ptr<SecretStore> store_;
    std::optional<SymmetricKey> dek_;  // touched only on the worker
    // A digest of the stored pair the last unlock found altered: the same bytes fail for good.
    std::optional<Bytes> rejectedPair_;  // touched only on the worker
    SerialExecutor executor_;          // last, so it stops before the members it uses go
};

}  // namespace tovra
