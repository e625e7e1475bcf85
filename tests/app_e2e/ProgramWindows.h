#pragma once
// What the program under test shows on the X server, read with the X command-line tools.
#include <QByteArray>
#include <QRect>
#include <QString>
#include <QStringList>

#include <chrono>
#include <vector>

namespace tovra::test {

inline constexpr std::chrono::milliseconds kProgramDeadline{20000};

// Runs a tool to its end (within the deadline) and returns its standard output.
QByteArray runTool(const QString& program, const QStringList& arguments);

// One of our windows on screen.
struct FoundWindow {
    QString id;
    QRect geometry;
};

// Our viewable windows named exactly `name`, with their global geometry, from the window
// tree (tray icons are embedded in the tray host, so a search by name does not find them).
std::vector<FoundWindow> visibleWindows(const QString& name);
inline bool windowShown(const QString& name) { return !visibleWindows(name).empty(); }

}  // namespace tovra::test
