// Any bytes as a wrapped data key, opened with a fixed recipient: only the documented errors
// may come out, and whatever opens is a 32-byte key.
#include <cstddef>
#include <cstdint>

#include "crypto/CryptoError.h"
#include "crypto/ECIES.h"
#include "crypto/P256PrivateKey.h"
#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzKeys.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const tovra::P256PrivateKey recipient = tovra::P256PrivateKey::fromRawRepresentation(tovra::fuzz::recipientScalar());
    const tovra::Bytes wrapped(data, data + size);
    try {
        const tovra::SymmetricKey key = tovra::ECIES::unwrap(wrapped, recipient);
        TOVRA_FUZZ_CHECK(size == tovra::ECIES::wrappedSize);
        TOVRA_FUZZ_CHECK(key.size() == 32);
    } catch (const tovra::CryptoError& error) {
        TOVRA_FUZZ_CHECK(error.code() == tovra::CryptoError::Code::malformedData);
        TOVRA_FUZZ_CHECK(size < tovra::P256PublicKey::rawSize + 1);
    } catch (const tovra::CryptoPlatformError&) {
    } catch (const tovra::CryptoAuthenticationError&) {
    }
    return 0;
}
