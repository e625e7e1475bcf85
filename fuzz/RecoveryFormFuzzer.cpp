// Any bytes as a stored recovery form: decoding accepts only well-formed forms and gives them
// back byte for byte; the sealed part then goes through the same AES-GCM opening as an unlock
// (with a fixed key in place of the slow passphrase derivation).
#include <cstddef>
#include <cstdint>

#include "crypto/AesGcm.h"
#include "crypto/CryptoError.h"
#include "crypto/RecoveryWrappedDEK.h"
#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzKeys.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using tovra::RecoveryWrappedDEK;
    static const tovra::Bytes key = tovra::fuzz::recoveryKey();
    const tovra::Bytes bytes(data, data + size);
    try {
        const RecoveryWrappedDEK form = RecoveryWrappedDEK::decoding(bytes);
        TOVRA_FUZZ_CHECK(form.encoded() == bytes);
        TOVRA_FUZZ_CHECK(form.salt.size() == RecoveryWrappedDEK::saltSize);
        TOVRA_FUZZ_CHECK(form.iterations >= RecoveryWrappedDEK::minimumIterations);
        TOVRA_FUZZ_CHECK(form.iterations <= RecoveryWrappedDEK::maximumIterations);
        try {
            const tovra::Bytes dek = tovra::aesgcm::open(key.data(), key.size(), form.ciphertext.data(), form.ciphertext.size());
            TOVRA_FUZZ_CHECK(dek.size() + tovra::aesgcm::overhead == form.ciphertext.size());
        } catch (const tovra::CryptoPlatformError&) {
            TOVRA_FUZZ_CHECK(form.ciphertext.size() < tovra::aesgcm::overhead);
        } catch (const tovra::CryptoAuthenticationError&) {
        }
    } catch (const tovra::CryptoError& error) {
        TOVRA_FUZZ_CHECK(error.code() == tovra::CryptoError::Code::malformedData);
    }
    return 0;
}
