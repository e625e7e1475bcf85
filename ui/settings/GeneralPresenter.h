#pragma once
#include <QString>
#include <QUrl>

#include <array>
#include <optional>

#include "controller/SettingsValues.h"

namespace tovra {

// The General tab's texts, choices and addresses.
namespace GeneralPresenter {

inline constexpr const char* loginToggle = "Open Tovra at login";
// A no-break space keeps "the T" on one line (the letter alone at a line's end reads as a
// stray character).
inline constexpr const char* loginCaption =
    "A clipboard manager only helps while it's running. Tovra is invisible until you need it \u2014 just the\u00a0T "
    "in your system tray.";
inline constexpr const char* loginFailurePrefix = "Couldn't update the login item: ";

struct HoverChoice {
    HoverLocation location;
    const char* label;
};
// "Dock edge" is the edge a desktop panel sits on here.
inline constexpr std::array<HoverChoice, 4> hoverChoices{{{HoverLocation::off, "Off"},
                                                          {HoverLocation::top, "Top edge"},
                                                          {HoverLocation::dock, "Panel edge"},
                                                          {HoverLocation::both, "Both edges"}}};
inline constexpr const char* hoverPicker = "Hover to open";
inline constexpr const char* previewTitle = "Preview gallery";
inline constexpr const char* hoverCaption =
    "Rest the pointer at the center of the selected screen edge for a moment. Panel edge follows your desktop "
    "panel\u2019s bottom, left, or right position. Shortcuts always work.";
int hoverIndex(HoverLocation location);
// Whether "Preview gallery" shows, and the near-edge argument it passes.
bool showsPreview(HoverLocation location);
bool previewNearDock(HoverLocation location);

inline constexpr const char* feedbackTitle = "Send feedback\u2026";
struct Link {
    const char* label;
    const char* path;
};
inline constexpr std::array<Link, 3> links{{
    {"What\u2019s new in this release \u2197", "/whats-new"},
    {"Launch rewards: share and get up to 100% back \u2197", "/rewards"},
    {"7-day money-back guarantee \u2197", "/refunds"},
}};
// The maker's page at `path`; absent when the build has no maker address.
std::optional<QUrl> makerPage(const QString& makerSite, const char* path);
inline constexpr const char* releasePagePath = "/releases";

inline constexpr const char* updatesTitle = "Updates";
inline constexpr const char* updatesButton = "Check for Updates\u2026";
// Linux has no self-updater: with a maker address the button opens the release page,
// without one the row says packages update through the system.
QString updatesDescription(const QString& makerSite);
inline constexpr const char* updatesBySystem = "Tovra updates with your system\u2019s packages.";
inline constexpr const char* guideTitle = "Setup guide";
inline constexpr const char* guideDescription = "Replay the welcome tour and permissions.";
inline constexpr const char* guideButton = "Open Guide";

}  // namespace GeneralPresenter
}  // namespace tovra
