#pragma once
#include <QHash>
#include <QString>
#include <QStringList>

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

namespace tovra {

// The Icon= of every application entry (".desktop" files) in a list of folders, read once and
// read again only after one of the folders (or a folder below them) changed. A clip whose
// application has no icon asks again each time it is drawn; without this every such ask read
// every entry on the machine.
//
// Thread-safe: lookups from several threads wait for one another.
class DesktopIconIndex {
public:
    // `applicationDirs` in the order they are searched.
    explicit DesktopIconIndex(QStringList applicationDirs, std::chrono::milliseconds settle = settleTime);

    // The Icon= of "<id>.desktop" directly in the first folder whose entry names one.
    std::optional<QString> iconOfDesktopId(const QString& id);
    // The Icon= of the first entry (folders in order, their subfolders included) whose Name=
    // is `name`, else that of "<name>.desktop" as iconOfDesktopId finds it.
    std::optional<QString> iconOfName(const QString& name);

    // A folder changed this recently before a read (by the wall clock) may change again within
    // its clock's tick without its time moving: the first lookup this long after that read
    // reads the folders once more. A read that finds them as the one before settles them,
    // also when the wall clock is behind the folders' times.
    static constexpr std::chrono::seconds settleTime{2};

private:
    struct Folder {
        QString path;
        bool exists = false;
        std::int64_t changedNs = 0;
        bool operator==(const Folder&) const = default;
    };
    static Folder stamp(const QString& path);
    // Reads the entries again unless every folder is as it was when they were last read.
    void refresh();
    void read();

    const QStringList applicationDirs_;
    const std::chrono::milliseconds settle_;
    std::mutex mutex_;
    bool read_ = false;
    bool unsettled_ = false;
    std::chrono::steady_clock::time_point readAt_;
    std::vector<Folder> folders_;
    QHash<QString, QString> byId_;
    QHash<QString, QString> byName_;
};

}  // namespace tovra
