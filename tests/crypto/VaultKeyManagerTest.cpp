/*
 * Tests the vault key manager from first run through unlock, rekey, recovery, lock and wipe. The
 * manager's operations return futures, so results and errors come out of get(). Most tests put a
 * counting protector and a scriptable store between the manager and real files, then compare
 * snapshots of the key folder before and after a call. A restart is simulated by destroying the
 * manager and building another over the same folder. The key handle and the wrapped key form a
 * pair, and much of the file checks that failures never leave that pair unusable.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <map>

#include "crypto/CryptoError.h"
#include "crypto/FileSecretStore.h"
#include "crypto/InMemorySecretStore.h"
#include "crypto/RecoveryWrappedDEK.h"
#include "crypto/ResilientKeyProtector.h"
#include "crypto/SoftwareKeyProtector.h"
#include "crypto/VaultKeyManager.h"
#include "platform/UnavailableSecureEnclave.h"
#include "platform/fake/FakeSecureEnclave.h"
#include "tests/crypto/ScriptedSecretStore.h"
#include "tests/support/TempDir.h"
#include "tests/crypto/CryptoErrorCode.h"

namespace tovra {
namespace {

namespace fs = std::filesystem;
using test::ScriptedSecretStore;
using test::StoreFailure;
using Op = ScriptedSecretStore::Op;
using Code = CryptoError::Code;
using Response = FakeSecureEnclave::PresenceResponse;

const char* const kReason = "Unlock your Tovra clipboard vault";

// Waits for the operation, drops its value and keeps the error code. The future is taken by value
// because get() uses it up.
template <typename T>
std::optional<Code> codeOf(std::future<T> future) {
    return test::cryptoCode([&] { future.get(); });
}

// Counts unwraps, to show which failures never reach the protector.
class CountingProtector : public KeyProtector {
public:
    explicit CountingProtector(std::shared_ptr<const KeyProtector> inner) : inner_(std::move(inner)) {}
    Bytes createProtectedKeyHandle(bool presence) const override { return inner_->createProtectedKeyHandle(presence); }
    P256PublicKey recipientPublicKey(const Bytes& handle) const override { return inner_->recipientPublicKey(handle); }
    SymmetricKey unwrap(const Bytes& wrapped, const Bytes& handle, const std::string& reason) const override {
        ++unwraps;
        return inner_->unwrap(wrapped, handle, reason);
    }
    // Mutable because unwrap is const in the interface.
    mutable int unwraps = 0;

private:
    std::shared_ptr<const KeyProtector> inner_;
};

// Holds what outlives a single manager: the folder and the enclaves. `protector` and `store`
// belong to the manager built last, so counts and hooks start afresh with each newManager call.
class VaultKeyManagerTest : public ::testing::Test {
protected:
    test::TempDir tmp;
    // Initialised from `tmp`, which therefore has to be declared first.
    fs::path keys = tmp / "Tovra" / "keys";
    std::shared_ptr<FakeSecureEnclave> fakeEnclave = std::make_shared<FakeSecureEnclave>();
    std::shared_ptr<SecureEnclave> enclave = std::make_shared<UnavailableSecureEnclave>();
    std::shared_ptr<CountingProtector> protector;
    std::shared_ptr<ScriptedSecretStore> store;

    // A manager as a freshly started process would build it, over the same folder.
    std::unique_ptr<VaultKeyManager> newManager() {
        // Reads `enclave` at this moment, so a switch to the fake one has no effect on managers
        // built earlier.
        protector = std::make_shared<CountingProtector>(std::make_shared<ResilientKeyProtector>(enclave));
        store = std::make_shared<ScriptedSecretStore>(std::make_shared<FileSecretStore>(keys));
        return std::make_unique<VaultKeyManager>(protector, store);
    }
    // Call before newManager. The same fake enclave then serves later managers in the test, so
    // handles made by one can be opened by the next.
    void useFakeEnclave() {
        enclave = fakeEnclave;
        fakeEnclave->setPresenceResponder([](const std::string&) { return Response::approve; });
    }

    std::map<std::string, Bytes> files() const {
        std::map<std::string, Bytes> out;
        // Iterating over a missing folder would throw; before the first run, an empty map is the
        // right answer.
        if (!fs::exists(keys)) return out;
        for (const auto& entry : fs::directory_iterator(keys)) {
            std::ifstream in(entry.path(), std::ios::binary);
            out[entry.path().filename().string()] =
                Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        }
        return out;
    }
    // Goes around the store to plant damaged or stale entries. The folder must already exist,
    // since opening a stream does not create it.
    void writeFile(const std::string& name, const Bytes& bytes) const {
        std::ofstream out(keys / name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
};

TEST_F(VaultKeyManagerTest, FirstRunLeavesTwoKeyFilesAndTheNextProcessUnlocks) {
    auto first = newManager();
    EXPECT_FALSE(first->vaultExists().get());
    EXPECT_FALSE(first->isUnlocked().get());
    const SymmetricKey dek = first->firstRunCreateVault(false).get();
    EXPECT_EQ(dek.size(), 32u);
    EXPECT_TRUE(first->isUnlocked().get());
    EXPECT_EQ(first->currentDEK().get(), dek);

    const auto onDisk = files();
    ASSERT_EQ(onDisk.size(), 2u);
    ASSERT_TRUE(onDisk.count("tovra.se.kak.bin"));
    // One tag byte followed by 32 bytes for the software key.
    EXPECT_EQ(onDisk.at("tovra.se.kak.bin").size(), 33u);
    EXPECT_EQ(onDisk.at("tovra.se.kak.bin")[0], 0x02);  // no enclave on Linux: software key
    EXPECT_EQ(onDisk.at("tovra.dek.wrapped.bin").size(), 124u);
    // The handle goes first. If the process stops between the two writes, a lone handle remains,
    // and the next first run may replace it; the next test covers that.
    EXPECT_EQ(store->writes(), (std::vector<ScriptedSecretStore::Call>{{Op::set, "tovra.se.kak"},
                                                                        {Op::set, "tovra.dek.wrapped"}}));
    // Destroyed before the second manager is built, so the key can come only from the files.
    first.reset();

    auto second = newManager();
    EXPECT_TRUE(second->vaultExists().get());
    EXPECT_FALSE(second->hasRecoveryPassphrase().get());
    EXPECT_EQ(second->unlock(kReason).get(), dek);
    EXPECT_TRUE(second->isUnlocked().get());
}

TEST_F(VaultKeyManagerTest, FirstRunNeverReplacesAVaultKeyButReplacesAStaleHandle) {
    auto manager = newManager();
    fs::create_directories(keys);
    // A handle without a wrapped key does not count as a vault, so the first run goes ahead and
    // overwrites it.
    writeFile("tovra.se.kak.bin", Bytes{0x02, 1, 2, 3});
    const SymmetricKey dek = manager->firstRunCreateVault(false).get();
    EXPECT_NE(files().at("tovra.se.kak.bin"), (Bytes{0x02, 1, 2, 3}));
    manager->lock().get();

    const auto before = files();
    // Now a wrapped key exists. Creating another vault would lose the only wrapping of the old
    // key, so the call is refused and changes nothing.
    EXPECT_EQ(codeOf(manager->firstRunCreateVault(false)), Code::unwrapFailed);
    EXPECT_EQ(files(), before);
    EXPECT_FALSE(manager->isUnlocked().get());
    EXPECT_EQ(manager->unlock(kReason).get(), dek);
}

TEST_F(VaultKeyManagerTest, PresenceOnLinuxIsRefusedAtFirstRunAndRekey) {
    auto manager = newManager();
    EXPECT_EQ(codeOf(manager->firstRunCreateVault(true)), Code::secureEnclaveUnavailable);
    EXPECT_FALSE(manager->isUnlocked().get());
    // The refusal comes before anything that counts as a vault is stored, which is why the plain
    // first run below can succeed.
    EXPECT_FALSE(manager->vaultExists().get());

    manager->firstRunCreateVault(false).get();
    const auto before = files();
    EXPECT_EQ(codeOf(manager->rekey(true)), Code::secureEnclaveUnavailable);
    EXPECT_EQ(files(), before);
    // A refused rekey does not lock the vault.
    EXPECT_TRUE(manager->isUnlocked().get());
}

TEST_F(VaultKeyManagerTest, UnlockNeedsBothEntriesAndDoesNotAskTheProtectorOtherwise) {
    auto manager = newManager();
    const SymmetricKey dek = manager->firstRunCreateVault(false).get();
    manager->lock().get();
    const auto pair = files();
    // Takes away one entry at a time and puts it back, so each pass has exactly one missing.
    for (const char* missing : {"tovra.se.kak.bin", "tovra.dek.wrapped.bin"}) {
        fs::remove(keys / missing);
        EXPECT_EQ(codeOf(manager->unlock(kReason)), Code::unwrapFailed) << missing;
        // Neither creating nor locking a vault unwraps, so a count of 0 means the failed unlock
        // stopped before the protector. With an enclave, that spares the user a pointless prompt.
        EXPECT_EQ(protector->unwraps, 0);
        EXPECT_FALSE(manager->isUnlocked().get());
        writeFile(missing, pair.at(missing));
    }
    EXPECT_EQ(manager->unlock(kReason).get(), dek);
}

// Damaged key files: a clear error, the state as it was, and not one byte on disk changed.
TEST_F(VaultKeyManagerTest, DamagedKeyFilesFailWithoutTouchingTheDisk) {
    auto manager = newManager();
    const SymmetricKey dek = manager->firstRunCreateVault(false).get();
    const auto good = files();
    const Bytes handle = good.at("tovra.se.kak.bin");
    const Bytes wrapped = good.at("tovra.dek.wrapped.bin");
    Bytes flipped = wrapped;
    // Byte 100 lies in the sealed part of the wrapped key, while byte 0, changed below, belongs to
    // the public point at its start.
    flipped[100] ^= 0x80;
    Bytes badPoint = wrapped;
    badPoint[0] ^= 0x01;

    struct Case {
        const char* name;
        Bytes handle;
        Bytes wrapped;
        std::optional<Code> code;  // absent: the platform's error
    };
    // Length decides which error appears. A wrapped key of 64 bytes has nothing after the point
    // and is malformed. One of 90 bytes has 26 left, gets past that check and fails in the
    // platform's cryptography instead.
    const Case cases[] = {
        {"empty handle", {}, wrapped, Code::unwrapFailed},
        {"unknown tag", Bytes{0x07, 1, 2}, wrapped, Code::unwrapFailed},
        {"truncated software handle", Bytes(handle.begin(), handle.end() - 1), wrapped, std::nullopt},
        {"enclave handle without enclave", Bytes{0x01, 5, 5, 5}, wrapped, std::nullopt},
        {"empty wrapped key", handle, {}, Code::malformedData},
        {"64-byte wrapped key", handle, Bytes(wrapped.begin(), wrapped.begin() + 64), Code::malformedData},
        {"truncated wrapped key", handle, Bytes(wrapped.begin(), wrapped.begin() + 90), std::nullopt},
        {"flipped bit", handle, flipped, std::nullopt},
        {"invalid point", handle, badPoint, std::nullopt},
        {"garbage", Bytes(33, 0x02), Bytes(124, 0x5a), std::nullopt},
    };
    // The locked pass runs first. Each case ends with a successful unlock, which is what makes the
    // manager start unlocked in the second pass.
    for (bool unlockedBefore : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (unlockedBefore ? " (unlocked)" : " (locked)"));
            writeFile("tovra.se.kak.bin", c.handle);
            writeFile("tovra.dek.wrapped.bin", c.wrapped);
            const auto before = files();
            if (!unlockedBefore) manager->lock().get();
            EXPECT_EQ(codeOf(manager->unlock(kReason)), c.code);
            EXPECT_EQ(files(), before);
            // A failed unlock must neither open a locked vault nor close an open one.
            EXPECT_EQ(manager->isUnlocked().get(), unlockedBefore);
            writeFile("tovra.se.kak.bin", handle);
            writeFile("tovra.dek.wrapped.bin", wrapped);
            // With the good files back, the same manager opens the vault, so the failure left no
            // lasting effect in it.
            EXPECT_EQ(manager->unlock(kReason).get(), dek);
        }
    }
}

TEST_F(VaultKeyManagerTest, EnclaveVaultAsksForPresenceWithTheReason) {
    useFakeEnclave();
    auto manager = newManager();
    const SymmetricKey dek = manager->firstRunCreateVault(true).get();
    // Tag 0x01 marks an enclave handle, where the software handle has 0x02.
    EXPECT_EQ(files().at("tovra.se.kak.bin")[0], 0x01);
    EXPECT_TRUE(fakeEnclave->prompts().empty());  // wrapping needs only the public key
    manager->lock().get();

    // Both refusals surface as the enclave's own error and not as a CryptoError code.
    for (Response refusal : {Response::cancel, Response::deny}) {
        fakeEnclave->setPresenceResponder([refusal](const std::string&) { return refusal; });
        auto failed = manager->unlock(kReason);
        EXPECT_THROW(failed.get(), SecureEnclaveError);
        EXPECT_FALSE(manager->isUnlocked().get());
    }
    std::vector<std::string> reasons;
    fakeEnclave->setPresenceResponder([&](const std::string& reason) {
        reasons.push_back(reason);
        return Response::approve;
    });
    EXPECT_EQ(manager->unlock(kReason).get(), dek);
    // Exactly one prompt, showing the caller's text unchanged.
    EXPECT_EQ(reasons, std::vector<std::string>{kReason});
}

TEST_F(VaultKeyManagerTest, RekeyChangesTheWrappingButNeverTheKey) {
    useFakeEnclave();
    auto manager = newManager();
    // Rekey wraps the key held in memory, so it needs an unlocked vault; here there is not even
    // one on disk.
    EXPECT_EQ(codeOf(manager->rekey(true)), Code::unwrapFailed);  // locked

    const SymmetricKey dek = manager->firstRunCreateVault(false).get();
    manager->setRecoveryPassphrase("pass").get();
    const auto before = files();
    manager->rekey(true).get();
    const auto after = files();
    EXPECT_NE(after.at("tovra.se.kak.bin"), before.at("tovra.se.kak.bin"));
    EXPECT_NE(after.at("tovra.dek.wrapped.bin"), before.at("tovra.dek.wrapped.bin"));
    // The recovery form seals the data key itself under the passphrase. As that key does not
    // change, the form stays valid and is left alone.
    EXPECT_EQ(after.at("tovra.dek.recovery.bin"), before.at("tovra.dek.recovery.bin"));
    EXPECT_EQ(after.size(), 3u);  // nothing staged is left behind
    EXPECT_EQ(manager->currentDEK().get(), dek);
    // Entry 0 comes from the first run without presence, entry 1 from the rekey that asked for it.
    ASSERT_EQ(fakeEnclave->createdAccessControls().size(), 2u);
    EXPECT_TRUE(fakeEnclave->createdAccessControls()[1].requiresUserPresence());

    manager.reset();
    auto next = newManager();
    EXPECT_EQ(next->unlock(kReason).get(), dek);
    // The single prompt belongs to the unlock just above; creating the vault and rekeying caused
    // none.
    EXPECT_EQ(fakeEnclave->prompts().size(), 1u);
}

// Failed writes during a rekey: the caller sees the failure, and the vault still opens.
TEST_F(VaultKeyManagerTest, RekeyWriteFailuresKeepTheVaultOpenable) {
    struct Case {
        const char* name;
        // Listing an account twice makes both its first and its second write fail, which is how a
        // failed restore is staged.
        std::vector<std::string> failingWrites;  // each fails once, in this order
        const char* expectedError;
    };
    // In the last case the write of the wrapped key fails, and then so does putting the old handle
    // back. The caller sees the later error, "tovra.se.kak", and the vault must still open after a
    // restart.
    const Case cases[] = {
        {"staging fails", {"tovra.dek.wrapped.staged"}, "tovra.dek.wrapped.staged"},
        {"handle write fails", {"tovra.se.kak"}, "tovra.se.kak"},
        {"wrapped write fails", {"tovra.dek.wrapped"}, "tovra.dek.wrapped"},
        // The old handle cannot be restored either: its failure is reported.
        {"wrapped write and restore fail", {"tovra.dek.wrapped", "tovra.dek.wrapped"}, "tovra.dek.wrapped"},
        {"wrapped write and handle restore fail", {"tovra.dek.wrapped", "tovra.se.kak"}, "tovra.se.kak"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the previous case's vault; otherwise the first run would be refused.
        fs::remove_all(keys);
        auto manager = newManager();
        const SymmetricKey dek = manager->firstRunCreateVault(false).get();
        std::vector<std::string> pending = c.failingWrites;
        // Installed after the first run so that vault creation is not disturbed. A write fails
        // only if it matches the front of the list, which fixes the order of the failures.
        store->before = [&pending](Op op, const std::string& account) {
            if (op == Op::set && !pending.empty() && pending.front() == account) {
                pending.erase(pending.begin());
                throw StoreFailure(account);
            }
        };
        auto rekeyed = manager->rekey(false);
        try {
            rekeyed.get();
            ADD_FAILURE() << "rekey succeeded";
        } catch (const StoreFailure& e) {
            EXPECT_STREQ(e.what(), c.expectedError);
        }
        // Shows that each planned failure was really hit. A rekey that skipped one of these writes
        // would leave entries here.
        EXPECT_TRUE(pending.empty());
        // The failed rekey leaves the key in memory as well as a vault that opens from disk.
        EXPECT_EQ(manager->currentDEK().get(), dek);
        manager.reset();
        EXPECT_EQ(newManager()->unlock(kReason).get(), dek);
    }
}

// The process dies somewhere inside a rekey: every write from that point on is lost. Whatever the
// point, the next start opens the vault and ends with one consistent pair and no staged entries.
TEST_F(VaultKeyManagerTest, RekeyInterruptedAtAnyWriteLeavesTheVaultOpenable) {
    // Moves the point of death forward one write at a time, from before the first write onwards.
    for (int survivingWrites = 0; survivingWrites < 8; ++survivingWrites) {
        SCOPED_TRACE(survivingWrites);
        fs::remove_all(keys);
        auto manager = newManager();
        const SymmetricKey dek = manager->firstRunCreateVault(false).get();
        int left = survivingWrites;
        store->before = [&left](Op op, const std::string& account) {
            // Reads are not counted. With `left` at 2, two sets or removes pass, and the third and
            // later ones throw, so cleanup after the error fails too, as it would in a dead
            // process.
            if (op != Op::get && left-- <= 0) throw StoreFailure("process gone before " + account);
        };
        auto rekeyed = manager->rekey(false);
        // Either outcome is fine here: if enough writes survive, the rekey simply completes.
        try {
            rekeyed.get();
        } catch (const StoreFailure&) {
        }
        manager.reset();

        auto restarted = newManager();
        // The wrapped key and handle found on disk may stem from different stages of the rekey;
        // this unlock has to sort that out.
        EXPECT_EQ(restarted->unlock(kReason).get(), dek);
        const auto onDisk = files();
        EXPECT_EQ(onDisk.size(), 2u);
        restarted.reset();
        // A second restart proves that what the first one left on disk opens by itself.
        EXPECT_EQ(newManager()->unlock(kReason).get(), dek);
    }
}

TEST_F(VaultKeyManagerTest, RecoveryPassphrase) {
    auto manager = newManager();
    EXPECT_EQ(codeOf(manager->setRecoveryPassphrase("first")), Code::unwrapFailed);  // locked
    const SymmetricKey dek = manager->firstRunCreateVault(false).get();
    EXPECT_EQ(codeOf(manager->unlockWithRecoveryPassphrase("first")), Code::unwrapFailed);  // none set

    manager->setRecoveryPassphrase("first").get();
    // Replaces the first passphrase, which is why "first" is among the wrong ones below.
    manager->setRecoveryPassphrase("second").get();
    EXPECT_TRUE(manager->hasRecoveryPassphrase().get());
    EXPECT_EQ(files().at("tovra.dek.recovery.bin").size(), 84u);
    manager->lock().get();

    const auto before = files();
    for (const char* wrong : {"first", "second ", ""}) {
        // The manager reports a wrong passphrase as unwrapFailed, although
        // RecoveryWrappedDEK::open throws an authentication error for it.
        EXPECT_EQ(codeOf(manager->unlockWithRecoveryPassphrase(wrong)), Code::unwrapFailed) << wrong;
        EXPECT_FALSE(manager->isUnlocked().get());
    }
    EXPECT_EQ(manager->unlockWithRecoveryPassphrase("second").get(), dek);
    EXPECT_EQ(manager->unlock(kReason).get(), dek);
    EXPECT_EQ(files(), before);  // the protector's entries are neither used nor changed
}

TEST_F(VaultKeyManagerTest, DamagedRecoveryForms) {
    auto manager = newManager();
    manager->firstRunCreateVault(false).get();
    manager->setRecoveryPassphrase("pw").get();
    manager->lock().get();
    const Bytes good = files().at("tovra.dek.recovery.bin");
    Bytes hugeCount = good;
    // Byte 16 is the top byte of the big-endian count, so 0xff puts it far above the limit of
    // 10,000,000. Decoding refuses it before any derivation starts.
    hugeCount[16] = 0xff;  // far beyond what any derivation may run
    Bytes flipped = good;
    // The ciphertext begins at byte 24, so this damages sealed data and leaves salt and count
    // intact.
    flipped[50] ^= 1;

    struct Case {
        const char* name;
        Bytes form;
        Code code;
    };
    // Forms that cannot be decoded are malformed; forms that decode but do not open give
    // unwrapFailed. The line runs between 24 and 25 bytes, where a one-byte ciphertext first
    // appears.
    const Case cases[] = {
        {"empty", {}, Code::malformedData},
        {"24 bytes", Bytes(good.begin(), good.begin() + 24), Code::malformedData},
        {"25 bytes", Bytes(good.begin(), good.begin() + 25), Code::unwrapFailed},
        {"truncated", Bytes(good.begin(), good.end() - 1), Code::unwrapFailed},
        {"flipped bit", flipped, Code::unwrapFailed},
        {"huge iteration count", hugeCount, Code::malformedData},
    };
    for (const Case& c : cases) {
        writeFile("tovra.dek.recovery.bin", c.form);
        EXPECT_EQ(codeOf(manager->unlockWithRecoveryPassphrase("pw")), c.code) << c.name;
        EXPECT_FALSE(manager->isUnlocked().get());
        // The damaged form stays as it was; a failed attempt does not delete or rewrite it.
        EXPECT_EQ(files().at("tovra.dek.recovery.bin"), c.form) << c.name;
    }
}

TEST_F(VaultKeyManagerTest, PanicWipeRemovesEveryKeyEntry) {
    auto manager = newManager();
    manager->firstRunCreateVault(false).get();
    manager->setRecoveryPassphrase("pw").get();
    EXPECT_TRUE(manager->panicWipeKeys().get());
    EXPECT_FALSE(manager->isUnlocked().get());
    EXPECT_FALSE(manager->vaultExists().get());
    EXPECT_FALSE(manager->hasRecoveryPassphrase().get());
    EXPECT_TRUE(files().empty());
    // The wipe deletes the entries but leaves the folder.
    EXPECT_TRUE(fs::is_directory(keys));
    EXPECT_EQ(codeOf(manager->unlock(kReason)), Code::unwrapFailed);
    EXPECT_EQ(codeOf(manager->unlockWithRecoveryPassphrase("pw")), Code::unwrapFailed);
    // A new vault can be made afterwards.
    manager->firstRunCreateVault(false).get();
}

TEST_F(VaultKeyManagerTest, PanicWipeGoesOnPastFailuresAndReportsThem) {
    auto manager = newManager();
    manager->firstRunCreateVault(false).get();
    manager->setRecoveryPassphrase("pw").get();
    store->before = [](Op op, const std::string& account) {
        if (op == Op::remove && account == "tovra.se.kak") throw StoreFailure(account);
    };
    // A removal that fails is reported through the result, not thrown. The key in memory is
    // forgotten all the same, and the remaining entries are still removed.
    EXPECT_FALSE(manager->panicWipeKeys().get());
    EXPECT_FALSE(manager->isUnlocked().get());
    const auto left = files();
    EXPECT_EQ(left.size(), 1u);
    EXPECT_TRUE(left.count("tovra.se.kak.bin"));
}

TEST_F(VaultKeyManagerTest, StoreFailuresOnReads) {
    auto manager = newManager();
    store->before = [](Op op, const std::string& account) {
        if (op == Op::get) throw StoreFailure(account);
    };
    // A read error must not pass for "no vault", or a caller could go on to create a new one.
    EXPECT_THROW(manager->vaultExists().get(), StoreFailure);
    EXPECT_FALSE(manager->hasRecoveryPassphrase().get());  // reads as false
    EXPECT_THROW(manager->unlock(kReason).get(), StoreFailure);
    EXPECT_THROW(manager->firstRunCreateVault(false).get(), StoreFailure);
    // When the first run cannot tell whether a vault exists, it has to stop before writing;
    // otherwise it might overwrite a good key.
    EXPECT_TRUE(store->writes().empty());
}

TEST_F(VaultKeyManagerTest, LockForgetsTheKeyAndIsHarmlessWhenLocked) {
    auto manager = newManager();
    manager->lock().get();
    EXPECT_EQ(manager->currentDEK().get(), std::nullopt);
    manager->firstRunCreateVault(false).get();
    manager->lock().get();
    manager->lock().get();
    EXPECT_FALSE(manager->isUnlocked().get());
    EXPECT_EQ(manager->currentDEK().get(), std::nullopt);
    // A vault is on disk, but rekey works from the key in memory and does not unlock by itself.
    EXPECT_EQ(codeOf(manager->rekey(false)), Code::unwrapFailed);
}

TEST_F(VaultKeyManagerTest, DestructionFinishesQueuedOperations) {
    auto manager = newManager();
    // Dropping the futures cancels nothing. The passphrase call succeeds because it runs after the
    // queued first run has unlocked the vault.
    manager->firstRunCreateVault(false);
    manager->setRecoveryPassphrase("pw");
    manager.reset();  // neither future was awaited
    // The destructor has to run the queue to its end: two files from the first run and one
    // recovery form.
    EXPECT_EQ(files().size(), 3u);
    EXPECT_EQ(files().at("tovra.dek.recovery.bin").size(), 84u);
}

// The protector is shared on purpose: the vault's entries live in the store and the open key in
// the manager, so separate stores are enough to keep the two apart.
TEST(VaultKeyManagerMemoryTest, DemoManagersDoNotShareKeys) {
    const auto protector = std::make_shared<SoftwareKeyProtector>();
    VaultKeyManager a(protector, std::make_shared<InMemorySecretStore>());
    VaultKeyManager b(protector, std::make_shared<InMemorySecretStore>());
    a.firstRunCreateVault(false).get();
    EXPECT_TRUE(a.vaultExists().get());
    EXPECT_FALSE(b.vaultExists().get());
    a.lock().get();
    EXPECT_EQ(a.currentDEK().get(), std::nullopt);
    EXPECT_EQ(a.unlock("r").get().size(), 32u);
}

// Operations run one at a time: while an unlock waits for the user, later calls queue behind it.
TEST_F(VaultKeyManagerTest, OperationsQueueBehindAPresencePrompt) {
    useFakeEnclave();
    auto manager = newManager();
    manager->firstRunCreateVault(true).get();
    manager->lock().get();

    // A promise can be set once, so this responder allows for a single prompt.
    std::promise<void> prompted;
    std::promise<Response> answer;
    std::shared_future<Response> answerFuture = answer.get_future().share();
    fakeEnclave->setPresenceResponder([&](const std::string&) {
        prompted.set_value();
        return answerFuture.get();
    });
    auto unlocking = manager->unlock(kReason);
    // Waits until the unlock is really inside the prompt; without this, the next call might be
    // checked before the queue is blocked.
    prompted.get_future().wait();
    auto unlockedAfter = manager->isUnlocked();
    // A zero wait merely polls: timeout means the result is not ready yet, as the prompt still
    // holds the queue.
    EXPECT_EQ(unlockedAfter.wait_for(std::chrono::seconds(0)), std::future_status::timeout);
    answer.set_value(Response::approve);
    EXPECT_EQ(unlocking.get().size(), 32u);
    // True although the vault was locked when the call was made: the state is read when the
    // operation's turn comes.
    EXPECT_TRUE(unlockedAfter.get());
}

}  // namespace
}  // namespace tovra
