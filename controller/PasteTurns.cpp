/*
 * Runs queued pastes one after another, handing each a shared turn whose last release lets the
 * next one start. The queue and its flags live in a state object that turns reach only weakly, so
 * a turn may outlive its owner and then does nothing.
 */
#include "controller/PasteTurns.h"

#include <utility>

namespace tovra {

struct PasteTurns::State {
    explicit State(Later later) : later(std::move(later)) {}
    Later later;
    std::deque<Paste> waiting;
    bool busy = false;
    bool ended = false;
};

namespace {

// Lets go of a turn: the next paste starts on a later turn of the event loop.
struct TurnEnd {
    std::function<void()> passOn;
    ~TurnEnd() { passOn(); }
};

}  // namespace

PasteTurns::PasteTurns(Later later) : state_(std::make_shared<State>(std::move(later))) {}

PasteTurns::~PasteTurns() {
    end();
}

void PasteTurns::take(Paste paste) {
    if (state_->ended) return;
    state_->waiting.push_back(std::move(paste));
    if (!state_->busy) startNext(state_);
}

void PasteTurns::end() {
    state_->ended = true;
    state_->waiting.clear();
}

bool PasteTurns::busy() const {
    return state_->busy;
}

std::size_t PasteTurns::waiting() const {
    return state_->waiting.size();
}

void PasteTurns::startNext(const std::shared_ptr<State>& state) {
    if (state->ended || state->waiting.empty()) {
        state->busy = false;
        return;
    }
    state->busy = true;
    // Taken off the queue before it runs, because the paste may itself call take() and change the
    // queue.
    Paste paste = std::move(state->waiting.front());
    state->waiting.pop_front();
    const std::weak_ptr<State> weak = state;
    auto end = std::make_shared<TurnEnd>();
    end->passOn = [weak] {
        const std::shared_ptr<State> held = weak.lock();
        if (!held) return;
        if (held->ended || held->waiting.empty()) {
            held->busy = false;
            return;
        }
        // Still busy until the deferred start runs, so a paste asked for in between joins the back
        // of the queue instead of overtaking.
        held->later([weak] {
            if (const std::shared_ptr<State> owner = weak.lock()) startNext(owner);
        });
    };
    paste(std::move(end));
}

}  // namespace tovra
