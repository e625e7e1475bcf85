#include "app/MenuBarExtra.h"

#include <QAction>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QSvgRenderer>

#include <cstdio>

#include "controller/ShortcutBindings.h"

namespace tovra {

MenuBarExtra::MenuBarExtra(QObject* parent) : QObject(parent) {}

void MenuBarExtra::show(std::function<void(QRect)> onClick, std::function<void()> onSettings,
                        std::function<void()> onQuit) {
    if (icon_) return;
    icon_ = std::make_unique<QSystemTrayIcon>(trayIconImage());
    icon_->setToolTip(QStringLiteral("Tovra"));
    connect(icon_.get(), &QSystemTrayIcon::activated, this,
            [this, onClick = std::move(onClick)](QSystemTrayIcon::ActivationReason reason) {
                // A click soon after the one before, at the same spot, comes as a double click
                // alone: it is a click all the same (the popover it opened may have closed since).
                if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick) {
                    onClick(icon_->geometry());
                }
            });
    QAction* settings = menu_.addAction(QStringLiteral("Settings…"));
    settings->setShortcut(QKeySequence(ShortcutBindings::settingsShortcut.keys));
    connect(settings, &QAction::triggered, this, [onSettings = std::move(onSettings)] { onSettings(); });
    QAction* quit = menu_.addAction(QString::fromUtf8(ShortcutBindings::quitShortcut.title));
    quit->setShortcut(QKeySequence(ShortcutBindings::quitShortcut.keys));
    connect(quit, &QAction::triggered, this, [onQuit = std::move(onQuit)] { onQuit(); });
    icon_->setContextMenu(&menu_);
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        std::fprintf(stderr, "%s\n", noHostLogLine().toUtf8().constData());
    }
    icon_->show();
}

QIcon trayIconImage() {
    QSvgRenderer logo(QStringLiteral(":/tovra/brand/BrandLogo.svg"));
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48, 64}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        // The brand mark in a rounded square, like an application icon.
        QPainterPath rounded;
        rounded.addRoundedRect(QRectF(0, 0, size, size), size * 0.22, size * 0.22);
        painter.setClipPath(rounded);
        logo.render(&painter, QRectF(0, 0, size, size));
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

}  // namespace tovra
