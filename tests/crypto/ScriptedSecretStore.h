#pragma once
// Wraps a real store and lets a test fail, or stop for good (a simulated crash), any call.
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

#include "crypto/SecretStore.h"

namespace tovra::test {

class StoreFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ScriptedSecretStore : public SecretStore {
public:
    enum class Op { set, get, remove };
    struct Call {
        Op op;
        std::string account;
        friend bool operator==(const Call&, const Call&) = default;
    };
    // Called before each operation reaches the inner store; throw from it to fail the call.
    std::function<void(Op, const std::string&)> before;
    std::vector<Call> calls;

    explicit ScriptedSecretStore(std::shared_ptr<SecretStore> inner) : inner_(std::move(inner)) {}

    void set(const Bytes& bytes, const std::string& account) override {
        enter(Op::set, account);
        inner_->set(bytes, account);
    }
    std::optional<Bytes> get(const std::string& account) override {
        enter(Op::get, account);
        return inner_->get(account);
    }
    void remove(const std::string& account) override {
        enter(Op::remove, account);
        inner_->remove(account);
    }

    std::vector<Call> writes() const {
        std::vector<Call> out;
        for (const Call& c : calls) {
            if (c.op != Op::get) out.push_back(c);
        }
        return out;
    }

private:
    void enter(Op op, const std::string& account) {
        calls.push_back({op, account});
        if (before) before(op, account);
    }
    std::shared_ptr<SecretStore> inner_;
};

}  // namespace tovra::test
