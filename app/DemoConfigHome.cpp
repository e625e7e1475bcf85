/*
 * Makes a new, uniquely named folder for each call and seeds it with the settings file, whose
 * copying is optional.
 */
#include "app/DemoConfigHome.h"

#include <QFile>
#include <QUuid>

#include "core/PosixFile.h"

namespace tovra {

namespace fs = std::filesystem;

fs::path makeDemoConfigHome(const fs::path& temporary, const QString& realSettings) {
    const fs::path home =
        temporary / ("TovraDemoConfig-" + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toStdString());
    posix::createDirectories(home / "Tovra", posix::privateFolderMode);
    const fs::path real = QFile::encodeName(realSettings).toStdString();
    const fs::path copy = home / "Tovra" / "Tovra.conf";
    // Both calls report through the error code instead of throwing, so a missing or unreadable
    // settings file still lets the folder be returned.
    std::error_code error;
    // Only a file: a pipe in its place would hold the start.
    if (fs::is_regular_file(real, error) && fs::copy_file(real, copy, error))
        posix::restrictMode(copy, posix::privateFileMode);
    return home;
}

}  // namespace tovra
