/*
 * Opens a one-time window when the stored acknowledgement differs from this build's version, and
 * owns it until it is dropped. showIfNeeded() builds the window through the injected factory and
 * hands it a callback that leads back to close(), which shares dropWindow() with outside callers.
 */
#include "ui/onboarding/ReleaseNotesController.h"

#include <QPointer>

#include <buildvalues/BuildValues.h>

#include "controller/Settings.h"

namespace tovra {
namespace {

constexpr const char* kAcknowledgedKey = "lastReleaseAcknowledged";

}  // namespace

ReleaseNotesController::ReleaseNotesController(Settings& settings, WindowFactory makeWindow, QString version,
                                               QObject* parent)
    : QObject(parent), settings_(settings), makeWindow_(std::move(makeWindow)), version_(std::move(version)) {}

ReleaseNotesController::~ReleaseNotesController() = default;

bool ReleaseNotesController::isDue(const std::optional<QString>& acknowledged, const QString& version) {
    // With version "2.1.0", a missing value, "2.0.0" and even the newer "2.2.0" are all due; only
    // "2.1.0" is not.
    return !acknowledged || *acknowledged != version;
}

void ReleaseNotesController::showIfNeeded() {
    if (!isDue(settings_.lastReleaseAcknowledged(), version_)) return;
    // The callback can outlive this controller; the guarded pointer then turns it into a no-op.
    QPointer<ReleaseNotesController> self(this);
    std::unique_ptr<ReleaseNotesWindow> window = makeWindow_([self] {
        if (self) self->close();
    });
    // Acknowledged as it opens, however the window is later closed; stored before it shows, so
    // whoever sees the window finds it acknowledged.
    settings_.setValue(kAcknowledgedKey, version_);
    // A factory may return null; the release is stored as acknowledged all the same.
    if (window) window->present();
    window_ = std::move(window);
}

void ReleaseNotesController::close() { dropWindow(); }

void ReleaseNotesController::dropWindow() {
    if (!window_) return;
    window_->orderOut();
    window_.reset();
}

std::optional<QUrl> ReleaseNotesController::releaseNotesUrl() {
    if (build::makerSite.empty()) return std::nullopt;
    return QUrl(QString::fromUtf8(build::makerSite.data(), static_cast<qsizetype>(build::makerSite.size())) +
                QStringLiteral("/whats-new"));
}

}  // namespace tovra
