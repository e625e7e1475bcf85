/*
 * Tests three protectors that share one flow: create a handle, wrap the data key for that handle,
 * then unwrap it with the handle and a reason. One keeps a plain software scalar, one uses an
 * enclave key, and the third chooses between them and records its choice in the handle's first
 * byte. A fake enclave is set to fail at chosen steps, and its prompts and keys are inspected
 * afterwards. Much of the checking is about which error type comes out, as CryptoError, platform
 * errors and the enclave's own errors must stay distinct.
 */
#include <gtest/gtest.h>

#include <functional>

#include "crypto/CryptoError.h"
#include "crypto/ResilientKeyProtector.h"
#include "crypto/SecureEnclaveKeyProtector.h"
#include "crypto/SoftwareKeyProtector.h"
#include "platform/UnavailableSecureEnclave.h"
#include "platform/fake/FakeSecureEnclave.h"
#include "tests/crypto/CryptoErrorCode.h"

namespace tovra {
namespace {

using Response = FakeSecureEnclave::PresenceResponse;

using test::cryptoCode;

TEST(SoftwareKeyProtectorTest, HandleIsA32ByteScalarAndPresenceIsIgnored) {
    const SoftwareKeyProtector protector;
    const SymmetricKey dek = SymmetricKey::random();
    // There is nobody to ask in software, so both settings must give the same kind of handle, and
    // the reason passed to unwrap has no effect.
    for (bool presence : {false, true}) {
        const Bytes handle = protector.createProtectedKeyHandle(presence);
        ASSERT_EQ(handle.size(), 32u);
        const Bytes wrapped = protector.wrap(dek, handle);
        EXPECT_EQ(wrapped.size(), 124u);
        EXPECT_EQ(protector.unwrap(wrapped, handle, "ignored").rawData(), dek.rawData());
    }
    EXPECT_THROW(protector.recipientPublicKey(Bytes(31, 1)), CryptoPlatformError);
    // The handle is valid here, so the error comes from the wrapped key: 64 bytes is a point with
    // nothing sealed after it.
    EXPECT_EQ(cryptoCode([&] { protector.unwrap(Bytes(64, 0), protector.createProtectedKeyHandle(false), ""); }),
              CryptoError::Code::malformedData);
}

// The fake enclave is shared with the protector, so a switch set on it in a test affects the
// protector's next call. Each test gets a new fixture and so starts with no keys or prompts from
// another.
class EnclaveProtectorTest : public ::testing::Test {
protected:
    std::shared_ptr<FakeSecureEnclave> enclave = std::make_shared<FakeSecureEnclave>();
    // Must stay declared after the enclave: members are initialised in order of declaration, and
    // this one is built from the pointer above.
    SecureEnclaveKeyProtector protector{enclave};
    SymmetricKey dek = SymmetricKey::random();
};

TEST_F(EnclaveProtectorTest, CreatesKeysWithTheRightAccessControl) {
    protector.createProtectedKeyHandle(false);
    protector.createProtectedKeyHandle(true);
    const auto created = enclave->createdAccessControls();
    ASSERT_EQ(created.size(), 2u);
    // The two values differ only in the lowest bit, which is set when presence was asked for. The
    // protection class must be the same for both.
    EXPECT_EQ(created[0].flags, 0x40000000u);
    EXPECT_EQ(created[1].flags, 0x40000001u);
    for (const auto& access : created) EXPECT_EQ(access.protection, EnclaveProtection::whenUnlockedThisDeviceOnly);
}

TEST_F(EnclaveProtectorTest, UnwrapAsksForPresenceWithTheReason) {
    const Bytes handle = protector.createProtectedKeyHandle(true);
    const Bytes wrapped = protector.wrap(dek, handle);  // the public key alone never prompts
    EXPECT_TRUE(enclave->prompts().empty());

    std::vector<std::string> reasons;
    // Holds the local list by reference, so it may run only while this test does; the loop below
    // replaces it.
    enclave->setPresenceResponder([&](const std::string& reason) {
        reasons.push_back(reason);
        return Response::approve;
    });
    EXPECT_EQ(protector.unwrap(wrapped, handle, "Unlock your Tovra clipboard vault").rawData(), dek.rawData());
    // Comparing the whole list shows both that the text arrived unchanged and that unwrapping
    // asked just once.
    EXPECT_EQ(reasons, std::vector<std::string>{"Unlock your Tovra clipboard vault"});

    // A refused prompt is the enclave's own error, not a CryptoError.
    for (Response refusal : {Response::cancel, Response::deny}) {
        enclave->setPresenceResponder([refusal](const std::string&) { return refusal; });
        EXPECT_THROW(protector.unwrap(wrapped, handle, "why"), SecureEnclaveError);
    }
}

// Each fault is switched off before the next is set, so every expectation sees one cause. A failed
// access control surfaces as wrapFailed, a failed key creation as the enclave's own error, and a
// missing enclave as secureEnclaveUnavailable.
TEST_F(EnclaveProtectorTest, CreationFailures) {
    enclave->setAccessControlFails(true);
    EXPECT_EQ(cryptoCode([&] { protector.createProtectedKeyHandle(false); }), CryptoError::Code::wrapFailed);
    enclave->setAccessControlFails(false);

    enclave->setKeyCreationFails(true);
    EXPECT_THROW(protector.createProtectedKeyHandle(false), SecureEnclaveError);
    enclave->setKeyCreationFails(false);

    enclave->setAvailable(false);
    EXPECT_EQ(cryptoCode([&] { protector.createProtectedKeyHandle(false); }),
              CryptoError::Code::secureEnclaveUnavailable);
    // None of the failed attempts may leave a key behind.
    EXPECT_EQ(enclave->keyCount(), 0u);
}

TEST_F(EnclaveProtectorTest, ForeignOrForgottenHandlesFailWithTheEnclavesError) {
    const Bytes handle = protector.createProtectedKeyHandle(false);
    const Bytes wrapped = protector.wrap(dek, handle);
    EXPECT_THROW(protector.recipientPublicKey(Bytes{1, 2, 3}), SecureEnclaveError);
    // The handle is unchanged, but the key it refers to is gone, so what was wrapped for it can no
    // longer be opened.
    enclave->eraseAllKeys();
    EXPECT_THROW(protector.unwrap(wrapped, handle, ""), SecureEnclaveError);
}

// The resilient choice of key, for every state the enclave can be in.
TEST(ResilientKeyProtectorTest, ChoosesEnclaveSoftwareOrRefuses) {
    enum class State { usable, unavailable, noAccessControl, creationFails };
    struct Case {
        State state;
        bool presence;
        std::optional<std::uint8_t> tag;  // absent: secureEnclaveUnavailable
    };
    // Without presence, any enclave trouble falls back to a software key (0x02). With presence it
    // must refuse instead, because a software key could not enforce the prompt and the caller
    // would get less protection than it asked for.
    const Case cases[] = {
        {State::usable, false, 0x01},          {State::usable, true, 0x01},
        {State::unavailable, false, 0x02},     {State::unavailable, true, std::nullopt},
        {State::noAccessControl, false, 0x02}, {State::noAccessControl, true, std::nullopt},
        {State::creationFails, false, 0x02},   {State::creationFails, true, std::nullopt},
    };
    for (const Case& c : cases) {
        // Names the failing case in the output, as all of them share the expectations below.
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.state) << " presence " << c.presence);
        auto enclave = std::make_shared<FakeSecureEnclave>();
        enclave->setAvailable(c.state != State::unavailable);
        enclave->setAccessControlFails(c.state == State::noAccessControl);
        enclave->setKeyCreationFails(c.state == State::creationFails);
        enclave->setPresenceResponder([](const std::string&) { return Response::approve; });
        const ResilientKeyProtector protector(enclave);
        if (!c.tag) {
            // All three faults give the same code here, even the missing access control that the
            // plain enclave protector reports as wrapFailed.
            EXPECT_EQ(cryptoCode([&] { protector.createProtectedKeyHandle(c.presence); }),
                      CryptoError::Code::secureEnclaveUnavailable);
            continue;
        }
        const Bytes handle = protector.createProtectedKeyHandle(c.presence);
        ASSERT_FALSE(handle.empty());
        EXPECT_EQ(handle[0], *c.tag);
        if (*c.tag == 0x02) {
            // One tag byte and the 32-byte scalar.
            EXPECT_EQ(handle.size(), 33u);
        }
        const SymmetricKey dek = SymmetricKey::random();
        EXPECT_EQ(protector.unwrap(protector.wrap(dek, handle), handle, "r").rawData(), dek.rawData());
        // Wrapping never prompts and unwrapping prompts once, but only for an enclave key made
        // with presence: {usable, true} expects 1 and {usable, false} expects 0. The enclave is
        // new for each case, so the count starts at zero.
        EXPECT_EQ(enclave->prompts().size(), c.presence && *c.tag == 0x01 ? 1u : 0u);
    }
}

TEST(ResilientKeyProtectorTest, OnLinuxWithoutAnEnclave) {
    const ResilientKeyProtector protector(std::make_shared<UnavailableSecureEnclave>());
    const Bytes handle = protector.createProtectedKeyHandle(false);
    ASSERT_EQ(handle.size(), 33u);
    EXPECT_EQ(handle[0], 0x02);
    const SymmetricKey dek = SymmetricKey::random();
    EXPECT_EQ(protector.unwrap(protector.wrap(dek, handle), handle, "any reason").rawData(), dek.rawData());
    EXPECT_EQ(cryptoCode([&] { protector.createProtectedKeyHandle(true); }),
              CryptoError::Code::secureEnclaveUnavailable);
}

TEST(ResilientKeyProtectorTest, BadHandles) {
    const ResilientKeyProtector protector(std::make_shared<UnavailableSecureEnclave>());
    // Has the length of a real wrapped key but no valid point in it. Getting unwrapFailed for it
    // therefore shows that the tag is judged before the wrapped bytes are looked at.
    const Bytes wrapped(124, 0);
    Bytes unknownTag = protector.createProtectedKeyHandle(false);
    // The 32 bytes behind the tag are still a good scalar, so only the unknown tag can cause the
    // refusal. The empty handle in the list below covers the case where there is no tag to read at
    // all.
    unknownTag[0] = 0x03;
    for (const Bytes& handle : {Bytes{}, Bytes{0x00}, unknownTag, Bytes{0xff, 1, 2}}) {
        EXPECT_EQ(cryptoCode([&] { protector.recipientPublicKey(handle); }), CryptoError::Code::unwrapFailed);
        EXPECT_EQ(cryptoCode([&] { protector.unwrap(wrapped, handle, ""); }), CryptoError::Code::unwrapFailed);
    }
    // A software handle one byte short is the platform's invalid key size, not a CryptoError.
    Bytes shortHandle{0x02};
    // The tag followed by 31 bytes of 7. The tag is known, so the handle passes on to the software
    // protector, which finds the scalar too short.
    shortHandle.resize(32, 7);
    EXPECT_THROW(protector.recipientPublicKey(shortHandle), CryptoPlatformError);
    EXPECT_THROW(protector.unwrap(wrapped, shortHandle, ""), CryptoPlatformError);
    // An enclave handle on a machine without one: the enclave's error passes through.
    EXPECT_THROW(protector.unwrap(wrapped, Bytes{0x01, 9, 9}, ""), SecureEnclaveError);
}

}  // namespace
}  // namespace tovra
