#pragma once
// The one reader of the trace the running program writes to its standard error when the
// environment sets kTraceVariable (the writer: ui/chrome/TraceLines.h). Every end-to-end test
// that needs to know what the program shows, where, or in which state, reads it through this
// class: it waits for a line or a frame with the deadline given at start, and parses it. The
// lines are read as they arrive, once each, so a long trace costs a test nothing per look.
//
// Every line is "tovra-trace: <kind> <rest>". The kinds written today:
//   geometry  one frame per window, after it is painted, moved, shown or hidden
//             (app/GeometryTrace.h): "geometry begin <window>", its parts, "geometry end
//             <window>". Parts: window, button, field, item ("<view> <row>"), moving, action
//             ("<index> <text>" of an open menu; its window is "menu" or "menu <title>") and
//             text ("<object name> <text>").
//   control   one frame per gallery panel ("gallery", "shelf") once it held still, parts named
//             by their class and accessible name (ui/gallery/ControlTrace.h).
//   card      "card <x> <y> <w> <h> <clip id> <window>": the hovered card (ui/clip/CardTrace.h).
//   focus     "focus <window>: <class>" or "focus none" (app/FocusTrace.h).
//   launcher  "launcher list <ns> rows=<n> chars=<n>", "launcher keyboard <ns>",
//             "launcher closed <ns>" (app/LauncherPaintTrace.h).
//   state     "state <label> <key> <value>" (TraceLines::state).
//   stall     "stall <ms> cpu=<ms> end=<ns>": a main-thread stall (app/StallTrace.h).
// A part is "<kind> <x> <y> <width> <height> <name>" in global coordinates; a frame holds the
// parts of one window or panel as it was at one moment.
//
// How to let a new walk see something of the program (no new trace, no new variable):
//   - A widget's text and where it is (an empty state, an inspector's preview, a row): give
//     the widget an object name; a label says its text, any other widget its accessible name.
//     Its window's geometry frame then holds "text <x> <y> <w> <h> <object name> <text>":
//     texts(window, objectName), or find(window, "text", ...) for the rectangle.
//   - A value that is not on screen as text (the selected clip id, a scroll offset, whether a
//     row's thumbnail is drawn): call TraceLines::state(label, key, value) where it changes
//     (label: the surface, e.g. "library"; key: one word); wait with waitForState(label, key,
//     value) or read state(label, key).
//   - Another kind of part in every window: one more branch in GeometryTrace::describe.
//   - Another kind of line: write it with TraceLines::write under a first word of its own,
//     behind TraceLines::requested(kind); read it with lines(kind) / waitForLine(kind, ...);
//     add the word to kFramedKinds if it writes begin/end frames. Document it above.
// The program under test must be started with kTraceVariable set ("1": every kind).
#include <QRect>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace tovra::test {

class ChildProcess;

inline constexpr char kTraceVariable[] = "TOVRA_TRACE";

// One part of a frame (or a line of the same form): its kind, where it is, its name.
struct TracedPart {
    QString kind;
    QRect rect;  // global
    QString name;
};

// One trace line: its kind (the first word) and the rest.
struct TraceLine {
    qsizetype index = 0;  // its place among all the trace lines so far (see ProgramTrace::mark)
    QString kind;
    QString rest;

    // The words of the rest.
    QStringList words() const;
    // The value of a "key=value" word; null when there is none.
    QString value(const QString& key) const;
    // The rest read as a part: "<kind> <x> <y> <w> <h> <name>".
    std::optional<TracedPart> part() const;
};

class ProgramTrace {
public:
    using LineMatch = std::function<bool(const TraceLine&)>;
    using PartsMatch = std::function<bool(const std::vector<TracedPart>&)>;

    // The kinds whose lines come in frames ("<kind> begin <name>" … "<kind> end <name>").
    static const QStringList kFramedKinds;

    // `deadline` bounds every wait.
    ProgramTrace(ChildProcess& program, std::chrono::milliseconds deadline);

    // How many trace lines were written so far: lines and frames that come later have an
    // index at or above it.
    qsizetype mark();

    // Lines.
    std::vector<TraceLine> lines(const QString& kind, qsizetype from = 0);
    std::optional<TraceLine> lastLine(const QString& kind);
    qsizetype count(const QString& kind, const LineMatch& match = {}, qsizetype from = 0);
    // The first line of `kind` from `from` on that `match` takes, waiting for it.
    std::optional<TraceLine> waitForLine(const QString& kind, const LineMatch& match = {}, qsizetype from = 0);

    // Frames: the parts of the newest complete frame of `kind` named `name`, if it ended at
    // `from` or later (empty when there is none, and when the window is not on screen).
    std::vector<TracedPart> frame(const QString& kind, const QString& name, qsizetype from = 0);
    // The newest complete frame of every name of `kind` that ended at `from` or later.
    std::map<QString, std::vector<TracedPart>> frames(const QString& kind, qsizetype from = 0);
    bool waitForFrame(const QString& kind, const QString& name, const PartsMatch& match, qsizetype from = 0);

    // The windows (geometry frames).
    std::vector<TracedPart> parts(const QString& window) { return frame(QStringLiteral("geometry"), window); }
    std::optional<TracedPart> find(const QString& window, const QString& kind, const QString& name);
    // Waits until the part is traced; its rectangle, or nothing when the deadline passed.
    std::optional<QRect> waitFor(const QString& window, const QString& kind, const QString& name);
    // The visible rows of the item view `view` in `window`, by row.
    std::map<int, QRect> items(const QString& window, const QString& view);
    bool waitForItems(const QString& window, const QString& view, const std::function<bool(const std::map<int, QRect>&)>& condition);
    // Whether the items of `view` are still moving to their places.
    bool moving(const QString& window, const QString& view);
    // The texts the widgets named `object` show in `window`, top to bottom.
    QStringList texts(const QString& window, const QString& object);
    // The items of the newest menu shown (a frame of "menu") that ended at `from` or later,
    // as "action" parts named by their text alone, waiting for one.
    std::vector<TracedPart> menuShown(qsizetype from);
    // The item whose text is `text` of an open menu or submenu, waiting for it.
    std::optional<QRect> menuAction(const QString& text);

    // The gallery's panels (control frames): parts named by class and name.
    std::vector<TracedPart> controls(const QString& panel) { return frame(QStringLiteral("control"), panel); }

    // Where the focus went last: "<window>: <class>", "none", or null before any.
    QString focus();

    // The newest value the program traced for `label` and `key`; null when none.
    QString state(const QString& label, const QString& key);
    bool waitForState(const QString& label, const QString& key, const QString& value);

    // Everything the program wrote to its standard error but the trace, for failure messages.
    QString untraced();

private:
    struct Frame {
        std::vector<TracedPart> parts;
        qsizetype end = 0;  // the index of its end line
    };

    void read();
    void take(const QString& line);

    ChildProcess& program_;
    std::chrono::milliseconds deadline_;
    qsizetype consumed_ = 0;  // bytes of standard error read
    qsizetype count_ = 0;     // trace lines read
    std::map<QString, std::vector<TraceLine>> lines_;  // by kind
    std::map<std::pair<QString, QString>, Frame> done_;
    std::map<std::pair<QString, QString>, std::vector<TracedPart>> open_;
    std::map<QString, QString> current_;  // the frame a framed kind is writing
    QString untraced_;
};

}  // namespace tovra::test
