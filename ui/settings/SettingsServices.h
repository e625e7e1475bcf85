#pragma once
#include <QString>
#include <QUrl>

#include <functional>

class QWidget;

namespace tovra {

class AccessibilityPreferences;
class ClipboardController;
class GlobalShortcutLayer;
class LoginItem;
class Settings;
class WindowSystem;

// The shell's actions the settings window runs; they report nothing back.
struct SettingsActions {
    // User-asked update check. Unset: the General tab opens the release page of the maker's
    // site, or says that packages update through the system.
    std::function<void()> onCheckUpdates;
    // Opens the first-run window again.
    std::function<void()> onReplaySetup;
    // Opens the notch gallery, at the panel edge when true, else at the top.
    std::function<void(bool nearDock)> onPreviewGallery;
};

// What the settings window works with; everything is owned by the shell and outlives it.
struct SettingsServices {
    ClipboardController& controller;
    Settings& settings;
    GlobalShortcutLayer& shortcuts;
    LoginItem& loginItem;
    // Opens a web page in the user's browser (tests capture the address). Unset: the
    // desktop's default browser.
    std::function<void(const QUrl&)> openUrl;
    // The maker's https origin; empty hides its links.
    QString makerSite;
    // Builds the feedback sheet as a window-modal sheet over `parent`, not yet shown; the sheet
    // deletes itself when it is closed. Unset (no feedback service in this build): the General
    // tab offers no "Send feedback…".
    std::function<QWidget*(QWidget* parent)> feedbackSheet;
    // What the frosted window backdrop follows (Reduce Transparency, a compositor). Unset: the
    // opaque window colour.
    AccessibilityPreferences* preferences = nullptr;
    WindowSystem* windowSystem = nullptr;

    // The build's maker address.
    static QString buildMakerSite();
};

}  // namespace tovra
