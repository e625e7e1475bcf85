/*
 * Maps desktop file ids and Name= values to Icon= values, and rebuilds both maps when the folders'
 * stamps change. A lookup takes mutex_ and calls refresh(), which stamps the known folders again
 * and calls read() if one differs. Neither refresh() nor read() locks, so both need the caller to
 * hold the mutex.
 */
#include "ui/clip/DesktopIconIndex.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

#include <sys/stat.h>

#include "ui/clip/DesktopAppIconSource.h"

namespace tovra {

DesktopIconIndex::DesktopIconIndex(QStringList applicationDirs, std::chrono::milliseconds settle)
    : applicationDirs_(std::move(applicationDirs)), settle_(settle) {}

DesktopIconIndex::Folder DesktopIconIndex::stamp(const QString& path) {
    // A missing folder keeps exists = false and time 0, so its later creation counts as a change.
    Folder folder{path};
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode)) {
        folder.exists = true;
        // Joins seconds and nanoseconds into one number: 5 s and 20 ns become 5,000,000,020.
        folder.changedNs = std::int64_t(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
    }
    return folder;
}

void DesktopIconIndex::refresh() {
    if (read_) {
        // Covers subfolders too. A folder's time moves when entries are added, removed or renamed,
        // not when a file is rewritten in place.
        const bool unchanged = std::all_of(folders_.begin(), folders_.end(),
                                           [](const Folder& folder) { return stamp(folder.path) == folder; });
        // With a settle time of 2 s, an unsettled index is kept at 1.5 s after the read and read
        // again at 2 s.
        if (unchanged && (!unsettled_ || std::chrono::steady_clock::now() - readAt_ < settle_)) return;
    }
    read();
}

void DesktopIconIndex::read() {
    const std::vector<Folder> before = std::move(folders_);
    // Folder times come from the wall clock, so this limit does too; readAt_ is steady, so a clock
    // change cannot stretch the wait.
    const auto settling = std::chrono::duration_cast<std::chrono::nanoseconds>(
                              (std::chrono::system_clock::now() - settle_).time_since_epoch())
                              .count();
    readAt_ = std::chrono::steady_clock::now();
    folders_.clear();
    byId_.clear();
    byName_.clear();
    for (const QString& dir : applicationDirs_) {
        const QString top = QDir::cleanPath(dir);
        // Stamped before its files are read, so a change during the scan leaves an older stamp and
        // the next lookup notices. Missing folders are recorded as well.
        folders_.push_back(stamp(dir));
        if (!folders_.back().exists) continue;
        QDirIterator subfolders(dir, QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (subfolders.hasNext()) folders_.push_back(stamp(subfolders.next()));
        QDirIterator files(dir, {QStringLiteral("*.desktop")}, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            const auto entry = DesktopAppIconSource::readEntry(path);
            if (!entry || entry->icon.isEmpty()) continue;
            // The first entry with a name is kept, so earlier folders take precedence.
            if (!entry->name.isEmpty() && !byName_.contains(entry->name))
                byName_.insert(entry->name, entry->icon);
            const QFileInfo info = files.fileInfo();
            // Files in subfolders can be found by name but get no id.
            if (QDir::cleanPath(info.path()) != top) continue;
            // sizeof counts the terminating zero, so 9 - 1 = 8 characters go: "editor.desktop"
            // becomes "editor".
            const QString id = info.fileName().chopped(int(sizeof(".desktop")) - 1);
            if (!byId_.contains(id)) byId_.insert(id, entry->icon);
        }
    }
    read_ = true;
    // A folder changed 1 s before the read is newer than the 2 s limit, so the index is unsettled.
    // If the next read finds equal stamps, the first test is false and it settles.
    unsettled_ =
        folders_ != before && std::any_of(folders_.begin(), folders_.end(),
                                          [&](const Folder& folder) { return folder.changedNs > settling; });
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
        // The inner scope releases the lock before iconOfDesktopId takes it again; std::mutex is
        // not recursive, so holding it would deadlock.
        std::lock_guard lock(mutex_);
        refresh();
        const auto found = byName_.constFind(name);
        if (found != byName_.constEnd()) return *found;
    }
    return iconOfDesktopId(name);
}

}  // namespace tovra
