#include "controller/Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QMetaObject>

#include <sys/stat.h>

#include <cmath>
#include <limits>
#include <utility>

namespace tovra {
namespace {

Timestamp addSaturating(Timestamp from, std::int64_t count, std::chrono::seconds unit) {
    using Duration = Timestamp::duration;
    const auto unitTicks = std::chrono::duration_cast<Duration>(unit).count();
    const auto room = (Timestamp::max() - from).count();
    if (count > room / unitTicks) return Timestamp::max();
    return from + Duration(count * unitTicks);
}

}  // namespace

QString Settings::defaultPath() {
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.isEmpty()) config = QDir::homePath() + "/.config";
    return config + "/Tovra/Tovra.conf";
}

Settings::Settings() : Settings(defaultPath()) {}

Settings::Settings(const QString& iniPath) : iniPath_(iniPath), path_(QFile::encodeName(iniPath).toStdString()) {
    open();
    seen_ = stamp();
    known_ = values();
}

void Settings::open() const {
    // Something other than a file in its place (a pipe would hold the read for good, before the
    // first window shows) reads as an empty store; writes to it are refused.
    if (const QFileInfo file(iniPath_); file.exists() && !file.isFile()) {
        settings_ = std::make_unique<QSettings>(QStringLiteral("/dev/null"), QSettings::IniFormat);
        readFailed_ = true;
        return;
    }
    settings_ = std::make_unique<QSettings>(iniPath_, QSettings::IniFormat);
    readFailed_ = settings_->status() == QSettings::AccessError;
}

std::map<QString, QVariant> Settings::values() const {
    std::map<QString, QVariant> out;
    for (const QString& key : settings_->allKeys()) out.emplace(key, settings_->value(key));
    return out;
}

Settings::FileStamp Settings::stamp() const {
    struct stat info {};
    if (::stat(path_.c_str(), &info) != 0) return {};
    return {true,
            static_cast<std::uint64_t>(info.st_dev),
            static_cast<std::uint64_t>(info.st_ino),
            static_cast<std::int64_t>(info.st_size),
            static_cast<std::int64_t>(info.st_mtim.tv_sec),
            static_cast<std::int64_t>(info.st_mtim.tv_nsec)};
}

void Settings::takeChangesOnDisk() const {
    const FileStamp now = stamp();
    if (now == seen_) return;
    // A file that became unreadable (a folder or a pipe in its place, its permission taken)
    // keeps what was read from it: reading would turn every setting to its default, refused
    // secrets and excluded applications included, or wait on a pipe for good.
    if (const QFileInfo file(iniPath_); now.exists && !(file.isFile() && file.isReadable())) {
        seen_ = now;
        readFailed_ = true;
        return;
    }
    open();
    seen_ = stamp();
    std::map<QString, QVariant> before = std::exchange(known_, values());
    QStringList changedKeys;
    for (const auto& [key, value] : known_) {
        const auto was = before.find(key);
        if (was == before.end() || was->second != value) changedKeys << key;
        if (was != before.end()) before.erase(was);
    }
    for (const auto& [key, value] : before) changedKeys << key;  // gone from the file
    if (changedKeys.isEmpty()) return;
    // Told once the read that noticed is over: views that show a key read it again, and a read
    // deep inside another view's work does not make views change under it.
    auto* self = const_cast<Settings*>(this);
    QMetaObject::invokeMethod(
        self, [self, changedKeys] {
            for (const QString& key : changedKeys) emit self->changed(key);
        },
        Qt::QueuedConnection);
}

Settings::~Settings() = default;

HoverLocation Settings::hoverAccessLocation() const {
    const std::optional<QString> raw = readString("hoverAccessLocation");
    return raw ? hoverLocationFromRawValue(*raw).value_or(HoverLocation::off) : HoverLocation::off;
}

LibraryViewMode Settings::libraryViewMode() const {
    const std::optional<QString> raw = readString("libraryViewMode");
    return raw ? libraryViewModeFromRawValue(*raw).value_or(LibraryViewMode::list) : LibraryViewMode::list;
}

std::optional<QString> Settings::shortcutBinding(const QString& name) const {
    const QString key = shortcutKey(name);
    takeChangesOnDisk();
    if (!settings_->contains(key)) return std::nullopt;
    // A binding of another type (a list, a number read back as text) is handed on as text;
    // whoever parses it decides whether it is usable.
    const QVariant value = settings_->value(key);
    if (value.typeId() == QMetaType::QStringList) return value.toStringList().join(QStringLiteral(", "));
    return value.toString();
}

bool Settings::setShortcutBinding(const QString& name, const QString& portableText) {
    return write(shortcutKey(name), portableText);
}

std::optional<Timestamp> Settings::expiry(ClipKind kind, Timestamp from) const {
    return expiryDate(kind, from, retentionDays(), screenshotRetentionHours());
}

std::optional<Timestamp> Settings::expiryDate(ClipKind kind, Timestamp from, std::int64_t retentionDays,
                                              std::int64_t screenshotRetentionHours) {
    if (kind == ClipKind::screenshot && screenshotRetentionHours >= 1) {
        return addSaturating(from, screenshotRetentionHours, std::chrono::hours(1));
    }
    if (retentionDays >= 1) return addSaturating(from, retentionDays, std::chrono::hours(24));
    return std::nullopt;
}

bool Settings::readBool(const QString& key) const {
    takeChangesOnDisk();
    const QVariant value = settings_->value(key);
    switch (value.typeId()) {
    case QMetaType::Bool: return value.toBool();
    case QMetaType::Int:
    case QMetaType::LongLong: return value.toLongLong() != 0;
    case QMetaType::QString: {
        const QString text = value.toString().trimmed().toLower();
        if (text == "true") return true;
        bool ok = false;
        const qlonglong n = text.toLongLong(&ok);
        return ok && n != 0;
    }
    default: return false;
    }
}

qint64 Settings::readInt(const QString& key) const {
    takeChangesOnDisk();
    const QVariant value = settings_->value(key);
    switch (value.typeId()) {
    case QMetaType::Bool: return value.toBool() ? 1 : 0;
    case QMetaType::Int:
    case QMetaType::LongLong: return value.toLongLong();
    case QMetaType::QString: break;
    default: return 0;  // lists, byte arrays, geometry: no number
    }
    const QString text = value.toString().trimmed();
    bool ok = false;
    const qlonglong n = text.toLongLong(&ok);
    if (ok) return n;
    // A fractional number written by hand counts by its whole part; anything a 64-bit count
    // cannot hold (1e30, nan, inf) is unusable.
    const double d = text.toDouble(&ok);
    constexpr double limit = 9.2e18;
    if (!ok || !std::isfinite(d) || d >= limit || d <= -limit) return 0;
    return static_cast<qint64>(d);
}

std::optional<QString> Settings::readString(const QString& key) const {
    takeChangesOnDisk();
    const QVariant value = settings_->value(key);
    if (value.typeId() == QMetaType::QString) return value.toString();
    return std::nullopt;
}

std::optional<QStringList> Settings::readStringList(const QString& key) const {
    takeChangesOnDisk();
    const QVariant value = settings_->value(key);
    if (value.typeId() == QMetaType::QStringList) return value.toStringList();
    if (value.typeId() == QMetaType::QString) return QStringList{value.toString()};
    if (value.typeId() == QMetaType::QVariantList) {
        QStringList out;
        for (const QVariant& v : value.toList()) {
            if (v.typeId() != QMetaType::QString) return std::nullopt;
            out << v.toString();
        }
        return out;
    }
    return std::nullopt;
}

bool Settings::write(const QString& key, const QVariant& value) {
    if (!mayWrite()) return refuseWrite(key);
    settings_->setValue(key, value);
    return syncAndNotify(key);
}

bool Settings::remove(const QString& key) {
    if (!mayWrite()) return refuseWrite(key);
    settings_->remove(key);
    return syncAndNotify(key);
}

bool Settings::mayWrite() const {
    takeChangesOnDisk();
    // The store keeps its first error for good, a read's too: the write answers for itself.
    if (settings_->status() != QSettings::NoError) open();
    const QFileInfo file(iniPath_);
    if (file.exists() && (!file.isFile() || !file.isWritable())) return false;
    if (!file.absoluteDir().exists()) return true;  // nobody holds a lock there
    QLockFile lock(iniPath_ + QStringLiteral(".lock"));
    return lock.tryLock(lockWaitMs);  // let go again at once
}

bool Settings::refuseWrite(const QString& key) {
    emit changed(key);
    emit writeFailed(key);
    return false;
}

QString Settings::shownFileName() const {
    QString file = QFileInfo(iniPath_).absoluteFilePath();
    const QString home = QDir::homePath();
    if (!home.isEmpty() && home != QStringLiteral("/") && file.startsWith(home + QLatin1Char('/')))
        file = QStringLiteral("~") + file.mid(home.size());
    return file;
}

QString Settings::writeFailureText() const {
    return QStringLiteral("Couldn\u2019t save settings \u2014 %1 can\u2019t be written").arg(shownFileName());
}

bool Settings::unreadable() const {
    takeChangesOnDisk();
    return readFailed_;
}

QString Settings::readFailureText() const {
    return QStringLiteral("Couldn\u2019t read settings \u2014 %1 can\u2019t be read").arg(shownFileName());
}

bool Settings::syncAndNotify(const QString& key) {
    settings_->sync();
    // A file that was not valid INI reports a format error although the keys it could read
    // and the new one were written; a save that failed (the file or its folder not writable)
    // reports an access error.
    const QSettings::Status status = settings_->status();
    const QFileInfo file(settings_->fileName());
    const bool written = status == QSettings::NoError ||
                         (status == QSettings::FormatError && file.isFile() && file.isWritable());
    // The store keeps its first error for good: a fresh one on the same file (it shares the
    // parsed file, changes not yet saved included) answers the next write for itself.
    if (status != QSettings::NoError) open();
    seen_ = stamp();
    known_ = values();
    emit changed(key);
    if (!written) emit writeFailed(key);
    return written;
}

}  // namespace tovra
