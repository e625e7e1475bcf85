/*
 * Wraps a data key under a passphrase and converts the result to and from one flat byte string.
 * Sealing derives a key from a new salt and encrypts the data key with it; opening repeats the
 * derivation from the stored salt and count, then decrypts.
 */
#include "crypto/RecoveryWrappedDEK.h"

#include "crypto/AesGcm.h"
#include "crypto/CryptoError.h"
#include "crypto/RecoveryKDF.h"

namespace tovra {

Bytes RecoveryWrappedDEK::encoded() const {
    Bytes out(salt);
    const auto count = static_cast<std::uint64_t>(iterations);
    // Most significant byte first: 600,000 is 0x0927C0, so the eight bytes are 00 00 00 00 00 09
    // 27 C0.
    for (int shift = 56; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(count >> shift));
    out.insert(out.end(), ciphertext.begin(), ciphertext.end());
    return out;
}

RecoveryWrappedDEK RecoveryWrappedDEK::decoding(const Bytes& bytes) {
    if (bytes.size() < headerSize + 1) throw CryptoError(CryptoError::Code::malformedData);
    std::uint64_t count = 0;
    for (std::size_t i = saltSize; i < headerSize; ++i) count = (count << 8) | bytes[i];
    // Compared while still unsigned, so a count with its top bit set is too large instead of
    // turning negative in the cast below.
    if (count < static_cast<std::uint64_t>(minimumIterations) || count > static_cast<std::uint64_t>(maximumIterations)) {
        throw CryptoError(CryptoError::Code::malformedData);
    }
    RecoveryWrappedDEK form;
    form.salt.assign(bytes.begin(), bytes.begin() + saltSize);
    form.iterations = static_cast<std::int64_t>(count);
    form.ciphertext.assign(bytes.begin() + headerSize, bytes.end());
    return form;
}

RecoveryWrappedDEK RecoveryWrappedDEK::sealing(const SymmetricKey& dek, const std::string& passphrase) {
    RecoveryWrappedDEK form;
    form.salt = SymmetricKey::random(saltSize).rawData();
    form.iterations = defaultIterations;
    // Uses the salt and count held in the form, since open has only those to derive the same key
    // again.
    const SymmetricKey derived = RecoveryKDF::deriveKey(passphrase, form.salt, form.iterations);
    form.ciphertext = aesgcm::seal(derived.data(), derived.size(), dek.data(), dek.size());
    return form;
}

SymmetricKey RecoveryWrappedDEK::open(const std::string& passphrase) const {
    const SymmetricKey derived = RecoveryKDF::deriveKey(passphrase, salt, iterations);
    return SymmetricKey(aesgcm::open(derived.data(), derived.size(), ciphertext.data(), ciphertext.size()));
}

}  // namespace tovra
