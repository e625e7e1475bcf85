#pragma once
// A symmetric key whose bytes are wiped when the object goes away.
#include <cstddef>

#include "core/Types.h"

namespace tovra {

// Value type: copies hold their own bytes, every copy wipes its own buffer on destruction
// and before it is overwritten. Not synchronised; share between threads only as const.
class SymmetricKey {
public:
    explicit SymmetricKey(Bytes bytes);
    // byteCount random bytes from the system's CSPRNG; throws CryptoPlatformError if it fails.
    static SymmetricKey random(std::size_t byteCount = 32);

    SymmetricKey(const SymmetricKey& other);
    SymmetricKey(SymmetricKey&& other) noexcept;
    SymmetricKey& operator=(const SymmetricKey& other);
    SymmetricKey& operator=(SymmetricKey&& other) noexcept;
    ~SymmetricKey();

    // A copy of the key bytes; the caller owns (and should wipe) it.
    Bytes rawData() const { return bytes_; }
    std::size_t size() const { return bytes_.size(); }
    // Read-only view for the crypto code itself, avoiding a copy.
    const std::uint8_t* data() const { return bytes_.data(); }

    friend bool operator==(const SymmetricKey& a, const SymmetricKey& b);

private:
    void wipe() noexcept;
    Bytes bytes_;
};

// Overwrites the bytes with zeros in a way the optimiser keeps.
void secureWipe(Bytes& bytes) noexcept;

}  // namespace tovra
