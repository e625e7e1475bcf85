#pragma once
#include <QIcon>
#include <QMenu>
#include <QObject>
#include <QRect>
#include <QSystemTrayIcon>

#include <functional>
#include <memory>

namespace tovra {

// The tray icon titled "Tovra": a click drops the popover under it; its context menu quits.
// Without a tray host the program logs one line and keeps running (a second launch still
// opens the surfaces); an icon is shown as soon as a host appears.
//
// The icon is made in show(): asking the desktop for a tray (over D-Bus, then X11) takes a
// while, and the launch starts the unlock first so the two overlap.
class MenuBarExtra final : public QObject {
    Q_OBJECT

public:
    explicit MenuBarExtra(QObject* parent = nullptr);

    // `onClick` gets the icon's global geometry (empty when the host does not tell).
    void show(std::function<void(QRect)> onClick, std::function<void()> onQuit);
    // Null before show().
    QSystemTrayIcon* icon() const { return icon_.get(); }

    static QString noHostLogLine() {
        return QStringLiteral("tovra: no system tray to show the icon in; open Tovra again to reach its panels");
    }

private:
    std::unique_ptr<QSystemTrayIcon> icon_;
    QMenu menu_;
};

// The tray icon's picture: the brand mark.
QIcon trayIconImage();

}  // namespace tovra
