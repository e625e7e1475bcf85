#pragma once
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QList>
#include <QStringList>

class QWidget;

namespace tovra {

// A trace for the end-to-end tests, built only when the trace asks for "geometry" lines
// (TraceLines): after one of the program's windows is painted or moved, it writes where that
// window's parts are on the screen (global X coordinates), so a test driving the real program
// with the pointer knows where to point and what is shown there:
//   tovra-trace: geometry begin <window>
//   tovra-trace: geometry <kind> <x> <y> <width> <height> <name>
//   tovra-trace: geometry end <window>
// <window> is the window's title ("menu" for an open context menu, "menu <title>" for a
// submenu). Kinds: "window" (the window itself, by its name), "button" (named by its object
// name, else its text, else its tool tip), "field" (a line edit, by object name, else
// placeholder), "item" (a visible row of a named item view: "<view> <row>"; never its text, so
// no clip content reaches the log), "moving" for a named view whose items are still gliding to
// their places (its "moving" property), "action" (an item of an open menu: "<index> <text>",
// counting separators) and "text" (any other widget with an object name that shows a text:
// "<object name> <text>", a label's text as shown, else the widget's accessible name). A
// window's lines are written again only when they changed; a hidden window's frame is empty.
// Main thread only.
class GeometryTrace final : public QObject {
public:
    explicit GeometryTrace(QObject* parent = nullptr);

    static bool requested();
    // The lines describing `window` now, without the begin and end lines.
    static QStringList describe(QWidget& window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void writeDirty();

    QList<QPointer<QWidget>> dirty_;
    QHash<QWidget*, QStringList> written_;
    bool scheduled_ = false;
};

}  // namespace tovra
