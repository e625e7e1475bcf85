/*
 * Runs the store against a real Secret Service and checks that it behaves as a binary-safe map
 * keyed by service and account. It then carries a vault's wrapped key from one key manager to
 * another, and finally tries each operation with no bus to reach. The tests that reach the keyring
 * use different service names, so entries left by one are not seen by the next.
 */
#include <gtest/gtest.h>

#include "crypto/CryptoError.h"
#include "crypto/KeychainStore.h"
#include "crypto/SoftwareKeyProtector.h"
#include "crypto/VaultKeyManager.h"
#include "tests/support/ScopedEnv.h"

namespace tovra {
namespace {

// These tests run inside run-with-keyring.sh: a private bus with an unlocked gnome-keyring.
TEST(KeychainStoreTest, StoresReplacesAndDeletesBinaryValues) {
    KeychainStore store("app.tovra.test");
    EXPECT_EQ(store.get("tovra.dek.wrapped"), std::nullopt);

    Bytes value(124);
    // Values above 0x7f occur as well (i = 4 gives 148), so handling the secret as text would
    // damage it.
    for (std::size_t i = 0; i < value.size(); ++i) value[i] = static_cast<std::uint8_t>(i * 37);  // includes NULs
    store.set(value, "tovra.dek.wrapped");
    EXPECT_EQ(store.get("tovra.dek.wrapped"), value);

    // Much shorter than the value it replaces, so leftover bytes or a second entry would show.
    store.set(Bytes{1, 2, 3}, "tovra.dek.wrapped");
    EXPECT_EQ(store.get("tovra.dek.wrapped"), (Bytes{1, 2, 3}));

    store.remove("tovra.dek.wrapped");
    // Removing an account that is already gone must not throw.
    store.remove("tovra.dek.wrapped");
    EXPECT_EQ(store.get("tovra.dek.wrapped"), std::nullopt);

    store.set(Bytes{}, "empty");  // present but empty is not absent
    EXPECT_EQ(store.get("empty"), Bytes{});
}

TEST(KeychainStoreTest, ServicesAndAccountsAreSeparate) {
    KeychainStore a("app.tovra.a");
    KeychainStore b("app.tovra.b");
    a.set(Bytes{0xaa}, "x");
    a.set(Bytes{0xab}, "y");
    b.set(Bytes{0xbb}, "x");
    EXPECT_EQ(a.get("x"), Bytes{0xaa});
    EXPECT_EQ(a.get("y"), Bytes{0xab});
    EXPECT_EQ(b.get("x"), Bytes{0xbb});
    // Removal has to match service and account together, or the entry of the same name under the
    // other service would vanish too.
    a.remove("x");
    EXPECT_EQ(a.get("x"), std::nullopt);
    EXPECT_EQ(b.get("x"), Bytes{0xbb});
}

TEST(KeychainStoreTest, CarriesAKeyManagersVault) {
    const auto protector = std::make_shared<SoftwareKeyProtector>();
    const auto store = std::make_shared<KeychainStore>("app.tovra.vault");
    // This manager is a temporary and is gone after the statement, so the next one can only get
    // the key through the store and the protector.
    SymmetricKey dek = VaultKeyManager(protector, store).firstRunCreateVault(false).get();
    VaultKeyManager next(protector, store);
    EXPECT_TRUE(next.vaultExists().get());
    EXPECT_EQ(next.unlock("r").get(), dek);
    EXPECT_TRUE(next.panicWipeKeys().get());
    EXPECT_FALSE(next.vaultExists().get());
}

// Without a reachable Secret Service every operation fails with the keychain error, promptly.
// Runs in a child process of its own, so no earlier connection can be reused.
TEST(KeychainStoreDeathTest, UnreachableServiceIsAKeychainError) {
    // This style runs the test binary anew for the child instead of only forking, which would
    // carry over the parent's state.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const test::ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/tovra-no-bus");
            KeychainStore store("app.tovra.test", std::chrono::seconds(5));
            int failures = 0;
            for (int op = 0; op < 3; ++op) {
                // The try block is inside the loop so that one failing operation does not keep the
                // others from being tried. The child exits with 0 only if all three fail with both
                // the expected code and status.
                try {
                    if (op == 0) store.get("a");
                    if (op == 1) store.set(Bytes{1}, "a");
                    if (op == 2) store.remove("a");
                } catch (const CryptoError& e) {
                    if (e.code() == CryptoError::Code::keychain &&
                        e.keychainStatus() == KeychainStore::statusNotAvailable) {
                        ++failures;
                    }
                }
            }
            std::exit(failures == 3 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace tovra
