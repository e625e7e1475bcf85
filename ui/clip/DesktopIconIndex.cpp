#include "ui/clip/DesktopIconIndex.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

#include "ui/clip/DesktopAppIconSource.h"

namespace tovra {

DesktopIconIndex::DesktopIconIndex(QStringList applicationDirs) : applicationDirs_(std::move(applicationDirs)) {}

DesktopIconIndex::Folder DesktopIconIndex::stamp(const QString& path) {
    Folder folder{path};
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode)) {
        folder.exists = true;
        folder.changedNs = std::int64_t(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
    }
    return folder;
}

void DesktopIconIndex::refresh() {
    if (read_) {
        const auto settled = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                 (readAt_ - settleTime).time_since_epoch())
                                 .count();
        bool unchanged = true;
        for (const Folder& folder : folders_) {
            if (stamp(folder.path) != folder || folder.changedNs > settled) {
                unchanged = false;
                break;
            }
        }
        if (unchanged) return;
    }
    read();
}

void DesktopIconIndex::read() {
    readAt_ = std::chrono::system_clock::now();
    folders_.clear();
    byId_.clear();
    byName_.clear();
    for (const QString& dir : applicationDirs_) {
        const QString top = QDir::cleanPath(dir);
        folders_.push_back(stamp(dir));
        if (!folders_.back().exists) continue;
        QDirIterator subfolders(dir, QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (subfolders.hasNext()) folders_.push_back(stamp(subfolders.next()));
        QDirIterator files(dir, {QStringLiteral("*.desktop")}, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            const auto entry = DesktopAppIconSource::readEntry(path);
            if (!entry || entry->icon.isEmpty()) continue;
            if (!entry->name.isEmpty() && !byName_.contains(entry->name)) byName_.insert(entry->name, entry->icon);
            const QFileInfo info = files.fileInfo();
            if (QDir::cleanPath(info.path()) != top) continue;
            const QString id = info.fileName().chopped(int(sizeof(".desktop")) - 1);
            if (!byId_.contains(id)) byId_.insert(id, entry->icon);
        }
    }
    read_ = true;
}

std::optional<QString> DesktopIconIndex::iconOfDesktopId(const QString& id) {
    std::lock_guard lock(mutex_);
    refresh();
    const auto found = byId_.constFind(id);
    if (found == byId_.constEnd()) return std::nullopt;
    return *found;
}

std::optional<QString> DesktopIconIndex::iconOfName(const QString& name) {
    {
        std::lock_guard lock(mutex_);
        refresh();
        const auto found = byName_.constFind(name);
        if (found != byName_.constEnd()) return *found;
    }
    return iconOfDesktopId(name);
}

}  // namespace tovra
