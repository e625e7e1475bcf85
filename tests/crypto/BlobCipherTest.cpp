/*
 * Checks the sealed-blob format by sealing and opening real data: a blob is a 12-byte nonce, the
 * ciphertext and a 16-byte tag, and opening must undo sealing exactly. Failures fall into two
 * kinds that the tests keep apart: a platform error when the input or key has an unusable size,
 * and an authentication error when a well-formed blob does not match its tag. The remaining tests
 * pin down how keys copy and move, and the numbers and text that a CryptoError carries. The tests
 * share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <string>

#include "crypto/BlobCipher.h"
#include "crypto/CryptoError.h"

namespace tovra {
namespace {

Bytes bytesOf(const std::string& s) { return Bytes(s.begin(), s.end()); }

TEST(BlobCipherTest, RoundTripsAndAddsExactly28Bytes) {
    const BlobCipher cipher;
    const SymmetricKey key = SymmetricKey::random();
    // The sizes lie on both sides of the 16-byte AES block and just past 64 KiB. GCM does not pad,
    // so 17 bytes must seal to 45, not to 60.
    for (std::size_t size : {0u, 1u, 15u, 16u, 17u, 65537u}) {
        Bytes plain(size);
        for (std::size_t i = 0; i < size; ++i) plain[i] = static_cast<std::uint8_t>(i * 7 + 3);
        const Bytes sealed = cipher.seal(plain, key);
        EXPECT_EQ(sealed.size(), size + 28) << size;
        EXPECT_EQ(cipher.open(sealed, key), plain) << size;
    }
}

TEST(BlobCipherTest, SealingTwiceUsesFreshNonces) {
    const BlobCipher cipher;
    const SymmetricKey key = SymmetricKey::random();
    const Bytes plain = bytesOf("same text");
    const Bytes a = cipher.seal(plain, key);
    const Bytes b = cipher.seal(plain, key);
    // The first 12 bytes are the nonce. Repeating one under the same key would break GCM's secrecy
    // and its tags, so the nonces are compared on their own and not just as part of the blob.
    EXPECT_NE(Bytes(a.begin(), a.begin() + 12), Bytes(b.begin(), b.begin() + 12));
    EXPECT_NE(a, b);
}

// A sealed blob is usable by any AES-GCM implementation: nonce first, tag last.
TEST(BlobCipherTest, LayoutIsNonceCiphertextTag) {
    const SymmetricKey key(Bytes(32, 0x11));
    const Bytes plain(40, 0xAB);
    const Bytes sealed = BlobCipher{}.seal(plain, key);
    // Moving the tag in front of the ciphertext must break authentication.
    Bytes moved(sealed.begin(), sealed.begin() + 12);
    // The blob is 12 + 40 + 16 = 68 bytes and stays 68 after the move, so only the order of the
    // parts can make it fail, not a length check.
    moved.insert(moved.end(), sealed.end() - 16, sealed.end());
    moved.insert(moved.end(), sealed.begin() + 12, sealed.end() - 16);
    EXPECT_THROW(BlobCipher{}.open(moved, key), CryptoAuthenticationError);
    // The ciphertext is exactly as long as the plaintext and differs from it.
    EXPECT_NE(Bytes(sealed.begin() + 12, sealed.end() - 16), plain);
}

TEST(BlobCipherTest, AnyFlippedBitFailsAuthentication) {
    const BlobCipher cipher;
    const SymmetricKey key = SymmetricKey::random();
    const Bytes sealed = cipher.seal(bytesOf("attack at dawn"), key);
    for (std::size_t i = 0; i < sealed.size(); ++i) {
        Bytes altered = sealed;
        // One bit per byte is flipped, and its position rotates: bit 0 in byte 0, bit 1 in byte 9.
        // The 42 bytes cover nonce, ciphertext and tag. An exception of any other type leaves the
        // loop and fails the test.
        altered[i] ^= static_cast<std::uint8_t>(1u << (i % 8));
        try {
            cipher.open(altered, key);
            ADD_FAILURE() << "byte " << i << " altered but opened";
        } catch (const CryptoAuthenticationError&) {
        }
    }
}

TEST(BlobCipherTest, WrongKeyIsAnAuthenticationFailureNotACryptoError) {
    const BlobCipher cipher;
    const Bytes sealed = cipher.seal(bytesOf("x"), SymmetricKey::random());
    // The CryptoError handler comes first on purpose: if the authentication error were ever
    // derived from CryptoError, this handler would catch it and fail the test.
    try {
        cipher.open(sealed, SymmetricKey::random());
        FAIL() << "opened with another key";
    } catch (const CryptoError&) {
        FAIL() << "a CryptoError escaped";
    } catch (const CryptoAuthenticationError&) {
    }
}

TEST(BlobCipherTest, ShortInputAndBadKeySizesArePlatformErrors) {
    const BlobCipher cipher;
    const SymmetricKey key = SymmetricKey::random();
    EXPECT_THROW(cipher.open(Bytes{}, key), CryptoPlatformError);
    // 27 bytes is one short of a nonce and a tag together.
    EXPECT_THROW(cipher.open(Bytes(27, 0), key), CryptoPlatformError);
    // 28 bytes is a well-formed empty blob; zeros only fail authentication.
    EXPECT_THROW(cipher.open(Bytes(28, 0), key), CryptoAuthenticationError);

    // A key object can hold any number of bytes, so an unusable size only shows when sealing. 31
    // and 33 sit on either side of the valid 32.
    for (std::size_t size : {0u, 8u, 31u, 33u, 64u}) {
        EXPECT_THROW(cipher.seal(bytesOf("x"), SymmetricKey(Bytes(size, 1))), CryptoPlatformError) << size;
    }
    // AES-128 and AES-192 keys are accepted, as AES-GCM allows.
    for (std::size_t size : {16u, 24u}) {
        const SymmetricKey small(Bytes(size, 2));
        EXPECT_EQ(cipher.open(cipher.seal(bytesOf("ok"), small), small), bytesOf("ok")) << size;
    }
}

TEST(SymmetricKeyTest, RandomKeysHaveTheirSizeAndDiffer) {
    const SymmetricKey a = SymmetricKey::random();
    const SymmetricKey b = SymmetricKey::random();
    EXPECT_EQ(a.size(), 32u);
    EXPECT_EQ(SymmetricKey::random(16).size(), 16u);
    EXPECT_NE(a.rawData(), b.rawData());
}

TEST(SymmetricKeyTest, CopiesAreIndependentAndMovesEmptyTheSource) {
    SymmetricKey a(Bytes{1, 2, 3});
    SymmetricKey copy = a;
    EXPECT_EQ(copy.rawData(), (Bytes{1, 2, 3}));
    SymmetricKey moved = std::move(a);
    EXPECT_EQ(moved.rawData(), (Bytes{1, 2, 3}));
    EXPECT_EQ(a.size(), 0u);  // NOLINT(bugprone-use-after-move): a moved-from key holds nothing
    // Assigning to the copy must leave the moved-to key as it was, which would not hold if the two
    // shared a buffer.
    copy = SymmetricKey(Bytes{9});
    EXPECT_EQ(copy.rawData(), Bytes{9});
    EXPECT_EQ(moved.rawData(), (Bytes{1, 2, 3}));
}

TEST(CryptoErrorTest, CodesAndDescription) {
    struct Case {
        CryptoError::Code code;
        int value;
    };
    const Case cases[] = {
        {CryptoError::Code::keychain, 0},       {CryptoError::Code::sealFailed, 1},
        {CryptoError::Code::openFailed, 2},     {CryptoError::Code::invalidKeySize, 3},
        {CryptoError::Code::wrapFailed, 4},     {CryptoError::Code::unwrapFailed, 5},
        {CryptoError::Code::secureEnclaveUnavailable, 6}, {CryptoError::Code::malformedData, 7},
    };
    // The number is part of the visible text, so reordering the enumerators would change messages:
    // malformedData must end in "error 7.)".
    for (const Case& c : cases) {
        const CryptoError error(c.code);
        EXPECT_EQ(error.codeValue(), c.value);
        EXPECT_EQ(std::string(error.what()),
                  "The operation couldn\u2019t be completed. (TovraCrypto.CryptoError error " +
                      std::to_string(c.value) + ".)");
    }
    const CryptoError keychain = CryptoError::keychain(-25300);
    EXPECT_EQ(keychain.code(), CryptoError::Code::keychain);
    EXPECT_EQ(keychain.keychainStatus(), -25300);
    EXPECT_STREQ(CryptoError::domain, "TovraCrypto.CryptoError");
}

}  // namespace
}  // namespace tovra
