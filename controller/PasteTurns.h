#pragma once
#include <deque>
#include <functional>
#include <memory>

namespace tovra {

// Pastes take turns, in the order they were asked for. A paste writes the clipboard and then
// waits for its keystroke (for the target to come to the front, for the user's modifier keys);
// a second paste writing in that time would be what the first one's keystroke pastes.
//
// A paste holds its turn through a `Turn` it keeps in every callback still to come; the turn
// passes on once the last copy is gone, so no way out of a paste can forget to hand it on.
// The next paste starts through `later`, never inside the call that let go of the turn.
// Main thread only; plain C++.
class PasteTurns {
public:
    using Turn = std::shared_ptr<const void>;
    using Paste = std::function<void(Turn)>;
    using Later = std::function<void(std::function<void()>)>;

    explicit PasteTurns(Later later);
    ~PasteTurns();
    PasteTurns(const PasteTurns&) = delete;
    PasteTurns& operator=(const PasteTurns&) = delete;

    // Runs `paste` now when no paste holds a turn, otherwise after those asked for before it.
    void take(Paste paste);
    // Drops the pastes still waiting; turns held from now on pass to nobody (the owner ends).
    void end();
    bool busy() const;
    std::size_t waiting() const;

private:
    struct State;
    static void startNext(const std::shared_ptr<State>& state);
    std::shared_ptr<State> state_;
};

}  // namespace tovra
