#pragma once
// The program's windows as the X server sees them, found with the X command-line tools.
#include <QByteArray>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

#include <chrono>
#include <vector>

namespace tovra::test {

// The titles of the program's windows, as the trace and the window manager name them.
inline const QString kPopover = QStringLiteral("Tovra");
inline const QString kLibrary = QStringLiteral("Tovra Library");
inline const QString kLauncher = QStringLiteral("Tovra Quick Paste");
inline const QString kGallery = QStringLiteral("Tovra Gallery");

class ProgramTrace;

// One of our windows on screen.
struct FoundWindow {
    QString id;
    QRect geometry;
};

// Runs a tool to its end (bounded by `deadline`) and gives its standard output.
QByteArray runTool(const QString& program, const QStringList& arguments,
                   std::chrono::milliseconds deadline = std::chrono::milliseconds(20000));

// Our viewable windows named exactly `name`, with their global geometry, from the window
// tree (tray icons are embedded in the tray host, so a search by name does not find them).
std::vector<FoundWindow> visibleWindows(const QString& name);
bool windowShown(const QString& name);

// Types `text` into whatever holds the keyboard, then selects and copies what that field
// holds (Ctrl+A, Ctrl+C) and waits until the clipboard holds `text`: true when it does. The
// keys arrive in order, so the copy sees everything typed before it. `held` gets what the
// clipboard held last.
bool typedTextLandsInField(const QByteArray& text, QByteArray& held, std::chrono::milliseconds deadline);

// Whether a viewable window's title matches the regular expression `pattern` (xdotool search).
bool titleShown(const QString& pattern);

// Waits until the window manager has put `window` where the program last traced it (a window
// that was just shown may still move); false when `deadline` passed.
bool placedAsTraced(ProgramTrace& trace, const QString& window, std::chrono::milliseconds deadline);

// Pointer and keyboard through xdotool, each waited for.
void pointAt(QPoint point);
void clickAt(QPoint point, int button = 1, const QString& modifier = {});
void typeText(const QString& text);
// Keys in xdotool's names, one after the other: "ctrl+a BackSpace".
void pressKeys(const QString& keys);

}  // namespace tovra::test
