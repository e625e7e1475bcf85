#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <utility>

namespace tovra {

// Callbacks registered under an id. Notifying runs a snapshot, so an observer may add or
// remove observers (itself included) while it runs. Single-threaded.
template <typename... Args>
class ObserverList {
public:
    using ID = std::uint64_t;

    ID add(std::function<void(Args...)> observer) {
        const ID id = next_++;
        observers_.emplace(id, std::move(observer));
        return id;
    }
    void remove(ID id) { observers_.erase(id); }
    bool empty() const { return observers_.empty(); }
    std::size_t size() const { return observers_.size(); }

    void notify(const Args&... args) const {
        const auto snapshot = observers_;
        for (const auto& [id, observer] : snapshot) {
            // Skip the ones removed by an earlier observer of this round.
            if (observers_.count(id) != 0) observer(args...);
        }
    }

private:
    std::map<ID, std::function<void(Args...)>> observers_;
    ID next_ = 1;
};

}  // namespace tovra
