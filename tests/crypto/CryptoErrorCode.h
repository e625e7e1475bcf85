#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "crypto/CryptoError.h"

namespace tovra::test {

// The code of the CryptoError that `f` throws; absent when it throws anything else.
// Throwing nothing at all is a test failure.
inline std::optional<CryptoError::Code> cryptoCode(const std::function<void()>& f) {
    try {
        f();
    } catch (const CryptoError& e) {
        return e.code();
    } catch (...) {
        return std::nullopt;
    }
    ADD_FAILURE() << "nothing thrown";
    return std::nullopt;
}

}  // namespace tovra::test
