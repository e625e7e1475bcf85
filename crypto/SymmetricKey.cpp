/*
 * Holds key bytes in a buffer that is wiped before it is overwritten or destroyed. Copies get
 * their own buffer, while moves hand it over and leave the source empty.
 */
#include "crypto/SymmetricKey.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <climits>

#include "crypto/CryptoError.h"

namespace tovra {

void secureWipe(Bytes& bytes) noexcept {
    if (!bytes.empty()) OPENSSL_cleanse(bytes.data(), bytes.size());
}

SymmetricKey::SymmetricKey(Bytes bytes) : bytes_(std::move(bytes)) {}

SymmetricKey SymmetricKey::random(std::size_t byteCount) {
    // RAND_bytes takes an int length, so a larger size must be refused before the cast below.
    if (byteCount > static_cast<std::size_t>(INT_MAX)) throw CryptoPlatformError("random key size too large");
    Bytes bytes(byteCount);
    if (byteCount > 0 && RAND_bytes(bytes.data(), static_cast<int>(byteCount)) != 1) {
        throw CryptoPlatformError("RAND_bytes failed");
    }
    return SymmetricKey(std::move(bytes));
}

SymmetricKey::SymmetricKey(const SymmetricKey& other) : bytes_(other.bytes_) {}

SymmetricKey::SymmetricKey(SymmetricKey&& other) noexcept : bytes_(std::move(other.bytes_)) {
    other.bytes_.clear();
}

SymmetricKey& SymmetricKey::operator=(const SymmetricKey& other) {
    if (this != &other) {
        // Wiped first, because the assignment may free the old buffer or leave old bytes beyond a
        // shorter key. Without the self-check, this would erase the key being copied.
        wipe();
        bytes_ = other.bytes_;
    }
    return *this;
}

SymmetricKey& SymmetricKey::operator=(SymmetricKey&& other) noexcept {
    if (this != &other) {
        wipe();
        bytes_ = std::move(other.bytes_);
        other.bytes_.clear();
    }
    return *this;
}

SymmetricKey::~SymmetricKey() { wipe(); }

void SymmetricKey::wipe() noexcept { secureWipe(bytes_); }

bool operator==(const SymmetricKey& a, const SymmetricKey& b) {
    // Sizes must match before CRYPTO_memcmp reads that many bytes from both; its running time does
    // not reveal where the contents differ.
    return a.bytes_.size() == b.bytes_.size() &&
           (a.bytes_.empty() || CRYPTO_memcmp(a.bytes_.data(), b.bytes_.data(), a.bytes_.size()) == 0);
}

}  // namespace tovra
