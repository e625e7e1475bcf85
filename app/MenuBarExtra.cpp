#include "app/MenuBarExtra.h"

#include <QAction>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <cstdio>

namespace tovra {

MenuBarExtra::MenuBarExtra(const QIcon& icon, QObject* parent) : QObject(parent), icon_(icon) {
    icon_.setToolTip(QStringLiteral("Tovra"));
}

void MenuBarExtra::show(std::function<void(QRect)> onClick, std::function<void()> onQuit) {
    connect(&icon_, &QSystemTrayIcon::activated, this,
            [this, onClick = std::move(onClick)](QSystemTrayIcon::ActivationReason reason) {
                if (reason == QSystemTrayIcon::Trigger) onClick(icon_.geometry());
            });
    QAction* quit = menu_.addAction(QStringLiteral("Quit Tovra"));
    quit->setShortcut(QKeySequence(QStringLiteral("Ctrl+Q")));
    connect(quit, &QAction::triggered, this, [onQuit = std::move(onQuit)] { onQuit(); });
    icon_.setContextMenu(&menu_);
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        std::fprintf(stderr, "%s\n", noHostLogLine().toUtf8().constData());
    }
    icon_.show();
}

QIcon trayIconImage() {
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48, 64}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        const qreal unit = size / 16.0;
        // A clipboard: board with a clip on top, and two text lines.
        QPainterPath board;
        board.addRoundedRect(QRectF(2.5 * unit, 2.5 * unit, 11 * unit, 12.5 * unit), 2.2 * unit, 2.2 * unit);
        painter.setPen(QPen(QColor(0xF2, 0xF2, 0xF5), 1.4 * unit));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(board);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0xF2, 0xF2, 0xF5));
        painter.drawRoundedRect(QRectF(5.5 * unit, 1 * unit, 5 * unit, 3 * unit), 1 * unit, 1 * unit);
        painter.setBrush(QColor(0x5E, 0x9E, 0xFF));
        painter.drawRoundedRect(QRectF(5 * unit, 7 * unit, 6 * unit, 1.5 * unit), 0.75 * unit, 0.75 * unit);
        painter.drawRoundedRect(QRectF(5 * unit, 10.5 * unit, 4 * unit, 1.5 * unit), 0.75 * unit, 0.75 * unit);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

}  // namespace tovra
