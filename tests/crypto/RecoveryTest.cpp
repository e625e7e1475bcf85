/*
 * Checks that a data key can be recovered from a passphrase. The derivation is compared with the
 * openssl command line, and the stored form is sealed, parsed, cut short, altered and opened
 * again. That form is a 16-byte salt, an 8-byte big-endian iteration count and the ciphertext. The
 * tests rely on these offsets to patch or slice encoded bytes directly.
 */
#include <gtest/gtest.h>

#include <climits>

#include "crypto/AesGcm.h"
#include "crypto/CryptoError.h"
#include "crypto/RecoveryKDF.h"
#include "crypto/RecoveryWrappedDEK.h"
#include "tests/crypto/RunCommand.h"
#include "tests/crypto/CryptoErrorCode.h"

namespace tovra {
namespace {

using test::toHex;

using test::cryptoCode;

// Overwrites bytes 16 to 23 of a copy, most significant byte first: i = 0 shifts by 56 bits, i = 7
// by none. The input must hold at least 24 bytes, as the length is not checked here.
Bytes withCount(Bytes encoded, std::uint64_t count) {
    for (int i = 0; i < 8; ++i) encoded[16 + i] = static_cast<std::uint8_t>(count >> (56 - 8 * i));
    return encoded;
}

TEST(RecoveryKDFTest, MatchesOpensslCommandLine) {
    const std::string passphrase = "p\xc3\xa4sswort \xf0\x9f\x94\x91 ";  // UTF-8, trailing blank kept
    const Bytes salt{0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0xff};
    const SymmetricKey key = RecoveryKDF::deriveKey(passphrase, salt, 600'000);
    // Passing the passphrase as hex carries its non-ASCII bytes and the trailing blank to openssl
    // unchanged.
    const test::CommandResult cli = test::runCommand(
        {"openssl", "kdf", "-keylen", "32", "-kdfopt", "digest:SHA256", "-kdfopt",
         "hexpass:" + toHex(Bytes(passphrase.begin(), passphrase.end())), "-kdfopt", "hexsalt:" + toHex(salt),
         "-kdfopt", "iter:600000", "PBKDF2"});
    ASSERT_EQ(cli.exitCode, 0);
    EXPECT_EQ(key.rawData(), test::fromHex(cli.output));
}

TEST(RecoveryKDFTest, DerivationDependsOnEveryInputByte) {
    const Bytes salt(16, 7);
    const Bytes k = RecoveryKDF::deriveKey("secret", salt, 1000).rawData();
    EXPECT_EQ(k.size(), 32u);
    EXPECT_EQ(RecoveryKDF::deriveKey("secret", salt, 1000).rawData(), k);
    EXPECT_NE(RecoveryKDF::deriveKey("secret ", salt, 1000).rawData(), k);
    EXPECT_NE(RecoveryKDF::deriveKey("secret", Bytes(16, 8), 1000).rawData(), k);
    EXPECT_NE(RecoveryKDF::deriveKey("secret", salt, 1001).rawData(), k);
    // An empty passphrase is accepted and still yields a full-length key.
    EXPECT_EQ(RecoveryKDF::deriveKey("", salt, 1000).size(), 32u);
    // Never truncated or passed on to the library beyond INT_MAX.
    for (std::int64_t bad : std::initializer_list<std::int64_t>{0, -1, std::int64_t{INT_MAX} + 1, 4294967296LL,
                                                                 INT64_MAX}) {
        // Cut to 32 bits, 4294967296 (2^32) would become 0 and INT_MAX + 1 would turn negative, so
        // the range check has to happen on the 64-bit value.
        EXPECT_EQ(cryptoCode([&] { RecoveryKDF::deriveKey("secret", salt, bad); }), CryptoError::Code::wrapFailed)
            << bad;
    }
}

TEST(RecoveryWrappedDEKTest, SealsTo84BytesAndOpens) {
    const SymmetricKey dek = SymmetricKey::random();
    const Bytes encoded = RecoveryWrappedDEK::sealing(dek, "correct horse").encoded();
    // 84 = 16 salt + 8 count + 60 ciphertext, where the 60 are the 32 key bytes plus 28 for nonce
    // and tag.
    ASSERT_EQ(encoded.size(), 84u);
    // 0x927c0 is 600,000, the count that sealing writes.
    EXPECT_EQ(toHex(Bytes(encoded.begin() + 16, encoded.begin() + 24)), "00000000000927c0");
    const RecoveryWrappedDEK form = RecoveryWrappedDEK::decoding(encoded);
    EXPECT_EQ(form.salt, Bytes(encoded.begin(), encoded.begin() + 16));
    EXPECT_EQ(form.iterations, 600'000);
    EXPECT_EQ(form.ciphertext.size(), 60u);
    EXPECT_EQ(form.encoded(), encoded);
    EXPECT_EQ(form.open("correct horse").rawData(), dek.rawData());
    EXPECT_THROW(form.open("correct horse "), CryptoAuthenticationError);
    // Fresh salt and nonce each time.
    EXPECT_NE(RecoveryWrappedDEK::sealing(dek, "correct horse").encoded(), encoded);
}

TEST(RecoveryWrappedDEKTest, DecodingRefusesShortFormsAndOutOfRangeCounts) {
    const Bytes good = RecoveryWrappedDEK::sealing(SymmetricKey::random(), "pw").encoded();
    // 24 bytes hold the salt and the count but no ciphertext, so 25 is the shortest length that
    // decodes.
    EXPECT_EQ(cryptoCode([&] { RecoveryWrappedDEK::decoding(Bytes(good.begin(), good.begin() + 24)); }),
              CryptoError::Code::malformedData);
    EXPECT_EQ(cryptoCode([&] { RecoveryWrappedDEK::decoding(Bytes{}); }), CryptoError::Code::malformedData);

    // 25 bytes decode to a one-byte ciphertext, which cannot be opened.
    const RecoveryWrappedDEK tiny = RecoveryWrappedDEK::decoding(Bytes(good.begin(), good.begin() + 25));
    EXPECT_EQ(tiny.ciphertext.size(), 1u);
    EXPECT_THROW(tiny.open("pw"), CryptoPlatformError);

    struct Case {
        std::uint64_t count;
        bool accepted;
    };
    // Both limits are inclusive, hence the neighbours on either side. 2^32 would pass for 0 if cut
    // to 32 bits, and UINT64_MAX for -1 if read as signed.
    const Case cases[] = {
        {0, false},         {1000, false},     {99'999, false},          {100'000, true},
        {10'000'000, true}, {10'000'001, false}, {4'294'967'296ULL, false}, {UINT64_MAX, false},
    };
    for (const Case& c : cases) {
        const Bytes bytes = withCount(good, c.count);
        if (c.accepted) {
            EXPECT_EQ(RecoveryWrappedDEK::decoding(bytes).iterations, static_cast<std::int64_t>(c.count));
        } else {
            EXPECT_EQ(cryptoCode([&] { RecoveryWrappedDEK::decoding(bytes); }), CryptoError::Code::malformedData)
                << c.count;
        }
    }
}

// The count is read from the stored form, not assumed: a form made with 100,000 iterations
// opens, and the same form claiming another count does not.
TEST(RecoveryWrappedDEKTest, OpensWithTheStoredCount) {
    const SymmetricKey dek = SymmetricKey::random();
    RecoveryWrappedDEK form;
    form.salt = Bytes(16, 3);
    form.iterations = 100'000;
    const SymmetricKey derived = RecoveryKDF::deriveKey("pw", form.salt, form.iterations);
    // The form is put together by hand because sealing writes 600,000, which would not show
    // whether the stored count is used.
    form.ciphertext = aesgcm::seal(derived.data(), derived.size(), dek.data(), dek.size());

    const Bytes encoded = form.encoded();
    EXPECT_EQ(RecoveryWrappedDEK::decoding(encoded).open("pw").rawData(), dek.rawData());
    // 100,001 lies within the accepted range, so decoding succeeds and the failure comes from
    // opening with a differently derived key.
    EXPECT_THROW(RecoveryWrappedDEK::decoding(withCount(encoded, 100'001)).open("pw"), CryptoAuthenticationError);
}

}  // namespace
}  // namespace tovra
