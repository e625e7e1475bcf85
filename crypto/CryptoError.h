#pragma once
// The key layer's error types.
#include <cstdint>
#include <exception>
#include <stdexcept>
#include <string>

namespace tovra {

// The one error the key layer raises itself. Its message is the generic description a
// caller shows: the domain and the case number, nothing more.
class CryptoError : public std::exception {
public:
    enum class Code {
        keychain = 0,
        sealFailed = 1,
        openFailed = 2,
        invalidKeySize = 3,
        wrapFailed = 4,
        unwrapFailed = 5,
        secureEnclaveUnavailable = 6,
        malformedData = 7,
    };
    static constexpr const char* domain = "TovraCrypto.CryptoError";

    explicit CryptoError(Code code);
    // The keychain case, carrying the store's signed 32-bit status.
    static CryptoError keychain(std::int32_t status);

    Code code() const noexcept { return code_; }
    int codeValue() const noexcept { return static_cast<int>(code_); }
    // The status of the keychain case; 0 for every other case.
    std::int32_t keychainStatus() const noexcept { return status_; }
    const char* what() const noexcept override { return message_.c_str(); }

private:
    CryptoError(Code code, std::int32_t status);
    Code code_;
    std::int32_t status_ = 0;
    std::string message_;
};

// AES-GCM refused to open: wrong key or altered bytes. Deliberately not a CryptoError.
class CryptoAuthenticationError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Any other failure of the crypto library: input too short, invalid point, bad key size,
// a failed random draw, a refused user-presence prompt.
class CryptoPlatformError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Bytes the library refuses before any key work: a size that is no key's, a point off the
// curve, a sealed box too short to hold one. Read back from a file, they tell of a damaged
// file rather than a failing library; callers that catch platform errors still catch these.
class CryptoInputError : public CryptoPlatformError {
public:
    using CryptoPlatformError::CryptoPlatformError;
};

}  // namespace tovra
