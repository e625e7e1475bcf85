#pragma once
#include <QWidget>

#include "ui/settings/SettingsServices.h"

class QTabWidget;

namespace tovra {

class GeneralSettings;
class PrivacySettings;
class SecuritySettings;
class ShortcutsSettings;
class SnippetsSettings;

// The settings window's content: the five tabs in a fixed 560 × 540 frame. It opens on
// "General" and then keeps the tab the user picked for as long as it exists.
class SettingsView : public QWidget {
    Q_OBJECT
public:
    static constexpr int width = 560;
    static constexpr int height = 540;

    enum class Tab { general, shortcuts, privacy, snippets, security };

    SettingsView(SettingsServices services, SettingsActions actions, QWidget* parent = nullptr);
    ~SettingsView() override;

    QTabWidget* tabs() const { return tabs_; }
    Tab currentTab() const;
    void setCurrentTab(Tab tab);

    GeneralSettings* general() const { return general_; }
    ShortcutsSettings* shortcuts() const { return shortcuts_; }
    PrivacySettings* privacy() const { return privacy_; }
    SnippetsSettings* snippets() const { return snippets_; }
    SecuritySettings* security() const { return security_; }

private:
    SettingsServices services_;
    QTabWidget* tabs_;
    GeneralSettings* general_;
    ShortcutsSettings* shortcuts_;
    PrivacySettings* privacy_;
    SnippetsSettings* snippets_;
    SecuritySettings* security_;
};

// The settings window: a normal top-level window holding one SettingsView. Closing it only
// hides it, so the next showing keeps the picked tab and every tab's state.
class SettingsWindow : public QWidget {
    Q_OBJECT
public:
    SettingsWindow(SettingsServices services, SettingsActions actions, QWidget* parent = nullptr);

    SettingsView* view() const { return view_; }
    // Shows the window (or brings it to the front, un-minimised) and activates it; each time
    // it appears it is fitted into its screen's free area.
    void present();

private:
    SettingsView* view_;
    bool shownBefore_ = false;
};

}  // namespace tovra
