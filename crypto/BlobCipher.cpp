/*
 * Applies AES-GCM to whole blobs; the overloads taking Bytes forward to the pointer ones, which
 * pass the key's bytes on.
 */
#include "crypto/BlobCipher.h"

#include "crypto/AesGcm.h"

namespace tovra {

Bytes BlobCipher::seal(const Bytes& plaintext, const SymmetricKey& key) const {
    return seal(plaintext.data(), plaintext.size(), key);
}

Bytes BlobCipher::seal(const std::uint8_t* plaintext, std::size_t size, const SymmetricKey& key) const {
    // The namespace is required: a plain `seal` would find the member functions instead.
    return aesgcm::seal(key.data(), key.size(), plaintext, size);
}

Bytes BlobCipher::open(const Bytes& sealed, const SymmetricKey& key) const {
    return open(sealed.data(), sealed.size(), key);
}

Bytes BlobCipher::open(const std::uint8_t* sealed, std::size_t size, const SymmetricKey& key) const {
    return aesgcm::open(key.data(), key.size(), sealed, size);
}

}  // namespace tovra
