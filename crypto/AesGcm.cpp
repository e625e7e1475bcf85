/*
 * Encrypts and decrypts with AES-GCM through OpenSSL's EVP interface, keeping nonce, ciphertext
 * and tag in one buffer. seal writes that layout and open takes it apart again, so the two must
 * agree on the offsets. Failures are thrown, and the cipher context is freed on every path by its
 * smart pointer.
 */
#include "crypto/AesGcm.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <string>
#include <memory>

#include "crypto/CryptoError.h"

namespace tovra::aesgcm {

namespace {

struct CtxFree {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using CtxPtr = std::unique_ptr<EVP_CIPHER_CTX, CtxFree>;

const EVP_CIPHER* cipherFor(std::size_t keySize) {
    switch (keySize) {
        case 16: return EVP_aes_128_gcm();
        case 24: return EVP_aes_192_gcm();
        case 32: return EVP_aes_256_gcm();
        default: throw CryptoPlatformError("AES-GCM: invalid key size " + std::to_string(keySize));
    }
}

CtxPtr newContext() {
    CtxPtr ctx(EVP_CIPHER_CTX_new());
    if (!ctx) throw CryptoPlatformError("AES-GCM: cannot allocate cipher context");
    return ctx;
}

// EVP update takes an int length: feed long inputs in pieces.
constexpr std::size_t chunk = 1u << 30;

}  // namespace

Bytes seal(const std::uint8_t* key, std::size_t keySize, const std::uint8_t* plaintext, std::size_t size) {
    const EVP_CIPHER* cipher = cipherFor(keySize);
    Bytes out(nonceSize + size + tagSize);
    // A nonce must not repeat under the same key, or GCM loses its protection, so each call draws
    // a new one straight into the front of the output.
    if (RAND_bytes(out.data(), static_cast<int>(nonceSize)) != 1) throw CryptoPlatformError("AES-GCM: nonce draw failed");

    CtxPtr ctx = newContext();
    if (EVP_EncryptInit_ex(ctx.get(), cipher, nullptr, key, out.data()) != 1) {
        throw CryptoPlatformError("AES-GCM: encrypt init failed");
    }
    std::uint8_t* dst = out.data() + nonceSize;
    // GCM output is as long as its input, so `done` serves as the offset into both buffers and
    // `written` is not needed. 3 GiB takes three pieces of 2^30 bytes; an empty plaintext skips
    // the loop and yields 28 bytes.
    for (std::size_t done = 0; done < size;) {
        const std::size_t n = std::min(chunk, size - done);
        int written = 0;
        if (EVP_EncryptUpdate(ctx.get(), dst + done, &written, plaintext + done, static_cast<int>(n)) != 1) {
            throw CryptoPlatformError("AES-GCM: encrypt failed");
        }
        done += n;
    }
    int finalLen = 0;
    // The tag exists only once the final step has run, so the order of these two calls matters.
    if (EVP_EncryptFinal_ex(ctx.get(), dst + size, &finalLen) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(tagSize), dst + size) != 1) {
        throw CryptoPlatformError("AES-GCM: finishing the seal failed");
    }
    return out;
}

Bytes open(const std::uint8_t* key, std::size_t keySize, const std::uint8_t* sealed, std::size_t size) {
    // Must precede the subtraction below, which is unsigned and would wrap to a huge size. Exactly
    // 28 bytes is valid and means an empty text.
    if (size < overhead) throw CryptoInputError("AES-GCM: sealed input shorter than nonce and tag");
    const EVP_CIPHER* cipher = cipherFor(keySize);
    const std::size_t textSize = size - overhead;
    const std::uint8_t* nonce = sealed;
    const std::uint8_t* text = sealed + nonceSize;
    // For 33 sealed bytes the text has 5: nonce at 0 to 11, text at 12 to 16, tag at 17 to 32.
    const std::uint8_t* tag = sealed + nonceSize + textSize;

    CtxPtr ctx = newContext();
    if (EVP_DecryptInit_ex(ctx.get(), cipher, nullptr, key, nonce) != 1) {
        throw CryptoPlatformError("AES-GCM: decrypt init failed");
    }
    Bytes out(textSize);
    for (std::size_t done = 0; done < textSize;) {
        const std::size_t n = std::min(chunk, textSize - done);
        int written = 0;
        if (EVP_DecryptUpdate(ctx.get(), out.data() + done, &written, text + done, static_cast<int>(n)) != 1) {
            throw CryptoPlatformError("AES-GCM: decrypt failed");
        }
        done += n;
    }
    // The tag buffer is only read, despite the non-const parameter.
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(tagSize),
                            const_cast<std::uint8_t*>(tag)) != 1) {
        throw CryptoPlatformError("AES-GCM: setting the tag failed");
    }
    int finalLen = 0;
    // Only this step compares the tag, so `out` holds unverified text until it succeeds. On a
    // mismatch that text is wiped before the buffer is released.
    if (EVP_DecryptFinal_ex(ctx.get(), out.data() + textSize, &finalLen) != 1) {
        if (!out.empty()) OPENSSL_cleanse(out.data(), out.size());
        throw CryptoAuthenticationError("AES-GCM: authentication failed");
    }
    return out;
}

}  // namespace tovra::aesgcm
