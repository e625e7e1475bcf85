/*
 * Keeps a small desktop in memory: the application in front, the owner of each added window, and
 * the handles that have quit. The handle alone is the identity here, so two values with the same
 * handle are one application whatever their names or process IDs. A terminated handle stays
 * terminated, as nothing takes it out of the set again.
 */
#include "platform/fake/FakeFrontmostApplication.h"

#include <utility>

namespace tovra {

RunningApplication FakeFrontmostApplication::makeApplication(std::optional<std::string> bundleID,
                                                             std::optional<std::string> name,
                                                             std::int64_t processID,
                                                             std::uint64_t handle) {
    return RunningApplication{SourceApp{std::move(bundleID), std::move(name)}, processID, handle};
}

void FakeFrontmostApplication::setFrontmost(std::optional<RunningApplication> app) {
    frontmost_ = std::move(app);
}

void FakeFrontmostApplication::terminate(const RunningApplication& app) {
    terminated_.insert(app.handle);
    if (frontmost_ && frontmost_->handle == app.handle) frontmost_.reset();
}

void FakeFrontmostApplication::addWindow(std::uint64_t window, const RunningApplication& app) {
    windows_[window] = app;
}

std::optional<RunningApplication> FakeFrontmostApplication::applicationOwning(std::uint64_t handle) {
    const auto it = windows_.find(handle);
    // The window entry stays after its application quits, so termination has to be checked at each
    // lookup.
    if (it == windows_.end() || isTerminated(it->second)) return std::nullopt;
    return it->second;
}

std::optional<RunningApplication> FakeFrontmostApplication::frontmostApplication() {
    ++frontmostQueries_;
    return frontmost_;
}

bool FakeFrontmostApplication::isTerminated(const RunningApplication& app) {
    return terminated_.count(app.handle) != 0;
}

bool FakeFrontmostApplication::activate(const RunningApplication& app) {
    // Recorded before the checks, so a refused request shows up in activations() too.
    activations_.push_back(app);
    if (activationFails_ || isTerminated(app)) return false;
    if (activationBringsToFront_) frontmost_ = app;
    return true;
}

}  // namespace tovra
