/*
 * Tunes the work pools at construction and drains all four, one after another, at destruction.
 */
#include "controller/BackgroundPools.h"

#include <QThread>

namespace tovra {

BackgroundPools::BackgroundPools() {
    userInitiated.setThreadPriority(QThread::NormalPriority);
    utility.setThreadPriority(QThread::LowPriority);
    background.setThreadPriority(QThread::LowestPriority);
    background.setMaxThreadCount(1);
    // With four waits blocked, a fifth stays queued until one returns.
    keyManagerWaits.setMaxThreadCount(4);
    for (QThreadPool* pool : {&userInitiated, &utility, &background})
        pool->setExpiryTimeout(workerThreadLifetimeMs);
}

BackgroundPools::~BackgroundPools() { waitForDone(); }

// Blocks without a timeout; work started on an already drained pool meanwhile is not waited for.
void BackgroundPools::waitForDone() {
    userInitiated.waitForDone();
    utility.waitForDone();
    background.waitForDone();
    keyManagerWaits.waitForDone();
}

}  // namespace tovra
