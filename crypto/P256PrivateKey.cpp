/*
 * Makes, imports, exports and uses software P-256 keys through OpenSSL. Generating and importing
 * both end in an EVP_PKEY paired with its public key, which is worked out once and kept beside it.
 * Imported keys and peer keys are built from parameter lists by the same helper. The EVP_PKEY has
 * shared ownership, so copies of a private key can use one handle.
 */
#include "crypto/P256PrivateKey.h"

#include <openssl/core_names.h>
#include <openssl/obj_mac.h>
#include <openssl/param_build.h>

#include "crypto/OpenSsl.h"

namespace tovra {

namespace {

using ParamBld = std::unique_ptr<OSSL_PARAM_BLD, ossl::Deleter<OSSL_PARAM_BLD_free>>;
using Params = std::unique_ptr<OSSL_PARAM, ossl::Deleter<OSSL_PARAM_free>>;

// Expects the uncompressed form: the byte 0x04, then 32 bytes of X and 32 of Y, 65 in all.
// Dropping the first byte leaves the 64 raw bytes. A compressed point has 33 bytes and is refused.
P256PublicKey publicKeyOf(EVP_PKEY* key) {
    unsigned char buf[65];
    std::size_t len = 0;
    if (EVP_PKEY_get_octet_string_param(key, OSSL_PKEY_PARAM_ENCODED_PUBLIC_KEY, buf, sizeof buf, &len) != 1 ||
        len != sizeof buf || buf[0] != 0x04) {
        ossl::fail("P-256: cannot read the public key");
    }
    return P256PublicKey::fromRawRepresentation(buf + 1, 64);
}

// The caller owns the returned key and must free it. The selection says whether the parameters
// describe a key pair or just a public key.
EVP_PKEY* pkeyFromData(OSSL_PARAM_BLD* bld, int selection) {
    Params params(OSSL_PARAM_BLD_to_param(bld));
    if (!params) ossl::fail("P-256: cannot build key parameters");
    ossl::PKeyCtx ctx(EVP_PKEY_CTX_new_from_name(nullptr, "EC", nullptr));
    EVP_PKEY* key = nullptr;
    if (!ctx || EVP_PKEY_fromdata_init(ctx.get()) != 1 ||
        EVP_PKEY_fromdata(ctx.get(), &key, selection, params.get()) != 1) {
        ossl::fail("P-256: cannot build the key");
    }
    return key;
}

std::shared_ptr<EVP_PKEY> share(EVP_PKEY* key) { return std::shared_ptr<EVP_PKEY>(key, EVP_PKEY_free); }

SymmetricKey p256Agreement(EVP_PKEY* privateKey, const P256PublicKey& peer);

}  // namespace

P256PrivateKey::P256PrivateKey(std::shared_ptr<EVP_PKEY> key, P256PublicKey publicKey)
    : key_(std::move(key)), publicKey_(std::move(publicKey)) {}

P256PrivateKey P256PrivateKey::generate() {
    EVP_PKEY* raw = EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256");
    if (!raw) ossl::fail("P-256: key generation failed");
    // Owned from here on, so the key is freed if reading its public half throws.
    auto key = share(raw);
    P256PublicKey pub = publicKeyOf(key.get());
    return P256PrivateKey(std::move(key), std::move(pub));
}

P256PrivateKey P256PrivateKey::fromRawRepresentation(const Bytes& raw) {
    if (raw.size() != rawSize) {
        throw CryptoInputError("P-256 private key: invalid key size " + std::to_string(raw.size()));
    }
    ossl::Group group(EC_GROUP_new_by_curve_name(NID_X9_62_prime256v1));
    if (!group) ossl::fail("P-256: no curve");
    ossl::BigNum scalar(BN_bin2bn(raw.data(), static_cast<int>(raw.size()), nullptr));
    if (!scalar) ossl::fail("P-256: cannot read the scalar");
    // A valid scalar lies between 1 and the group order minus 1. Zero and the order itself would
    // both give the point at infinity, which is no public key.
    if (BN_is_zero(scalar.get()) || BN_cmp(scalar.get(), EC_GROUP_get0_order(group.get())) >= 0) {
        throw CryptoInputError("P-256 private key: scalar out of range");
    }
    // OpenSSL 3.0 does not derive the public point on import, so compute it here.
    ossl::Point point(EC_POINT_new(group.get()));
    unsigned char pub[65];
    // Multiplies the curve's generator by the scalar, then writes the point in the 65-byte
    // uncompressed form.
    if (!point || EC_POINT_mul(group.get(), point.get(), scalar.get(), nullptr, nullptr, nullptr) != 1 ||
        EC_POINT_point2oct(group.get(), point.get(), POINT_CONVERSION_UNCOMPRESSED, pub, sizeof pub, nullptr) !=
            sizeof pub) {
        ossl::fail("P-256: cannot derive the public key");
    }
    // The builder keeps pointers to what is pushed, so the scalar and the public bytes must stay
    // alive until the key has been built.
    ParamBld bld(OSSL_PARAM_BLD_new());
    if (!bld || OSSL_PARAM_BLD_push_utf8_string(bld.get(), OSSL_PKEY_PARAM_GROUP_NAME, "prime256v1", 0) != 1 ||
        OSSL_PARAM_BLD_push_BN(bld.get(), OSSL_PKEY_PARAM_PRIV_KEY, scalar.get()) != 1 ||
        OSSL_PARAM_BLD_push_octet_string(bld.get(), OSSL_PKEY_PARAM_PUB_KEY, pub, sizeof pub) != 1) {
        ossl::fail("P-256: cannot build key parameters");
    }
    auto key = share(pkeyFromData(bld.get(), EVP_PKEY_KEYPAIR));
    return P256PrivateKey(std::move(key), P256PublicKey::fromRawRepresentation(pub + 1, 64));
}

Bytes P256PrivateKey::rawRepresentation() const {
    // Must start as null, which makes OpenSSL allocate the number. The wrapper below then owns it
    // and clears it when freeing.
    BIGNUM* bn = nullptr;
    if (EVP_PKEY_get_bn_param(key_.get(), OSSL_PKEY_PARAM_PRIV_KEY, &bn) != 1) ossl::fail("P-256: cannot read the scalar");
    ossl::BigNum scalar(bn);
    Bytes out(rawSize);
    // Padding keeps the length at 32 bytes, as a big number drops its leading zeros: the scalar 1
    // becomes 31 zero bytes and then 0x01.
    if (BN_bn2binpad(scalar.get(), out.data(), static_cast<int>(out.size())) != static_cast<int>(rawSize)) {
        ossl::fail("P-256: cannot write the scalar");
    }
    return out;
}

SymmetricKey P256PrivateKey::sharedSecretFromKeyAgreement(const P256PublicKey& peer) const {
    return p256Agreement(key_.get(), peer);
}

namespace {
// Rebuilds the peer as an OpenSSL key on the same named curve and derives with the private key.
// The result is the bare X coordinate, without any hashing, so callers run it through a key
// derivation before using it to encrypt.
SymmetricKey p256Agreement(EVP_PKEY* privateKey, const P256PublicKey& peer) {
    const Bytes x963 = peer.x963Representation();
    ParamBld bld(OSSL_PARAM_BLD_new());
    if (!bld || OSSL_PARAM_BLD_push_utf8_string(bld.get(), OSSL_PKEY_PARAM_GROUP_NAME, "prime256v1", 0) != 1 ||
        OSSL_PARAM_BLD_push_octet_string(bld.get(), OSSL_PKEY_PARAM_PUB_KEY, x963.data(), x963.size()) != 1) {
        ossl::fail("ECDH: cannot build the peer key");
    }
    ossl::PKey peerKey(pkeyFromData(bld.get(), EVP_PKEY_PUBLIC_KEY));
    ossl::PKeyCtx ctx(EVP_PKEY_CTX_new_from_pkey(nullptr, privateKey, nullptr));
    std::size_t len = 0;
    // The first derive has no buffer and only reports the length, which is 32 for this curve.
    // Setting the peer also makes OpenSSL check that its public key is valid.
    if (!ctx || EVP_PKEY_derive_init(ctx.get()) != 1 || EVP_PKEY_derive_set_peer(ctx.get(), peerKey.get()) != 1 ||
        EVP_PKEY_derive(ctx.get(), nullptr, &len) != 1 || len != 32) {
        ossl::fail("ECDH: key agreement failed");
    }
    Bytes secret(len);
    // len goes in as the buffer size and comes back as the bytes written, so it is checked again.
    if (EVP_PKEY_derive(ctx.get(), secret.data(), &len) != 1 || len != 32) ossl::fail("ECDH: key agreement failed");
    return SymmetricKey(std::move(secret));
}

}  // namespace

}  // namespace tovra
