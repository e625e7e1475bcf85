#pragma once
#include <QThreadPool>

#include <chrono>

#include "core/AllocatorTuning.h"

namespace tovra {

// The controller's three priorities of background work, plus the threads that wait for the
// key manager's answers (which may take as long as the user needs for a presence prompt, so
// they never occupy the work pools).
//
// Thread: the pools themselves are thread-safe. Ownership: the controller owns one; its
// destructor waits for the jobs still running.
class BackgroundPools {
public:
    // How long a work pool's thread waits for more work before it ends. What a thread keeps
    // for its next job (the scratch buffers a list reuses, its malloc caches) goes with it,
    // so this is shorter than the quiet spell after which idle memory is given back.
    static constexpr std::chrono::seconds idleThreadExpiry = workerThreadLifetime;

    BackgroundPools();
    ~BackgroundPools();
    BackgroundPools(const BackgroundPools&) = delete;
    BackgroundPools& operator=(const BackgroundPools&) = delete;

    // Reads the user waits on, pin and delete.
    QThreadPool userInitiated;
    // Stores of captured clips, list refreshes, loads, edits.
    QThreadPool utility;
    // The retention sweep.
    QThreadPool background;
    // Waiting for the key manager.
    QThreadPool keyManagerWaits;

    void waitForDone();
};

}  // namespace tovra
