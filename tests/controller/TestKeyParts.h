#pragma once
// Doubles for the vault's key protector and blob writer with switches that hold a call open
// (a user still looking at the presence prompt, a slow disk) or make it fail.
#include <mutex>
#include <stdexcept>

#include "crypto/CryptoError.h"
#include "crypto/SoftwareKeyProtector.h"
#include "tests/support/Gate.h"
#include "vault/BlobFileWriter.h"

namespace tovra::test {

// A software protector whose unwrap can wait at a gate (the presence prompt) or be refused.
class PromptingKeyProtector final : public KeyProtector {
public:
    Bytes createProtectedKeyHandle(bool requireUserPresence) const override {
        return software_.createProtectedKeyHandle(requireUserPresence);
    }
    P256PublicKey recipientPublicKey(const Bytes& handle) const override { return software_.recipientPublicKey(handle); }
    bool canRequireUserPresence() const override { return true; }  // its prompt stands for one
    SymmetricKey unwrap(const Bytes& wrapped, const Bytes& handle, const std::string& reason) const override {
        prompt.pass();
        {
            std::lock_guard lock(mutex_);
            lastReason_ = reason;
            if (refuse_) throw CryptoPlatformError("The user cancelled the authentication prompt.");
        }
        return software_.unwrap(wrapped, handle, reason);
    }

    void setRefusesPrompt(bool refuse) {
        std::lock_guard lock(mutex_);
        refuse_ = refuse;
    }
    std::string lastReason() const {
        std::lock_guard lock(mutex_);
        return lastReason_;
    }

    mutable Gate prompt;

private:
    SoftwareKeyProtector software_;
    mutable std::mutex mutex_;
    bool refuse_ = false;
    mutable std::string lastReason_;
};

// Writes sealed payload files atomically, after passing its gate; may be told to fail.
class GatedBlobWriter final : public BlobFileWriter {
public:
    void write(const std::filesystem::path& destination, const Bytes& contents) override {
        gate.pass();
        {
            std::lock_guard lock(mutex_);
            if (fails_) throw std::filesystem::filesystem_error("cannot write the payload file", destination,
                                                                 std::make_error_code(std::errc::no_space_on_device));
        }
        AtomicBlobFileWriter().write(destination, contents);
    }
    void setFails(bool fails) {
        std::lock_guard lock(mutex_);
        fails_ = fails;
    }

    Gate gate;

private:
    std::mutex mutex_;
    bool fails_ = false;
};

}  // namespace tovra::test
