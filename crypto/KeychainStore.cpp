/*
 * Turns libsecret's blocking calls into calls with a time limit. Each one runs in a scope with a
 * Deadline, whose helper thread cancels it when the time is up. The scope ends before the outcome
 * is examined, so the thread is gone by then. An error, together with the expiry flag, becomes a
 * status code inside a CryptoError.
 */
#include "crypto/KeychainStore.h"

#include <libsecret/secret.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "crypto/CryptoError.h"
#include "crypto/SymmetricKey.h"

namespace tovra {

namespace {

// The attribute names here must match the name and value pairs passed to each libsecret call,
// whose lists end with a null pointer. The schema is static, so the pointer stays valid for the
// whole process.
const SecretSchema* schema() {
    static const SecretSchema kSchema = {
        "app.tovra.KeychainStore",
        SECRET_SCHEMA_NONE,
        {
            {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
        },
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    return &kSchema;
}

// Cancels the call it guards when the deadline passes.
class Deadline {
public:
    explicit Deadline(std::chrono::milliseconds timeout) : cancellable_(g_cancellable_new()) {
        // Started in the constructor body, when the mutex, condition and flags the thread uses
        // already exist.
        thread_ = std::thread([this, timeout] {
            std::unique_lock lock(mutex_);
            // The predicate handles spurious wake-ups and a call that finished before the thread
            // began to wait.
            if (!done_.wait_for(lock, timeout, [this] { return finished_; })) {
                // Set before the cancellation, so a caller whose call was cancelled is sure to
                // read true.
                expired_ = true;
                g_cancellable_cancel(cancellable_);
            }
        });
    }
    // The flag changes under the mutex so that the wake-up cannot be missed. The join must come
    // before the unref, because the thread may still be using the cancellable.
    ~Deadline() {
        {
            std::lock_guard lock(mutex_);
            finished_ = true;
        }
        done_.notify_one();
        thread_.join();
        g_object_unref(cancellable_);
    }
    Deadline(const Deadline&) = delete;
    Deadline& operator=(const Deadline&) = delete;

    GCancellable* cancellable() const { return cancellable_; }
    bool expired() {
        std::lock_guard lock(mutex_);
        return expired_;
    }

private:
    GCancellable* cancellable_;
    std::mutex mutex_;
    std::condition_variable done_;
    bool finished_ = false;
    bool expired_ = false;
    std::thread thread_;
};

std::int32_t statusOf(const GError* error, bool expired) {
    if (expired) return KeychainStore::statusNotAvailable;
    // The domain is compared as well as the code, since error codes are unique only within their
    // domain.
    if (error->domain == SECRET_ERROR && error->code == SECRET_ERROR_IS_LOCKED) {
        return KeychainStore::statusInteractionNotAllowed;
    }
    // No bus, no service on it, or the connection broke.
    if (error->domain == G_DBUS_ERROR || error->domain == G_IO_ERROR || error->domain == G_SPAWN_ERROR) {
        return KeychainStore::statusNotAvailable;
    }
    return KeychainStore::statusInternalError;
}

// Takes ownership of the error, which must not be null unless the call expired. The status is
// worked out before the error is freed.
[[noreturn]] void fail(GError* error, bool expired) {
    const std::int32_t status = statusOf(error, expired);
    g_error_free(error);
    throw CryptoError::keychain(status);
}

}  // namespace

KeychainStore::KeychainStore(std::string service, std::chrono::milliseconds timeout)
    : service_(std::move(service)), timeout_(timeout) {}

void KeychainStore::set(const Bytes& bytes, const std::string& account) {
    try {
        // This call and the store below each get their own deadline, so with the default 15
        // seconds a set can take about 30.
        remove(account);
    } catch (const CryptoError&) {
        // A failed delete does not stop the store; storing replaces a matching item anyway.
    }
    const std::string label = service_ + " " + account;
    SecretValue* value = secret_value_new(reinterpret_cast<const gchar*>(bytes.data()),
                                          static_cast<gssize>(bytes.size()), "application/octet-stream");
    GError* error = nullptr;
    gboolean stored = FALSE;
    bool expired = false;
    {
        Deadline deadline(timeout_);
        stored = secret_password_store_binary_sync(schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), value,
                                                   deadline.cancellable(), &error, "service", service_.c_str(),
                                                   "account", account.c_str(), nullptr);
        // Read while the deadline still exists. It can be true even though the call succeeded at
        // the last moment, so it counts only when the call failed.
        expired = deadline.expired();
    }
    secret_value_unref(value);
    if (!stored) {
        // Without an error object there is no domain to look at, so the status is chosen here.
        if (error == nullptr) throw CryptoError::keychain(statusInternalError);
        fail(error, expired);
    }
}

std::optional<Bytes> KeychainStore::get(const std::string& account) {
    GError* error = nullptr;
    SecretValue* value = nullptr;
    bool expired = false;
    {
        Deadline deadline(timeout_);
        value = secret_password_lookup_binary_sync(schema(), deadline.cancellable(), &error, "service",
                                                   service_.c_str(), "account", account.c_str(), nullptr);
        expired = deadline.expired();
    }
    if (error != nullptr) {
        if (value != nullptr) secret_value_unref(value);
        fail(error, expired);
    }
    // A null value means a missing item only because errors were ruled out above. A stored empty
    // secret gives an empty result instead of none.
    if (value == nullptr) return std::nullopt;
    gsize length = 0;
    const gchar* data = secret_value_get(value, &length);
    // The data belongs to the value, so it is copied before the value is released.
    Bytes out(reinterpret_cast<const std::uint8_t*>(data), reinterpret_cast<const std::uint8_t*>(data) + length);
    secret_value_unref(value);  // libsecret clears its own copy
    return out;
}

void KeychainStore::remove(const std::string& account) {
    GError* error = nullptr;
    bool expired = false;
    {
        Deadline deadline(timeout_);
        // FALSE without an error just means there was nothing to delete.
        secret_password_clear_sync(schema(), deadline.cancellable(), &error, "service", service_.c_str(), "account",
                                   account.c_str(), nullptr);
        expired = deadline.expired();
    }
    if (error != nullptr) fail(error, expired);
}

}  // namespace tovra
