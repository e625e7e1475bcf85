#pragma once
#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

namespace tovra {

class QuickPasteController;
class QuickPasteView;

// A measurement trace for the launcher figures of `make bench` and the launcher's end-to-end
// tests, built only when the trace asks for "launcher" lines (TraceLines; the benchmark asks
// for these alone, so no other tracer works while it measures). Once the launcher's list (or
// its empty state) has been painted and handed to the window system with a search answer, it
// writes one line to stderr with the CLOCK_MONOTONIC time in nanoseconds, the row count and
// the length of the query that was answered (never its text: what the user types stays out
// of logs):
//   tovra-trace: launcher list <ns> rows=<count> chars=<query length in UTF-16 units>
// when the open launcher holds the keyboard grab (typing reaches it from then on):
//   tovra-trace: launcher keyboard <ns>
// and when the launcher closes:
//   tovra-trace: launcher closed <ns>
// A benchmark compares these times with the monotonic time it took right before sending a
// key. Main thread only.
class LauncherPaintTrace final : public QObject {
public:
    explicit LauncherPaintTrace(QuickPasteController& launcher);

    static bool requested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Answer {
        qsizetype queryLength = 0;
        int rows = 0;
    };

    void watch();
    void writePainted();
    void writeKeyboard();
    // "launcher <event> <ns>", then `details`.
    static void write(const QString& event, const QString& details = {});

    QuickPasteController& launcher_;
    std::optional<Answer> pending_;
    QPointer<QuickPasteView> watched_;
    bool scheduled_ = false;
    bool keyboardWritten_ = false;
};

}  // namespace tovra
