/*
 * Builds key-layer errors, composing the message at construction so that what() only returns a
 * pointer.
 */
#include "crypto/CryptoError.h"

namespace tovra {

namespace {
// Code 7 ends in "(TovraCrypto.CryptoError error 7.)"; the keychain status is left out.
std::string describe(CryptoError::Code code) {
    return std::string("The operation couldn\u2019t be completed. (") + CryptoError::domain + " error " +
           std::to_string(static_cast<int>(code)) + ".)";
}
}  // namespace

CryptoError::CryptoError(Code code) : CryptoError(code, 0) {}

CryptoError::CryptoError(Code code, std::int32_t status) : code_(code), status_(status), message_(describe(code)) {}

CryptoError CryptoError::keychain(std::int32_t status) { return CryptoError(Code::keychain, status); }

}  // namespace tovra
