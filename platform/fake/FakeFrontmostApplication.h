#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "platform/FrontmostApplication.h"

namespace tovra {

// A scripted desktop: tests say which application is in front, terminate applications and
// see every activation request. Main thread only.
class FakeFrontmostApplication final : public FrontmostApplication {
public:
    FakeFrontmostApplication() = default;

    // A convenient application value; the handle doubles as a distinct identity.
    static RunningApplication makeApplication(std::optional<std::string> bundleID,
                                              std::optional<std::string> name,
                                              std::int64_t processID, std::uint64_t handle);

    // The user switches to `app` (or to nothing).
    void setFrontmost(std::optional<RunningApplication> app);
    // The application quits: it is terminated from now on and leaves the front if it was there.
    void terminate(const RunningApplication& app);
    // A window of `app` (a helper window, say) that is not its front window: applicationOwning
    // names `app` for it while the application runs.
    void addWindow(std::uint64_t window, const RunningApplication& app);

    // FrontmostApplication
    std::optional<RunningApplication> frontmostApplication() override;
    std::optional<RunningApplication> applicationOwning(std::uint64_t handle) override;
    bool isTerminated(const RunningApplication& app) override;
    bool activate(const RunningApplication& app) override;

    // Recording.
    const std::vector<RunningApplication>& activations() const { return activations_; }
    int frontmostQueries() const { return frontmostQueries_; }

    // Fault switches. activationFails: activate returns false and changes nothing.
    // activationBringsToFront (default true): a successful activate of a live application
    // makes it frontmost at once; false models a window manager that ignores the request.
    void setActivationFails(bool fails) { activationFails_ = fails; }
    void setActivationBringsToFront(bool brings) { activationBringsToFront_ = brings; }

private:
    std::optional<RunningApplication> frontmost_;
    std::set<std::uint64_t> terminated_;
    std::map<std::uint64_t, RunningApplication> windows_;
    std::vector<RunningApplication> activations_;
    int frontmostQueries_ = 0;
    bool activationFails_ = false;
    bool activationBringsToFront_ = true;
};

}  // namespace tovra
