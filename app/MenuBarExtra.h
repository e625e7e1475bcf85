#pragma once
#include <QIcon>
#include <QMenu>
#include <QObject>
#include <QRect>
#include <QSystemTrayIcon>

#include <functional>

namespace tovra {

// The tray icon titled "Tovra": a click drops the popover under it; its context menu quits.
// Without a tray host the program logs one line and keeps running (a second launch still
// opens the surfaces); an icon is shown as soon as a host appears.
class MenuBarExtra final : public QObject {
    Q_OBJECT

public:
    MenuBarExtra(const QIcon& icon, QObject* parent = nullptr);

    // `onClick` gets the icon's global geometry (empty when the host does not tell).
    void show(std::function<void(QRect)> onClick, std::function<void()> onQuit);
    QSystemTrayIcon& icon() { return icon_; }

    static QString noHostLogLine() {
        return QStringLiteral("tovra: no system tray to show the icon in; open Tovra again to reach its panels");
    }

private:
    QSystemTrayIcon icon_;
    QMenu menu_;
};

// The tray icon's picture: the brand mark.
QIcon trayIconImage();

}  // namespace tovra
