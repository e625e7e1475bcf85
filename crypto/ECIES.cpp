/*
 * Both directions arrive at the same AES key from opposite ends of one agreement. Wrapping makes a
 * throwaway P-256 key, agrees with the recipient, runs the secret through HKDF and seals the data
 * key. Unwrapping reads the ephemeral public key from the front of the blob and repeats the
 * agreement with the private key. No state is kept between calls.
 */
#include "crypto/ECIES.h"

#include <openssl/core_names.h>

#include "crypto/AesGcm.h"
#include "crypto/OpenSsl.h"
#include "crypto/P256PrivateKey.h"

namespace tovra {

namespace {

// HKDF info; every wrapped key on disk depends on these exact 17 bytes.
constexpr char kLabel[] = "Tovra DEK wrap v1";
// sizeof also counts the terminating zero, so the array has 18 bytes and only 17 enter the
// derivation.
static_assert(sizeof kLabel - 1 == 17);

}  // namespace

// The ephemeral public key is the salt, which ties the derived key to the exact 64 bytes stored in
// the blob.
SymmetricKey ECIES::wrappingKey(const SymmetricKey& sharedSecret, const Bytes& ephemeralRaw) {
    ossl::Kdf kdf(EVP_KDF_fetch(nullptr, "HKDF", nullptr));
    // A failed fetch skips the context, so the one check below covers both failures.
    ossl::KdfCtx ctx(kdf ? EVP_KDF_CTX_new(kdf.get()) : nullptr);
    if (!ctx) ossl::fail("HKDF: unavailable");
    char digest[] = "SHA256";
    // These entries hold pointers, not copies, so all inputs must live until the derivation
    // returns. A digest length of 0 means the string is measured.
    OSSL_PARAM params[] = {
        OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, digest, 0),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_KEY, const_cast<std::uint8_t*>(sharedSecret.data()),
                                          sharedSecret.size()),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_SALT, const_cast<std::uint8_t*>(ephemeralRaw.data()),
                                          ephemeralRaw.size()),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_INFO, const_cast<char*>(kLabel), sizeof kLabel - 1),
        OSSL_PARAM_construct_end(),
    };
    Bytes out(32);
    if (EVP_KDF_derive(ctx.get(), out.data(), out.size(), params) != 1) ossl::fail("HKDF: derivation failed");
    return SymmetricKey(std::move(out));
}

Bytes ECIES::wrap(const SymmetricKey& key, const P256PublicKey& recipient) {
    const P256PrivateKey ephemeral = P256PrivateKey::generate();
    const SymmetricKey shared = ephemeral.sharedSecretFromKeyAgreement(recipient);
    const P256PublicKey ephemeralPublic = ephemeral.publicKey();
    const Bytes& ephemeralRaw = ephemeralPublic.rawRepresentation();
    const SymmetricKey wrapKey = wrappingKey(shared, ephemeralRaw);
    const Bytes sealed = aesgcm::seal(wrapKey.data(), wrapKey.size(), key.data(), key.size());
    Bytes out;
    // For a 32-byte key this is 64 + (12 + 32 + 16) = 124 bytes.
    out.reserve(ephemeralRaw.size() + sealed.size());
    out.insert(out.end(), ephemeralRaw.begin(), ephemeralRaw.end());
    out.insert(out.end(), sealed.begin(), sealed.end());
    return out;
}

SymmetricKey ECIES::unwrap(const Bytes& wrapped, const ECDHPrivateKey& privateKey) {
    // At least one byte must follow the public key.
    if (wrapped.size() < P256PublicKey::rawSize + 1) throw CryptoError(CryptoError::Code::malformedData);
    const Bytes ephemeralRaw(wrapped.begin(), wrapped.begin() + P256PublicKey::rawSize);
    const P256PublicKey ephemeral = P256PublicKey::fromRawRepresentation(ephemeralRaw);
    const SymmetricKey shared = privateKey.sharedSecretFromKeyAgreement(ephemeral);
    const SymmetricKey wrapKey = wrappingKey(shared, ephemeralRaw);
    // Of a 124-byte blob, the 60 bytes after the public key go to open.
    return SymmetricKey(aesgcm::open(wrapKey.data(), wrapKey.size(), wrapped.data() + P256PublicKey::rawSize,
                                     wrapped.size() - P256PublicKey::rawSize));
}

}  // namespace tovra
