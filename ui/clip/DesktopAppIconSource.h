#pragma once
#include <QStringList>

#include "ui/clip/AppIconSource.h"
#include "ui/clip/DesktopIconIndex.h"
#include "ui/clip/IconTheme.h"

namespace tovra {

// Application icons from the desktop entries in the XDG data folders: "<id>.desktop", else a
// ".desktop" whose Name= equals the name, else "<name>.desktop"; its Icon= through the icon
// theme or as an absolute path. Desktop files are read only when they are regular files of
// at most 64 KiB, once, and again only after their folders changed.
class DesktopAppIconSource final : public AppIconSource {
public:
    static constexpr qint64 maxDesktopFileBytes = 64 * 1024;

    explicit DesktopAppIconSource(IconTheme theme);

    std::optional<QImage> lookup(const std::optional<QString>& bundleID, const std::optional<QString>& name,
                                 int pixels) const override;

    // The [Desktop Entry] values of a file read under the rules above; empty when refused.
    struct Entry {
        QString name;
        QString icon;
    };
    static std::optional<Entry> readEntry(const QString& path);

private:
    IconTheme theme_;
    mutable DesktopIconIndex entries_;  // thread-safe; every lookup refreshes it
};

}  // namespace tovra
