#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>

#include "ui/clip/DesktopIconIndex.h"

namespace tovra {
namespace {

void writeEntry(const QString& dir, const QString& id) {
    QFile file(dir + u'/' + id + QStringLiteral(".desktop"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral("[Desktop Entry]\nName=%1\nIcon=%1-icon\n").arg(id).toUtf8());
}

// Sets the folder's modification time.
void setFolderTime(const QString& dir, time_t seconds) {
    const timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(dir).constData(), times, 0), 0);
}

// A folder whose time lies ahead of the wall clock (the clock was set back after installing
// something) is read once more to settle, then no more: before, every lookup read every entry
// again until the clock caught up, a day later for a clock set back a day.
TEST(DesktopIconIndex, AFolderAheadOfTheClockSettlesAfterOneMoreRead) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString dir = home.path();
    // A day ahead of the wall clock.
    const time_t ahead = ::time(nullptr) + 24 * 3600;
    writeEntry(dir, QStringLiteral("first"));
    setFolderTime(dir, ahead);
    DesktopIconIndex index({dir}, std::chrono::milliseconds::zero());
    EXPECT_EQ(index.iconOfDesktopId(QStringLiteral("first")), QStringLiteral("first-icon"));

    // Entries added without the folder's time moving are seen only by a read.
    writeEntry(dir, QStringLiteral("second"));
    setFolderTime(dir, ahead);
    EXPECT_EQ(index.iconOfDesktopId(QStringLiteral("second")), QStringLiteral("second-icon"))
        << "the settling read";
    writeEntry(dir, QStringLiteral("third"));
    setFolderTime(dir, ahead);
    EXPECT_EQ(index.iconOfDesktopId(QStringLiteral("third")), std::nullopt)
        << "read again though nothing changed";

    // A real change is read, whatever the clock.
    setFolderTime(dir, ahead + 3600);
    EXPECT_EQ(index.iconOfDesktopId(QStringLiteral("third")), QStringLiteral("third-icon"));
}

}  // namespace
}  // namespace tovra
