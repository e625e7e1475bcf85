/*
 * Stands in for the shell's real surfaces in tests: each owner writes the calls it gets to one
 * shared log and keeps a bare QWidget as its sign of being shown. RecordingSurfaces owns the log
 * and hands out factories; when the shell runs one, the shell owns the new owner and the test
 * keeps a raw pointer to it. Tests then compare the log, look at the widgets, or fire the
 * callbacks the shell installed. The RecordingSurfaces object must stay in place and outlive the
 * owners, which refer to its log.
 */
#pragma once
// Surface owners that record what the shell asked of them. A shown panel or window is a
// plain widget that is never put on screen.
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

#include "app/SurfaceRegistry.h"

namespace tovra::test {

// Every owner appends "<name>.<call>" here, so tests see the order across owners.
using CallLog = std::vector<std::string>;

// Logs each call, even one that changes nothing: two shows in a row give two entries but one panel
// and one onWillShow.
class RecordingPanelOwner final : public PanelOwner {
public:
    RecordingPanelOwner(std::string name, CallLog& log) : name_(std::move(name)), log_(log) {}
    void show() override {
        log_.push_back(name_ + ".show");
        if (panel_) return;
        // Runs before the panel is made, so a callback that asks this owner for its panel still
        // gets nullptr.
        if (onWillShow) onWillShow();
        panel_ = std::make_unique<QWidget>();
    }
    // Logged even with no panel up, so a test can see that a hide was asked for.
    void hide() override {
        log_.push_back(name_ + ".hide");
        panel_.reset();
    }
    QWidget* panel() const override { return panel_.get(); }

private:
    std::string name_;
    // A reference to the common log, not a copy; entries of different owners would otherwise lose
    // their order.
    CallLog& log_;
    std::unique_ptr<QWidget> panel_;
};

class RecordingGalleryOwner final : public GalleryOwner {
public:
    explicit RecordingGalleryOwner(CallLog& log) : log_(log) {}
    void show(QScreen* screen, bool nearDock) override {
        // The entry carries the arguments: a null screen away from the dock gives
        // "gallery.show(none,top)", a given screen near it "gallery.show(screen,dock)".
        log_.push_back(std::string("gallery.show") + (screen ? "(screen" : "(none") + (nearDock ? ",dock)" : ",top)"));
        if (panel_) return;
        if (onWillShow) onWillShow();
        panel_ = std::make_unique<QWidget>();
    }
    void hide() override {
        log_.push_back("gallery.hide");
        panel_.reset();
    }
    QWidget* panel() const override { return panel_.get(); }

private:
    CallLog& log_;
    std::unique_ptr<QWidget> panel_;
};

class RecordingPopoverOwner final : public PopoverOwner {
public:
    explicit RecordingPopoverOwner(CallLog& log) : log_(log) {}
    void show(const QRect&) override {
        log_.push_back("popover.show");
        if (panel_) return;
        if (onWillShow) onWillShow();
        panel_ = std::make_unique<QWidget>();
    }
    // Leaves no entry of its own. It appears in the log as popover.hide when a panel is up and as
    // popover.show otherwise.
    void toggle(const QRect& iconGeometry) override { panel_ ? hide() : show(iconGeometry); }
    void hide() override {
        log_.push_back("popover.hide");
        panel_.reset();
    }
    QWidget* panel() const override { return panel_.get(); }

private:
    CallLog& log_;
    std::unique_ptr<QWidget> panel_;
};

// Has no way to hide: the widget made by the first show stays until the owner goes, and later
// shows only add to the log.
class RecordingWindowOwner final : public WindowOwner {
public:
    RecordingWindowOwner(std::string name, CallLog& log) : name_(std::move(name)), log_(log) {}
    void show() override {
        log_.push_back(name_ + ".show");
        if (!window_) window_ = std::make_unique<QWidget>();
    }
    QWidget* window() const override { return window_.get(); }

private:
    std::string name_;
    CallLog& log_;
    std::unique_ptr<QWidget> window_;
};

class RecordingOnboardingOwner final : public OnboardingOwner {
public:
    explicit RecordingOnboardingOwner(CallLog& log) : log_(log) {}
    void show() override {
        log_.push_back("onboarding.show");
        if (!window_) window_ = std::make_unique<QWidget>();
    }
    QWidget* window() const override { return window_.get(); }
    void dropWindow() override {
        // Logged only when there was a window to drop, unlike the hides of the panels, so an idle
        // call leaves no trace.
        if (window_) log_.push_back("onboarding.drop");
        window_.reset();
    }
    // The user finishes the flow.
    void finish() {
        // The window goes first, so onFinish already finds window() null. Nothing is logged, as
        // this is the user's act and not a call from the shell.
        window_.reset();
        if (onFinish) onFinish();
    }

private:
    CallLog& log_;
    std::unique_ptr<QWidget> window_;
};

class RecordingReleaseNotesOwner final : public ReleaseNotesOwner {
public:
    explicit RecordingReleaseNotesOwner(CallLog& log) : log_(log) {}
    void showIfNeeded() override {
        log_.push_back("releaseNotes.showIfNeeded");
        // Does not look at any version: each call puts a fresh widget in place of the last one.
        window_ = std::make_unique<QWidget>();
    }
    QWidget* window() const override { return window_.get(); }
    void dropWindow() override {
        if (window_) log_.push_back("releaseNotes.drop");
        window_.reset();
    }

private:
    CallLog& log_;
    std::unique_ptr<QWidget> window_;
};

// Factories that hand out recording owners and keep a pointer to each for the test.
struct RecordingSurfaces {
    CallLog log;
    // This and the pointers below are null until the matching factory has run, and are valid only
    // while the shell keeps that owner alive.
    RecordingPopoverOwner* popover = nullptr;
    RecordingPanelOwner* quickPaste = nullptr;
    RecordingGalleryOwner* gallery = nullptr;
    RecordingOnboardingOwner* onboarding = nullptr;
    RecordingReleaseNotesOwner* releaseNotes = nullptr;
    RecordingWindowOwner* library = nullptr;
    RecordingPanelOwner* shelf = nullptr;
    RecordingWindowOwner* settings = nullptr;
    // The actions the delegate gave the settings window.
    SettingsActions settingsActions;

    SurfaceFactories factories() {
        // Log names and slots do not always follow the factory's name: quickPaste logs as
        // "launcher", notchShelf fills gallery and logs as "gallery", and floatingShelf logs as
        // "shelf".
        return SurfaceFactories{
            .popover = [this] { return keep(popover, std::make_unique<RecordingPopoverOwner>(log)); },
            .quickPaste = [this] { return keep(quickPaste, std::make_unique<RecordingPanelOwner>("launcher", log)); },
            .notchShelf = [this] { return keep(gallery, std::make_unique<RecordingGalleryOwner>(log)); },
            .onboarding = [this] { return keep(onboarding, std::make_unique<RecordingOnboardingOwner>(log)); },
            .releaseNotes = [this] { return keep(releaseNotes, std::make_unique<RecordingReleaseNotesOwner>(log)); },
            .library = [this] { return keep(library, std::make_unique<RecordingWindowOwner>("library", log)); },
            .floatingShelf = [this] { return keep(shelf, std::make_unique<RecordingPanelOwner>("shelf", log)); },
            .settings =
                [this](SettingsActions actions) {
                    // Kept so that a test can call the actions as the settings window would.
                    settingsActions = std::move(actions);
                    return keep(settings, std::make_unique<RecordingWindowOwner>("settings", log));
                },
        };
    }

private:
    template <typename T>
    static std::unique_ptr<T> keep(T*& slot, std::unique_ptr<T> owner) {
        // Notes the address before ownership moves to the caller. A factory run twice leaves the
        // slot on the newer owner.
        slot = owner.get();
        return owner;
    }
};

}  // namespace tovra::test
