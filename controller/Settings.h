#pragma once
#include <QObject>
#include <QSettings>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "controller/SettingsValues.h"
#include "core/ClipKind.h"
#include "core/Types.h"

namespace tovra {

// Typed access to the user's settings. Every accessor reads the store at the moment it is
// called (nothing is cached) and nothing registers defaults: an unset key reads as false, 0,
// no string or an empty list, and so does a value of the wrong type. Reading never creates
// the file. Main thread only.
//
// The INI format loses value types across restarts (a bool reads back as "true", a
// one-element list as a plain string), so the readers accept both forms.
//
// `changed` is emitted after every write or removal made through this object, whether or
// not the file could be written (the value written is what later reads in this process see).
// Writers answer false when the file could not be written, and `writeFailed` says so too:
// the user is told, or the setting would silently be gone at the next start. A file changed
// by another program (a hand edit) is read again at the next read.
class Settings : public QObject {
    Q_OBJECT
public:
    // The store at $XDG_CONFIG_HOME/Tovra/Tovra.conf.
    Settings();
    // A store in the given INI file (tests, demo mode).
    explicit Settings(const QString& iniPath);
    // $XDG_CONFIG_HOME/Tovra/Tovra.conf, else ~/.config/Tovra/Tovra.conf.
    static QString defaultPath();
    ~Settings() override;

    // "hoverAccessLocation": anything but an exact raw value reads as off.
    HoverLocation hoverAccessLocation() const;
    bool setHoverAccessLocation(HoverLocation location) { return write("hoverAccessLocation", rawValue(location)); }

    bool refuseToStoreSecrets() const { return readBool("refuseToStoreSecrets"); }
    bool setRefuseToStoreSecrets(bool value) { return write("refuseToStoreSecrets", value); }

    qint64 retentionDays() const { return readInt("retentionDays"); }
    bool setRetentionDays(qint64 days) { return write("retentionDays", days); }

    qint64 screenshotRetentionHours() const { return readInt("screenshotRetentionHours"); }
    bool setScreenshotRetentionHours(qint64 hours) { return write("screenshotRetentionHours", hours); }

    bool clearHistoryOnQuit() const { return readBool("clearHistoryOnQuit"); }
    bool setClearHistoryOnQuit(bool value) { return write("clearHistoryOnQuit", value); }

    bool richLinkPreviewsEnabled() const { return readBool("richLinkPreviewsEnabled"); }
    bool setRichLinkPreviewsEnabled(bool value) { return write("richLinkPreviewsEnabled", value); }

    bool websiteIconsEnabled() const { return readBool("websiteIconsEnabled"); }
    bool setWebsiteIconsEnabled(bool value) { return write("websiteIconsEnabled", value); }

    bool requireUnlockAuth() const { return readBool("requireUnlockAuth"); }
    bool setRequireUnlockAuth(bool value) { return write("requireUnlockAuth", value); }

    // Absent when unset or when the value is not a list of strings (a single string is a
    // one-element list).
    std::optional<QStringList> excludedBundleIDs() const { return readStringList("excludedBundleIDs"); }
    bool setExcludedBundleIDs(const QStringList& ids) { return write("excludedBundleIDs", ids); }

    bool promptedAccessibility() const { return readBool("promptedAccessibility"); }
    bool setPromptedAccessibility(bool value) { return write("promptedAccessibility", value); }

    bool didOnboard() const { return readBool("didOnboard"); }
    bool setDidOnboard(bool value) { return write("didOnboard", value); }

    // Absent when unset: the what's-new window is due.
    std::optional<QString> lastReleaseAcknowledged() const { return readString("lastReleaseAcknowledged"); }
    bool setLastReleaseAcknowledged(const QString& version) { return write("lastReleaseAcknowledged", version); }

    // "libraryViewMode": anything but "grid" reads as list.
    LibraryViewMode libraryViewMode() const;
    bool setLibraryViewMode(LibraryViewMode mode) { return write("libraryViewMode", rawValue(mode)); }

    // A global shortcut's binding under "shortcuts/<name>", as QKeySequence portable text:
    // absent when never recorded (the default applies), "" when the user cleared it.
    std::optional<QString> shortcutBinding(const QString& name) const;
    bool setShortcutBinding(const QString& name, const QString& portableText);
    // Forgets a recording, so the default applies again.
    bool resetShortcutBinding(const QString& name) { return remove(shortcutKey(name)); }
    static QString shortcutKey(const QString& name) { return QStringLiteral("shortcuts/") + name; }

    // When a clip of `kind` captured at `from` expires under the current retention settings;
    // absent when it never does. Both keys are read for every clip.
    std::optional<Timestamp> expiry(ClipKind kind, Timestamp from) const;
    // The rule itself: a screenshot follows its own hours when they are 1 or more, everything
    // else (and a screenshot without hours) the days when they are 1 or more. Saturates
    // instead of overflowing.
    static std::optional<Timestamp> expiryDate(ClipKind kind, Timestamp from, std::int64_t retentionDays,
                                               std::int64_t screenshotRetentionHours);

    // What the user is told when a change could not be saved: the file, the home folder as "~".
    QString writeFailureText() const;
    // Whether the file is there but could not be read (a folder in its place, no read
    // permission): every setting then reads as unset, and the user has to be told.
    bool unreadable() const;
    QString readFailureText() const;

    bool setValue(const QString& key, const QVariant& value) { return write(key, value); }
    bool remove(const QString& key);
    QSettings& store() { return *settings_; }

signals:
    // A key changed through this object (`key` as written, e.g. "shortcuts/quickPaste").
    void changed(const QString& key);
    // That change could not be saved to the file.
    void writeFailed(const QString& key);

private:
    bool readBool(const QString& key) const;
    qint64 readInt(const QString& key) const;
    std::optional<QString> readString(const QString& key) const;
    std::optional<QStringList> readStringList(const QString& key) const;
    bool write(const QString& key, const QVariant& value);
    bool syncAndNotify(const QString& key);
    // Whether a write can be tried at all: the file is absent or a writable file, and no other
    // process holds its lock. Qt's save waits for that lock without end, on the main thread.
    bool mayWrite() const;
    // A write that could not be tried: nothing changes, and whoever shows the key reads it again.
    bool refuseWrite(const QString& key);
    // Reads the file again when another program changed it since this object last saw it, and
    // announces each key whose value that changed.
    void takeChangesOnDisk() const;
    // A fresh store on the file: it reads the file again and starts with no error of its own.
    void open() const;
    // Every key the store holds now, with its value.
    std::map<QString, QVariant> values() const;

    // What identifies the file's content on disk, as far as a stat tells.
    struct FileStamp {
        bool exists = false;
        std::uint64_t device = 0, inode = 0;
        std::int64_t size = 0, modifiedSeconds = 0, modifiedNanoseconds = 0;
        friend bool operator==(const FileStamp&, const FileStamp&) = default;
    };
    FileStamp stamp() const;
    // The file's name as the user is shown it, the home folder as "~".
    QString shownFileName() const;

    // How long a write waits for another process's lock on the file.
    static constexpr int lockWaitMs = 200;

    QString iniPath_;
    mutable std::unique_ptr<QSettings> settings_;
    std::string path_;
    mutable FileStamp seen_;
    mutable bool readFailed_ = false;  // the file was there but could not be read
    mutable std::map<QString, QVariant> known_;  // the values last read or written, to tell changes by
};

}  // namespace tovra
