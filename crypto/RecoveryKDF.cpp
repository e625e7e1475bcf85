/*
 * Derives a 32-byte key from a passphrase and a salt through OpenSSL's EVP_KDF interface. The
 * count is checked first, then the algorithm is fetched, its inputs are gathered in a parameter
 * array and a single derive call fills the output. OpenSSL failures clear the error queue and
 * surface as wrapFailed.
 */
#include "crypto/RecoveryKDF.h"

#include <openssl/core_names.h>
#include <openssl/err.h>

#include <climits>

#include "crypto/OpenSsl.h"

namespace tovra {

SymmetricKey RecoveryKDF::deriveKey(const std::string& passphrase, const Bytes& salt, std::int64_t iterations) {
    // OpenSSL's count is unsigned and some of its paths are int-sized: never hand it more.
    if (iterations < 1 || iterations > INT_MAX) throw CryptoError(CryptoError::Code::wrapFailed);
    ossl::Kdf kdf(EVP_KDF_fetch(nullptr, "PBKDF2", nullptr));
    // A failed fetch gives a null context too, so the one check below covers both steps.
    ossl::KdfCtx ctx(kdf ? EVP_KDF_CTX_new(kdf.get()) : nullptr);
    if (!ctx) {
        ERR_clear_error();
        throw CryptoError(CryptoError::Code::wrapFailed);
    }
    char digest[] = "SHA256";
    std::uint64_t count = static_cast<std::uint64_t>(iterations);
    // Plain RFC 8018 PBKDF2: no SP 800-132 minimums on salt or count (1 turns them off).
    int plainPkcs5 = 1;
    // The entries point at the caller's buffers and the locals above, so all of them must outlive
    // the derive call.
    OSSL_PARAM params[] = {
        OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, digest, 0),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_PASSWORD, const_cast<char*>(passphrase.data()),
                                          passphrase.size()),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_SALT, const_cast<std::uint8_t*>(salt.data()), salt.size()),
        OSSL_PARAM_construct_uint64(OSSL_KDF_PARAM_ITER, &count),
        OSSL_PARAM_construct_int(OSSL_KDF_PARAM_PKCS5, &plainPkcs5),
        OSSL_PARAM_construct_end(),
    };
    // PBKDF2 produces as many bytes as it is asked for, so this size sets the key length.
    Bytes out(32);
    if (EVP_KDF_derive(ctx.get(), out.data(), out.size(), params) != 1) {
        ERR_clear_error();
        throw CryptoError(CryptoError::Code::wrapFailed);
    }
    return SymmetricKey(std::move(out));
}

}  // namespace tovra
