/*
 * Finds an application's icon by id or name and renders it at the wanted pixel size. lookup gets
 * the Icon= value from entries_ and passes it to theme_. The index in turn calls the static
 * readEntry for the desktop files it finds, so parsing happens when the index is rebuilt, not on
 * each lookup.
 */
#include "ui/clip/DesktopAppIconSource.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tovra {
namespace {

// Reads a file only when it is a regular file within the cap; FIFOs and devices never block
// the reader (the open does not wait, and fstat rejects them).
std::optional<QByteArray> readSmallRegularFile(const QString& path, qint64 cap) {
    const QByteArray native = QFile::encodeName(path);
    // O_CLOEXEC keeps the descriptor out of programs started meanwhile, and O_NOCTTY keeps a
    // terminal device from becoming the controlling one.
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    std::optional<QByteArray> out;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= cap) {
        // One byte more than the cap, so a file that grew after fstat shows itself: with a cap of
        // 65,536 a total of 65,537 is refused.
        QByteArray bytes(static_cast<qsizetype>(cap) + 1, Qt::Uninitialized);
        qsizetype total = 0;
        while (total < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + total, static_cast<size_t>(bytes.size() - total));
            // A read interrupted by a signal is tried again rather than taken for the end.
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            total += n;
        }
        if (total <= cap) {
            bytes.truncate(total);
            out = bytes;
        }
    }
    ::close(fd);
    return out;
}

// The ".." test looks at the whole string, so a name like "a..b" is refused too.
bool isSafeFileName(const QString& name) {
    return !name.isEmpty() && !name.contains('/') && !name.contains(QStringLiteral("..")) && !name.contains(QChar(0));
}

// Keeps the theme's folder order, which decides which entry wins in the index.
QStringList applicationDirsOf(const IconTheme& theme) {
    QStringList dirs;
    for (const QString& base : theme.dataDirs()) dirs << base + QStringLiteral("/applications");
    return dirs;
}

}  // namespace

// theme_ is declared before entries_ and so is filled first; the folders must be read from the
// member, as the parameter has been moved from.
DesktopAppIconSource::DesktopAppIconSource(IconTheme theme)
    : theme_(std::move(theme)), entries_(applicationDirsOf(theme_)) {}

std::optional<DesktopAppIconSource::Entry> DesktopAppIconSource::readEntry(const QString& path) {
    const std::optional<QByteArray> bytes = readSmallRegularFile(path, maxDesktopFileBytes);
    if (!bytes) return std::nullopt;
    Entry entry;
    bool inMainGroup = false;
    for (const QByteArray& rawLine : bytes->split('\n')) {
        const QString line = QString::fromUtf8(rawLine).trimmed();
        if (line.isEmpty() || line.startsWith('#')) continue;
        if (line.startsWith('[')) {
            // Other groups, such as desktop actions, have their own Name and Icon, so leaving the
            // main group switches reading off.
            inMainGroup = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (!inMainGroup) continue;
        const qsizetype eq = line.indexOf('=');
        // Drops lines without "=" and lines with nothing before it.
        if (eq <= 0) continue;
        const QString key = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1).trimmed();
        // The first value that is not empty wins. Translated keys such as "Name[de]" do not match.
        if (key == QLatin1String("Name") && entry.name.isEmpty()) entry.name = value;
        if (key == QLatin1String("Icon") && entry.icon.isEmpty()) entry.icon = value;
    }
    return entry;
}

std::optional<QImage> DesktopAppIconSource::lookup(const std::optional<QString>& bundleID,
                                                   const std::optional<QString>& name, int pixels) const {
    std::optional<QString> icon;
    if (bundleID && isSafeFileName(*bundleID)) icon = entries_.iconOfDesktopId(*bundleID);
    if (!icon && name) {
        // A refused id still falls through to the name, but a refused name ends the lookup.
        if (!isSafeFileName(*name)) return std::nullopt;
        icon = entries_.iconOfName(*name);
    }
    if (!icon) return std::nullopt;
    return theme_.render(*icon, pixels);
}

}  // namespace tovra
