/*
 * Checks two enclaves that share one set of calls: a fake whose behaviour tests can steer, and one
 * that refuses everything. A key is created under an access control, known afterwards by its
 * handle, and combined with a peer's public key into a shared secret. The fake keeps prompts,
 * created access controls and agreement counts for the tests to read back, and its switches force
 * failures. Since failures arrive as SecureEnclaveError, kindOf turns a throwing call into a value
 * that can be compared.
 */
#include <gtest/gtest.h>

#include "platform/UnavailableSecureEnclave.h"
#include "platform/fake/FakeSecureEnclave.h"

namespace tovra {
namespace {

using Kind = SecureEnclaveError::Kind;
using Response = FakeSecureEnclave::PresenceResponse;

// Catches the error and hands back its kind. If nothing is thrown, the test is already marked
// failed, so the kind returned last merely completes the function and cannot make a case that
// expects unavailable pass. Other exception types are not caught here.
Kind kindOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const SecureEnclaveError& e) {
        return e.kind();
    }
    ADD_FAILURE() << "no SecureEnclaveError";
    return Kind::unavailable;
}

// Both forms carry privateKeyUsage; asking for presence adds the userPresence bit to it.
EnclaveAccessControl access(bool presence) {
    return {EnclaveProtection::whenUnlockedThisDeviceOnly,
            EnclaveAccessControl::privateKeyUsage | (presence ? EnclaveAccessControl::userPresence : 0u)};
}

TEST(FakeSecureEnclaveTest, AgreementMatchesBetweenTwoEnclaveKeys) {
    FakeSecureEnclave enclave;
    const Bytes a = enclave.createKeyAgreementKey(access(false));
    const Bytes b = enclave.createKeyAgreementKey(access(false));
    EXPECT_NE(a, b);
    const Bytes pubA = enclave.publicKey(a);
    const Bytes pubB = enclave.publicKey(b);
    EXPECT_EQ(pubA.size(), 64u);
    EXPECT_NE(pubA, pubB);
    const Bytes ab = enclave.keyAgreement(a, pubB, std::nullopt);
    EXPECT_EQ(ab.size(), 32u);
    EXPECT_EQ(ab, enclave.keyAgreement(b, pubA, std::nullopt));
    EXPECT_TRUE(enclave.prompts().empty());
    EXPECT_EQ(enclave.keyCount(), 2u);
    EXPECT_EQ(enclave.createdAccessControls(), (std::vector{access(false), access(false)}));
}

TEST(FakeSecureEnclaveTest, PresenceResponderSeesTheReasonAndDecides) {
    FakeSecureEnclave enclave;
    const Bytes key = enclave.createKeyAgreementKey(access(true));
    // The peer key needs no presence, so the prompts counted below all come from using key.
    const Bytes peer = enclave.publicKey(enclave.createKeyAgreementKey(access(false)));
    const EnclaveAuthenticationContext context{"Unlock the vault"};

    struct Case {
        std::optional<Response> response;  // absent: no responder set
        std::optional<Kind> failure;
    };
    const Case cases[] = {
        {Response::approve, std::nullopt},
        {Response::deny, Kind::authenticationFailed},
        {Response::cancel, Kind::userCanceled},
        {std::nullopt, Kind::userCanceled},
    };
    std::size_t expectedPrompts = 0;
    for (const Case& c : cases) {
        // The responder holds a reference to this iteration's vector. That works because the next
        // iteration replaces or clears the responder before it asks for another agreement.
        std::vector<std::string> seen;
        if (c.response) {
            enclave.setPresenceResponder([&seen, r = *c.response](const std::string& reason) {
                seen.push_back(reason);
                return r;
            });
        } else {
            // Clears the responder left by the case before; with none set, the prompt ends as a
            // user cancel.
            enclave.setPresenceResponder(nullptr);
        }
        if (c.failure) {
            EXPECT_EQ(kindOf([&] { enclave.keyAgreement(key, peer, context); }), *c.failure);
        } else {
            EXPECT_EQ(enclave.keyAgreement(key, peer, context).size(), 32u);
        }
        if (c.response) {
            EXPECT_EQ(seen, std::vector<std::string>{"Unlock the vault"});
        }
        // A prompt is recorded whatever the answer, even with no responder, so the count rises by
        // one per case and ends at 4.
        EXPECT_EQ(enclave.prompts().size(), ++expectedPrompts);
    }
    // Of the four attempts only the approved one counts as an agreement.
    EXPECT_EQ(enclave.agreementCount(), 1u);
    // Reading the public key never prompts.
    enclave.publicKey(key);
    EXPECT_EQ(enclave.prompts().size(), expectedPrompts);
}

TEST(FakeSecureEnclaveTest, FaultSwitchesAndUnknownHandles) {
    FakeSecureEnclave enclave;
    const Bytes key = enclave.createKeyAgreementKey(access(false));
    const Bytes peer = enclave.publicKey(enclave.createKeyAgreementKey(access(false)));

    EXPECT_EQ(kindOf([&] { enclave.publicKey(Bytes{1, 2, 3}); }), Kind::invalidKey);
    EXPECT_EQ(kindOf([&] { enclave.publicKey(Bytes{}); }), Kind::invalidKey);
    Bytes badPeer = peer;
    // One flipped bit keeps the length at 64, so the key must be refused for its content; the
    // 63-byte key below is refused for its length.
    badPeer[10] ^= 1;
    EXPECT_EQ(kindOf([&] { enclave.keyAgreement(key, badPeer, std::nullopt); }), Kind::invalidPeerKey);
    EXPECT_EQ(kindOf([&] { enclave.keyAgreement(key, Bytes(63, 1), std::nullopt); }), Kind::invalidPeerKey);

    enclave.setAccessControlFails(true);
    // This fault shows as an empty result, not as an exception.
    EXPECT_FALSE(enclave.makeAccessControl(EnclaveProtection::whenUnlockedThisDeviceOnly, 0x40000000));
    enclave.setAccessControlFails(false);
    EXPECT_EQ(enclave.makeAccessControl(EnclaveProtection::whenUnlockedThisDeviceOnly, 0x40000001), access(true));

    enclave.setKeyCreationFails(true);
    EXPECT_EQ(kindOf([&] { enclave.createKeyAgreementKey(access(false)); }), Kind::keyCreationFailed);
    enclave.setKeyCreationFails(false);

    enclave.setAvailable(false);
    EXPECT_FALSE(enclave.isAvailable());
    EXPECT_EQ(kindOf([&] { enclave.createKeyAgreementKey(access(false)); }), Kind::unavailable);
    // The handle is still valid here, yet unavailability is what gets reported. The enclave must
    // be available again before the erased key can show up as invalidKey.
    EXPECT_EQ(kindOf([&] { enclave.publicKey(key); }), Kind::unavailable);
    enclave.setAvailable(true);

    enclave.eraseAllKeys();
    EXPECT_EQ(kindOf([&] { enclave.publicKey(key); }), Kind::invalidKey);
}

TEST(UnavailableSecureEnclaveTest, RefusesEverything) {
    UnavailableSecureEnclave enclave;
    EXPECT_FALSE(enclave.isAvailable());
    EXPECT_FALSE(enclave.makeAccessControl(EnclaveProtection::whenUnlockedThisDeviceOnly, 0x40000000));
    EXPECT_EQ(kindOf([&] { enclave.createKeyAgreementKey(access(false)); }), Kind::unavailable);
    EXPECT_EQ(kindOf([&] { enclave.publicKey(Bytes(32, 1)); }), Kind::unavailable);
    EXPECT_EQ(kindOf([&] { enclave.keyAgreement(Bytes(32, 1), Bytes(64, 1), std::nullopt); }), Kind::unavailable);
}

}  // namespace
}  // namespace tovra
