/*
 * Turns the trace lines a child program writes to standard error into lines by kind and finished
 * frames of parts. Each query first calls read(), which passes new whole lines to take(); the
 * waiting queries repeat this until their condition holds or the deadline passes. Every traced
 * line gets a running index, so a caller can take mark(), trigger something and pass the mark as
 * `from` to ignore what came earlier.
 */
#include "tests/support/qt/ProgramTrace.h"

#include <QRegularExpression>

#include <algorithm>

#include "tests/support/qt/ChildProcess.h"
#include "tests/support/qt/WaitUntil.h"

namespace tovra::test {

namespace {

const QString kPrefix = QStringLiteral("tovra-trace: ");

}  // namespace

// Lines of these kinds form frames: a "begin" line, the parts, then an "end" line. They are kept
// as plain lines as well.
const QStringList ProgramTrace::kFramedKinds{QStringLiteral("geometry"), QStringLiteral("control")};

QStringList TraceLine::words() const { return rest.split(u' ', Qt::SkipEmptyParts); }

// Returns the first match, null when the key is absent: in "a=1 b=2" the key "b" gives "2". A
// value ends at the next space.
QString TraceLine::value(const QString& key) const {
    const QString prefix = key + u'=';
    for (const QString& word : words()) {
        if (word.startsWith(prefix)) return word.mid(prefix.size());
    }
    return {};
}

// Reads an optional kind, four numbers and an optional name: "button 10 20 30 40 ok" gives the
// kind "button", a 30 by 40 rectangle at 10, 20 and the name "ok". A kind cannot start with a
// digit or minus, so it is never confused with the first number.
std::optional<TracedPart> TraceLine::part() const {
    // A frame's part names its own kind; a line that is one part ("card …") is of the line's.
    static const QRegularExpression form(
        QStringLiteral(R"(^(?:([A-Za-z_]\S*) )?(-?\d+) (-?\d+) (\d+) (\d+)(?: (.*))?$)"));
    const QRegularExpressionMatch match = form.match(rest);
    if (!match.hasMatch()) return std::nullopt;
    return TracedPart{match.captured(1).isEmpty() ? kind : match.captured(1),
                      QRect(match.captured(2).toInt(), match.captured(3).toInt(), match.captured(4).toInt(),
                            match.captured(5).toInt()),
                      match.captured(6)};
}

ProgramTrace::ProgramTrace(ChildProcess& program, std::chrono::milliseconds deadline)
    : program_(program), deadline_(deadline) {}

void ProgramTrace::read() {
    // This is the whole text since the start, hence the offset consumed_ to skip what was already
    // taken.
    const QByteArray all = program_.standardError();
    // Only whole lines: the last piece may still be being written.
    const qsizetype end = all.lastIndexOf('\n');
    // consumed_ is one past the last newline taken: with 10 consumed and the last newline still at
    // 9, nothing is new. Without any newline, end is -1 and this returns too.
    if (end < consumed_) return;
    const QByteArray fresh = all.mid(consumed_, end + 1 - consumed_);
    consumed_ = end + 1;
    for (const QByteArray& line : fresh.split('\n')) {
        if (!line.isEmpty()) take(QString::fromUtf8(line));
    }
}

void ProgramTrace::take(const QString& line) {
    if (!line.startsWith(kPrefix)) {
        untraced_ += line + u'\n';
        return;
    }
    const QString body = line.mid(kPrefix.size());
    // For the body "focus edit" the kind is "focus" and the rest "edit". Only traced lines advance
    // count_.
    TraceLine traced{count_++, body.section(u' ', 0, 0), body.section(u' ', 1)};
    if (kFramedKinds.contains(traced.kind)) {
        // The name of the frame now open for this kind; null means none is open.
        QString& current = current_[traced.kind];
        if (traced.rest.startsWith(QLatin1String("begin "))) {
            current = traced.rest.mid(6);
            // Drops the parts of an earlier frame of this name that never reached its end.
            open_[{traced.kind, current}].clear();
        } else if (traced.rest.startsWith(QLatin1String("end "))) {
            const std::pair<QString, QString> key{traced.kind, traced.rest.mid(4)};
            // A frame is published only at its end, so queries never see a half-written one. It
            // carries the index of the end line and replaces the previous frame of that name.
            done_[key] = Frame{std::exchange(open_[key], {}), traced.index};
            // Makes the name null again, so parts outside a frame are not collected.
            current.clear();
        } else if (const auto part = traced.part(); part && !current.isNull()) {
            open_[{traced.kind, current}].push_back(*part);
        }
    }
    // Moved last, as the frame handling above still reads the line.
    lines_[traced.kind].push_back(std::move(traced));
}

qsizetype ProgramTrace::mark() {
    // Lines already written must be counted first, or they would fall after the mark.
    read();
    return count_;
}

std::vector<TraceLine> ProgramTrace::lines(const QString& kind, qsizetype from) {
    read();
    const auto found = lines_.find(kind);
    if (found == lines_.end()) return {};
    const std::vector<TraceLine>& all = found->second;
    // Indexes rise within a kind but have gaps, as all kinds share one counter: with 2, 5 and 9, a
    // `from` of 3 starts at 5.
    const auto first = std::lower_bound(all.begin(), all.end(), from,
                                        [](const TraceLine& line, qsizetype index) { return line.index < index; });
    return {first, all.end()};
}

std::optional<TraceLine> ProgramTrace::lastLine(const QString& kind) {
    read();
    const auto found = lines_.find(kind);
    if (found == lines_.end() || found->second.empty()) return std::nullopt;
    return found->second.back();
}

qsizetype ProgramTrace::count(const QString& kind, const LineMatch& match, qsizetype from) {
    const std::vector<TraceLine> all = lines(kind, from);
    // An empty match accepts every line.
    return std::count_if(all.begin(), all.end(), [&](const TraceLine& line) { return !match || match(line); });
}

std::optional<TraceLine> ProgramTrace::waitForLine(const QString& kind, const LineMatch& match, qsizetype from) {
    std::optional<TraceLine> found;
    waitUntil(
        [&] {
            for (const TraceLine& line : lines(kind, from)) {
                if (!match || match(line)) {
                    found = line;
                    return true;
                }
            }
            return false;
        },
        deadline_);
    return found;
}

std::vector<TracedPart> ProgramTrace::frame(const QString& kind, const QString& name, qsizetype from) {
    read();
    const auto found = done_.find({kind, name});
    // The end line decides: a frame begun before `from` but ended after it still counts. An empty
    // result means either no such frame or one without parts.
    if (found == done_.end() || found->second.end < from) return {};
    return found->second.parts;
}

std::map<QString, std::vector<TracedPart>> ProgramTrace::frames(const QString& kind, qsizetype from) {
    read();
    std::map<QString, std::vector<TracedPart>> out;
    for (const auto& [key, done] : done_) {
        if (key.first == kind && done.end >= from) out[key.second] = done.parts;
    }
    return out;
}

bool ProgramTrace::waitForFrame(const QString& kind, const QString& name, const PartsMatch& match, qsizetype from) {
    // While no frame qualifies, match is called with an empty vector.
    return waitUntil([&] { return match(frame(kind, name, from)); }, deadline_);
}

std::optional<TracedPart> ProgramTrace::find(const QString& window, const QString& kind, const QString& name) {
    for (const TracedPart& traced : parts(window)) {
        if (traced.kind == kind && traced.name == name) return traced;
    }
    return std::nullopt;
}

std::optional<QRect> ProgramTrace::waitFor(const QString& window, const QString& kind, const QString& name) {
    std::optional<QRect> rect;
    waitUntil(
        [&] {
            if (const auto traced = find(window, kind, name)) rect = traced->rect;
            return rect.has_value();
        },
        deadline_);
    return rect;
}

std::map<int, QRect> ProgramTrace::items(const QString& window, const QString& view) {
    std::map<int, QRect> rows;
    // The space keeps similar view names apart: for the view "list", "list 3" is row 3, while
    // "list2 3" is left out.
    const QString prefix = view + u' ';
    for (const TracedPart& traced : parts(window)) {
        if (traced.kind == QLatin1String("item") && traced.name.startsWith(prefix)) {
            rows[traced.name.mid(prefix.size()).toInt()] = traced.rect;
        }
    }
    return rows;
}

bool ProgramTrace::waitForItems(const QString& window, const QString& view,
                                const std::function<bool(const std::map<int, QRect>&)>& condition) {
    return waitUntil([&] { return condition(items(window, view)); }, deadline_);
}

bool ProgramTrace::moving(const QString& window, const QString& view) {
    return find(window, QStringLiteral("moving"), view).has_value();
}

QStringList ProgramTrace::texts(const QString& window, const QString& object) {
    std::vector<TracedPart> shown;
    for (const TracedPart& traced : parts(window)) {
        if (traced.kind == QLatin1String("text") && traced.name.section(u' ', 0, 0) == object) shown.push_back(traced);
    }
    // Orders the texts from top to bottom; those at the same height keep their traced order.
    std::stable_sort(shown.begin(), shown.end(),
                     [](const TracedPart& a, const TracedPart& b) { return a.rect.top() < b.rect.top(); });
    QStringList out;
    for (const TracedPart& traced : shown) out << traced.name.section(u' ', 1);
    return out;
}

std::vector<TracedPart> ProgramTrace::menuShown(qsizetype from) {
    std::vector<TracedPart> actions;
    waitUntil(
        [&] {
            // The condition may run several times, so each attempt starts afresh.
            actions.clear();
            for (const TracedPart& traced : frame(QStringLiteral("geometry"), QStringLiteral("menu"), from)) {
                // Drops the first word of the name and keeps the action's text.
                if (traced.kind == QLatin1String("action")) actions.push_back({traced.kind, traced.rect, traced.name.section(u' ', 1)});
            }
            return !actions.empty();
        },
        deadline_);
    return actions;
}

std::optional<QRect> ProgramTrace::menuAction(const QString& text) {
    std::optional<QRect> rect;
    waitUntil(
        [&] {
            for (const auto& [window, traced] : frames(QStringLiteral("geometry"))) {
                // Accepts "menu" itself and names such as "menu 2", but not "menubar".
                if (window != QLatin1String("menu") && !window.startsWith(QLatin1String("menu "))) continue;
                for (const TracedPart& part : traced) {
                    // No early exit: if several menus hold this text, the last one in name order
                    // wins.
                    if (part.kind == QLatin1String("action") && part.name.section(u' ', 1) == text) rect = part.rect;
                }
            }
            return rect.has_value();
        },
        deadline_);
    return rect;
}

QString ProgramTrace::focus() {
    const std::optional<TraceLine> last = lastLine(QStringLiteral("focus"));
    return last ? last->rest : QString();
}

QString ProgramTrace::state(const QString& label, const QString& key) {
    const std::vector<TraceLine> all = lines(QStringLiteral("state"));
    // Searched from the newest line back, so the latest value traced for the label and key wins.
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        if (it->rest.section(u' ', 0, 0) != label || it->rest.section(u' ', 1, 1) != key) continue;
        const QString value = it->rest.section(u' ', 2);
        return value.isNull() ? QStringLiteral("") : value;  // traced empty: not null
    }
    // Null tells a state never traced from one traced as empty.
    return {};
}

bool ProgramTrace::waitForState(const QString& label, const QString& key, const QString& value) {
    return waitUntil([&] { return state(label, key) == value; }, deadline_);
}

// Whole lines without the trace prefix, such as ordinary warnings, in the order written.
QString ProgramTrace::untraced() {
    read();
    return untraced_;
}

}  // namespace tovra::test
