#pragma once
#include <QObject>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace tovra {

// Announces writes made through Settings in this process (the key written), so views that
// follow a setting (link previews, website icons) update at once. Main thread only.
class SettingsChanges final : public QObject {
    Q_OBJECT
signals:
    void changed(const QString& key);
};

// Typed access to the user's settings. Every accessor reads the store at the moment it is
// called (nothing is cached) and nothing registers defaults: an unset key reads as false, 0,
// no string or an empty list. Main thread only.
//
// The INI format loses value types across restarts (a bool reads back as "true", a
// one-element list as a plain string), so the readers accept both forms.
class Settings {
public:
    // The store at $XDG_CONFIG_HOME/Tovra/Tovra.conf.
    Settings();
    // A store in the given INI file (tests, demo mode).
    explicit Settings(const QString& iniPath);

    bool refuseToStoreSecrets() const { return readBool("refuseToStoreSecrets"); }
    qint64 retentionDays() const { return readInt("retentionDays"); }
    qint64 screenshotRetentionHours() const { return readInt("screenshotRetentionHours"); }
    bool clearHistoryOnQuit() const { return readBool("clearHistoryOnQuit"); }
    bool richLinkPreviewsEnabled() const { return readBool("richLinkPreviewsEnabled"); }
    bool websiteIconsEnabled() const { return readBool("websiteIconsEnabled"); }
    bool didOnboard() const { return readBool("didOnboard"); }
    std::optional<QString> hoverAccessLocation() const { return readString("hoverAccessLocation"); }
    std::optional<QString> lastReleaseAcknowledged() const { return readString("lastReleaseAcknowledged"); }
    std::optional<QString> libraryViewMode() const { return readString("libraryViewMode"); }

    bool requireUnlockAuth() const { return readBool("requireUnlockAuth"); }
    void setRequireUnlockAuth(bool value) { write("requireUnlockAuth", value); }

    bool promptedAccessibility() const { return readBool("promptedAccessibility"); }
    void setPromptedAccessibility(bool value) { write("promptedAccessibility", value); }

    // Absent when unset or when the value is not a list of strings.
    std::optional<QStringList> excludedBundleIDs() const { return readStringList("excludedBundleIDs"); }
    void setExcludedBundleIDs(const QStringList& ids) { write("excludedBundleIDs", ids); }

    void setValue(const QString& key, const QVariant& value) { write(key, value); }
    void remove(const QString& key);
    QSettings& store() { return *settings_; }
    // Emits the key of every write and removal made through this object.
    SettingsChanges& changes() { return *changes_; }

private:
    bool readBool(const QString& key) const;
    qint64 readInt(const QString& key) const;
    std::optional<QString> readString(const QString& key) const;
    std::optional<QStringList> readStringList(const QString& key) const;
    void write(const QString& key, const QVariant& value);

    std::unique_ptr<QSettings> settings_;
    std::unique_ptr<SettingsChanges> changes_ = std::make_unique<SettingsChanges>();
};

}  // namespace tovra
