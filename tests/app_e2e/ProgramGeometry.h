#pragma once
// Where the running program's clickable parts are on the screen, read from the geometry trace
// it writes to its standard error when started with TOVRA_GEOMETRY_TRACE set (see
// app/GeometryTrace.h), and the pointer moves that reach them.
#include <QPoint>
#include <QRect>
#include <QString>

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace tovra::test {

class ChildProcess;

struct TracedPart {
    QString kind;  // button, field, item, action
    QRect rect;    // global
    QString name;  // for items "<view> <row>", for actions "<index> <text>"
};

class ProgramGeometry {
public:
    ProgramGeometry(ChildProcess& program, std::chrono::milliseconds deadline) : program_(program), deadline_(deadline) {}

    // The parts of the newest complete snapshot of `window` (empty when it is not on screen).
    std::vector<TracedPart> parts(const QString& window);
    std::optional<TracedPart> find(const QString& window, const QString& kind, const QString& name);
    // Waits until the part is traced; its rectangle, or nothing when the deadline passed.
    std::optional<QRect> waitFor(const QString& window, const QString& kind, const QString& name);
    // The visible rows of the item view `view` in `window`, by row.
    std::map<int, QRect> items(const QString& window, const QString& view);
    // Waits until the window manager has put `window` where the program last traced it (a
    // window that was just shown may still move); false when the deadline passed.
    bool waitUntilPlaced(const QString& window);
    // Whether the items of `view` are still moving to their places.
    bool moving(const QString& window, const QString& view);
    // The item whose text is `text` of an open menu or submenu, waiting for it.
    std::optional<QRect> menuAction(const QString& text);
    // Waits until `condition` holds for the rows of `view`.
    bool waitForItems(const QString& window, const QString& view, const std::function<bool(const std::map<int, QRect>&)>& condition);

private:
    std::map<QString, std::vector<TracedPart>> snapshots();

    ChildProcess& program_;
    std::chrono::milliseconds deadline_;
};

// Pointer and keyboard through xdotool, each waited for.
void pointAt(QPoint point);
void clickAt(QPoint point, int button = 1, const QString& modifier = {});
void typeText(const QString& text);
// Keys in xdotool's names, one after the other: "ctrl+a BackSpace".
void pressKeys(const QString& keys);

}  // namespace tovra::test
