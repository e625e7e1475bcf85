/*
 * Checks how a data key is wrapped for a P-256 recipient: a fresh ephemeral key agrees on a secret
 * with the recipient's key, HKDF-SHA256 turns that into a wrapping key, and AES-GCM seals the data
 * key under it. The 124 wrapped bytes are the 64-byte ephemeral point followed by a 60-byte sealed
 * blob. A fixed vector is opened once by the program's code and once by the openssl command, so a
 * mistake made alike in wrapping and unwrapping cannot hide. Round trips, damaged input and the
 * limits of the raw key forms follow.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "crypto/BlobCipher.h"
#include "crypto/CryptoError.h"
#include "crypto/ECIES.h"
#include "crypto/P256PrivateKey.h"
#include "tests/crypto/RunCommand.h"
#include "tests/support/TempDir.h"

namespace tovra {
namespace {

using test::fromHex;
using test::toHex;

// A key wrapped once and committed: if the HKDF label, the salt, the byte order or the layout
// ever changes, the vault keys already on disk stop opening and this vector fails.
const char* const kRecipientHex = "8cc6b31077f2d2e38e7434af6a9c1cdbe6a4311a7ba9b74285cbafb240c2ef85";
// All 32 bytes differ, so a reversed or shifted result cannot pass for the right one.
const char* const kDekHex = "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f";
const char* const kWrappedHex =
    "db1efc55983687f8760044f9c521ad3610382281ee1ff1abaef29454784f90b235550c9d921f1dacf4d292eba997d591"
    "4f1df1fd9e6ce54f7645edb8677ccbf26cbe01caf132145328b346f4e3b945ed693f1122b0e1b0e4e559f42aaaa9e1bb"
    "1516ae890ea640fcead3417516302c2f7685fadbb92b6421f86e4e2b";
// Held here separately from the library's own label, so that a change on that side makes the
// recomputation disagree.
const char* const kLabel = "Tovra DEK wrap v1";

// Only unwrapping can be held against a fixed vector, since wrapping draws a new ephemeral key and
// nonce each time.
TEST(EciesTest, KnownAnswerVectorUnwraps) {
    const P256PrivateKey recipient = P256PrivateKey::fromRawRepresentation(fromHex(kRecipientHex));
    const Bytes wrapped = fromHex(kWrappedHex);
    ASSERT_EQ(wrapped.size(), 124u);
    EXPECT_EQ(toHex(ECIES::unwrap(wrapped, recipient).rawData()), kDekHex);
}

// The stream closes on return, which flushes the bytes before openssl is started to read them.
// Binary mode keeps them unchanged.
void writeFile(const std::filesystem::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Recomputes the vector's wrapping key with the openssl command line alone (ECDH, then HKDF
// with the label written out here) and opens the wrapped key with it.
TEST(EciesTest, KnownAnswerVectorMatchesOpensslCommandLine) {
    const test::TempDir dir;
    const Bytes wrapped = fromHex(kWrappedHex);
    // The x and y coordinates, 32 bytes each, without the 0x04 byte that marks an uncompressed
    // point.
    const Bytes ephemeral(wrapped.begin(), wrapped.begin() + 64);

    // RFC 5915 ECPrivateKey on prime256v1, public key omitted.
    Bytes privateDer = fromHex("30310201010420");
    const Bytes scalar = fromHex(kRecipientHex);
    privateDer.insert(privateDer.end(), scalar.begin(), scalar.end());
    // Names the curve inside the key; the scalar alone would not tell openssl which one to use.
    // The outer length 0x31 = 49 counts 3 bytes of version, 34 of scalar with its header and these
    // 12.
    const Bytes curveOid = fromHex("a00a06082a8648ce3d030107");
    privateDer.insert(privateDer.end(), curveOid.begin(), curveOid.end());
    // SubjectPublicKeyInfo of an uncompressed P-256 point.
    Bytes publicDer = fromHex("3059301306072a8648ce3d020106082a8648ce3d03010703420004");
    // The header already ends in the 0x04 marker, so the bare 64 coordinate bytes complete the
    // point.
    publicDer.insert(publicDer.end(), ephemeral.begin(), ephemeral.end());
    writeFile(dir / "recipient.der", privateDer);
    writeFile(dir / "ephemeral.der", publicDer);

    // Gives the raw agreement, the x coordinate of the shared point, with no key derivation
    // applied. Hence exactly 32 bytes are expected.
    const test::CommandResult derive = test::runCommand(
        {"openssl", "pkeyutl", "-derive", "-keyform", "DER", "-inkey", (dir / "recipient.der").string(), "-peerform",
         "DER", "-peerkey", (dir / "ephemeral.der").string(), "-out", (dir / "shared.bin").string()});
    ASSERT_EQ(derive.exitCode, 0);
    std::ifstream in(dir / "shared.bin", std::ios::binary);
    const Bytes shared((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(shared.size(), 32u);

    // The salt is the ephemeral point as stored in the wrapped key, and the info is the label's 17
    // characters without the terminating NUL. One byte more or less in either would yield an
    // unrelated key.
    const test::CommandResult kdf =
        test::runCommand({"openssl", "kdf", "-keylen", "32", "-kdfopt", "digest:SHA256", "-kdfopt",
                          "hexkey:" + toHex(shared), "-kdfopt", "hexsalt:" + toHex(ephemeral), "-kdfopt",
                          "hexinfo:" + toHex(Bytes(kLabel, kLabel + 17)), "HKDF"});
    ASSERT_EQ(kdf.exitCode, 0);
    const SymmetricKey wrappingKey(fromHex(kdf.output));
    // The tool prints the key as text, so this confirms that all 32 bytes were read back before
    // they are used.
    ASSERT_EQ(wrappingKey.size(), 32u);

    // What follows the point is an ordinary sealed blob: 12 bytes of nonce, 32 of ciphertext and
    // 16 of tag.
    const Bytes sealed(wrapped.begin() + 64, wrapped.end());
    EXPECT_EQ(toHex(BlobCipher{}.open(sealed, wrappingKey)), kDekHex);
}

TEST(EciesTest, WrapsTo124BytesAndRoundTrips) {
    const P256PrivateKey recipient = P256PrivateKey::generate();
    const SymmetricKey dek = SymmetricKey::random();
    const Bytes a = ECIES::wrap(dek, recipient.publicKey());
    const Bytes b = ECIES::wrap(dek, recipient.publicKey());
    ASSERT_EQ(a.size(), ECIES::wrappedSize);
    EXPECT_NE(a, b);  // fresh ephemeral key and nonce
    // Compared separately because a fresh nonce alone would already make the whole results differ.
    EXPECT_NE(Bytes(a.begin(), a.begin() + 64), Bytes(b.begin(), b.begin() + 64));
    EXPECT_EQ(ECIES::unwrap(a, recipient).rawData(), dek.rawData());
    EXPECT_EQ(ECIES::unwrap(b, recipient).rawData(), dek.rawData());
}

TEST(EciesTest, AnotherRecipientFailsAuthentication) {
    const Bytes wrapped = ECIES::wrap(SymmetricKey::random(), P256PrivateKey::generate().publicKey());
    // The point is valid for any recipient, so the wrong private key simply leads to another
    // wrapping key, and only the tag reveals it.
    EXPECT_THROW(ECIES::unwrap(wrapped, P256PrivateKey::generate()), CryptoAuthenticationError);
}

TEST(EciesTest, ShortInputIsMalformedOnlyBelow65Bytes) {
    const P256PrivateKey recipient = P256PrivateKey::generate();
    // 64 bytes is a whole point with nothing sealed behind it, the longest input still refused by
    // length alone.
    for (std::size_t size : {0u, 1u, 64u}) {
        try {
            ECIES::unwrap(Bytes(size, 0), recipient);
            ADD_FAILURE() << size;
        } catch (const CryptoError& e) {
            EXPECT_EQ(e.code(), CryptoError::Code::malformedData) << size;
        }
    }
    // 65 bytes pass the length check: zeros are no curve point.
    EXPECT_THROW(ECIES::unwrap(Bytes(65, 0), recipient), CryptoPlatformError);
    // A valid point followed by too few bytes for a sealed box.
    Bytes shortBox = ECIES::wrap(SymmetricKey::random(), recipient.publicKey());
    // Leaves 27 bytes after the point, one less than a nonce and a tag need, so the agreement
    // succeeds and opening the blob fails.
    shortBox.resize(64 + 27);
    EXPECT_THROW(ECIES::unwrap(shortBox, recipient), CryptoPlatformError);
}

// The ephemeral key is both the agreement's peer and the HKDF salt: any change must fail,
// as an invalid point or as an authentication failure, never as a wrong key.
TEST(EciesTest, AlteringAnyByteFails) {
    const P256PrivateKey recipient = P256PrivateKey::generate();
    const Bytes wrapped = ECIES::wrap(SymmetricKey::random(), recipient.publicKey());
    for (std::size_t i = 0; i < wrapped.size(); ++i) {
        Bytes altered = wrapped;
        altered[i] ^= 0x01;
        try {
            ECIES::unwrap(altered, recipient);
            ADD_FAILURE() << "byte " << i;
        } catch (const CryptoAuthenticationError&) {
        } catch (const CryptoPlatformError&) {
            // Bytes 0 to 63 are the point and may fail as off the curve. From byte 64 on the
            // damage is in the sealed blob, where it must be reported as an authentication
            // failure.
            EXPECT_LT(i, 64u) << "only the point can be invalid";
        }
    }
}

TEST(P256KeyTest, RawFormsRoundTripAndBadScalarsAreRefused) {
    const P256PrivateKey key = P256PrivateKey::generate();
    const Bytes raw = key.rawRepresentation();
    ASSERT_EQ(raw.size(), 32u);
    const P256PrivateKey again = P256PrivateKey::fromRawRepresentation(raw);
    // Each valid scalar has its own public key, so equal public keys show that the same scalar
    // came back.
    EXPECT_EQ(again.publicKey(), key.publicKey());
    EXPECT_EQ(key.publicKey().rawRepresentation().size(), 64u);

    // The order n of the P-256 group. Valid scalars run from 1 to n - 1, so the list below tries
    // two wrong lengths, zero, n itself and a value above n.
    const Bytes order = fromHex("ffffffff00000000ffffffffffffffffbce6faada7179e84f3b9cac2fc632551");
    for (const Bytes& bad : {Bytes(31, 1), Bytes(33, 1), Bytes(32, 0), order, Bytes(32, 0xff)}) {
        EXPECT_THROW(P256PrivateKey::fromRawRepresentation(bad), CryptoPlatformError) << toHex(bad);
    }
    Bytes belowOrder = order;
    // The last byte goes from 0x51 to 0x50 without a borrow, giving n - 1, the largest scalar
    // allowed.
    belowOrder.back() -= 1;
    EXPECT_NO_THROW(P256PrivateKey::fromRawRepresentation(belowOrder));
}

TEST(P256KeyTest, AgreementIsSymmetric) {
    const P256PrivateKey a = P256PrivateKey::generate();
    const P256PrivateKey b = P256PrivateKey::generate();
    EXPECT_EQ(a.sharedSecretFromKeyAgreement(b.publicKey()).rawData(),
              b.sharedSecretFromKeyAgreement(a.publicKey()).rawData());
}

TEST(P256KeyTest, PublicKeyMustBeAPointOnTheCurve) {
    Bytes raw = P256PrivateKey::generate().publicKey().rawRepresentation();
    EXPECT_NO_THROW(P256PublicKey::fromRawRepresentation(raw));
    // Changes the lowest bit of y. For a given x only y and p - y lie on the curve, so the new
    // pair is not a point.
    raw[63] ^= 1;
    EXPECT_THROW(P256PublicKey::fromRawRepresentation(raw), CryptoPlatformError);
    EXPECT_THROW(P256PublicKey::fromRawRepresentation(Bytes(63, 1)), CryptoPlatformError);
}

}  // namespace
}  // namespace tovra
