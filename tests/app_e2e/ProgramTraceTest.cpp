// The trace reader against a stand-in program: a child that passes what the test writes to
// its standard input on to its standard error, so the test decides where a write ends (in the
// middle of a line, of a frame) as a running program's writes may.
#include <gtest/gtest.h>

#include <QProcessEnvironment>

#include <chrono>
#include <map>
#include <memory>
#include <optional>

#include "tests/support/qt/ChildProcess.h"
#include "tests/support/qt/ProgramTrace.h"
#include "tests/support/qt/WaitUntil.h"

namespace tovra::test {
namespace {

using namespace std::chrono_literals;

// Feeds hand-written trace text through a real child process into a ProgramTrace, so reading,
// waiting and marks are tested on the same path a program's output takes. Each test gets its own
// child and reader, and so starts with no earlier lines.
class ProgramTraceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The redirection sends cat's output to standard error, where the trace is read; exec puts
        // cat in the shell's place, so no second process stays between the test and it.
        program = std::make_unique<ChildProcess>("sh", QStringList{"-c", "exec cat >&2"},
                                                 QProcessEnvironment::systemEnvironment(), 10s);
        ASSERT_TRUE(program->started());
        trace.emplace(*program, 5s);
    }

    // Writes `text` and waits until the program has passed it on.
    void write(const QByteArray& text) {
        // cat adds nothing of its own, so the output has grown by exactly the text's size once all
        // of it has passed. Without the wait, the checks after a write could run before the text
        // arrives.
        const qsizetype before = program->standardError().size();
        program->process().write(text);
        ASSERT_TRUE(waitUntil([&] { return program->standardError().size() >= before + text.size(); }, 5s));
    }

    // Declared before the trace that is built on it, and so destroyed after it.
    std::unique_ptr<ChildProcess> program;
    std::optional<ProgramTrace> trace;
};

TEST_F(ProgramTraceTest, AFrameCountsOnceItEndsAndTheNewestOneOfItsWindowHolds) {
    write("tovra-trace: geometry begin Tovra Library\n"
          "tovra-trace: geometry window 10 20 800 600 Tovra Library\n"
          "tovra-trace: geometry item -4 30 200 40 LibraryList 0\n");
    EXPECT_TRUE(trace->parts("Tovra Library").empty()) << "a frame still being written";
    write("tovra-trace: geometry end Tovra Library\n");
    // The window line and the item line; begin and end only frame them and are not parts.
    ASSERT_EQ(trace->parts("Tovra Library").size(), 2u);
    EXPECT_EQ(trace->items("Tovra Library", "LibraryList"), (std::map<int, QRect>{{0, QRect(-4, 30, 200, 40)}}));

    // A newer frame replaces it whole; one of another window (a menu) keeps its own.
    const qsizetype before = trace->mark();
    write("tovra-trace: geometry begin menu\n"
          "tovra-trace: geometry action 5 6 70 20 1 Add to Collection\n"
          "tovra-trace: geometry end menu\n"
          "tovra-trace: geometry begin Tovra Library\n"
          "tovra-trace: geometry button 1 2 3 4 Grid\n"
          "tovra-trace: geometry end Tovra Library\n");
    // The new library frame has no item line, so the rows of the older frame must be gone and not
    // merged in.
    EXPECT_TRUE(trace->items("Tovra Library", "LibraryList").empty());
    // The default part turns a missing button into a null rectangle and a failed check, where
    // reading an empty optional would be undefined.
    EXPECT_EQ(trace->find("Tovra Library", "button", "Grid").value_or(TracedPart{}).rect, QRect(1, 2, 3, 4));
    EXPECT_EQ(trace->menuAction("Add to Collection"), QRect(5, 6, 70, 20));
    // The mark was taken before the menu was written, so its frame counts. The name comes without
    // the index "1" that the trace line carries.
    const std::vector<TracedPart> menu = trace->menuShown(before);
    ASSERT_EQ(menu.size(), 1u);
    EXPECT_EQ(menu.front().name, "Add to Collection");

    // A hidden window's frame is empty; frames from before a mark do not count after it.
    write("tovra-trace: geometry begin menu\ntovra-trace: geometry end menu\n");
    EXPECT_TRUE(trace->frame("geometry", "menu").empty());
    // The same library frame is then asked for with two marks: it ended before `later`, which
    // hides it, but after `before`, which does not.
    const qsizetype later = trace->mark();
    EXPECT_TRUE(trace->frame("geometry", "Tovra Library", later).empty());
    EXPECT_FALSE(trace->frame("geometry", "Tovra Library", before).empty());
}

TEST_F(ProgramTraceTest, ALineSplitAcrossWritesIsReadOnceWholeAndOtherOutputStaysApart) {
    // The second write completes the word "rows=3", which is cut after "ro"; a reader that took
    // the half line would lose the row count.
    write("tovra: capturing into /tmp/x\ntovra-trace: launcher list 123 ro");
    EXPECT_EQ(trace->count("launcher"), 0) << "half a line";
    write("ws=3 chars=0\n");
    const std::optional<TraceLine> listed = trace->lastLine("launcher");
    ASSERT_TRUE(listed);
    EXPECT_EQ(listed->words().value(0), "list");
    EXPECT_EQ(listed->value("rows"), "3");
    EXPECT_EQ(listed->value("chars"), "0");
    // A key that is not on the line gives a null string, which differs from a key with an empty
    // value.
    EXPECT_TRUE(listed->value("missing").isNull());
    // The reads above must not take the line in again, so the count stays at one.
    EXPECT_EQ(trace->count("launcher"), 1) << "read twice";
    EXPECT_EQ(trace->untraced(), "tovra: capturing into /tmp/x\n");
}

TEST_F(ProgramTraceTest, LinesAreTheirKindsAndAPartKeepsANameWithSpaces) {
    write("tovra-trace: card -12 40 232 196 7 Tovra Gallery\n"
          "tovra-trace: control begin gallery\n"
          "tovra-trace: control GalleryPillButton 3 4 50 20 Colors\n"
          "tovra-trace: control QListView 3 40 50 20 Paste #3366cc and more\n"
          "tovra-trace: control end gallery\n"
          "tovra-trace: focus Tovra Quick Paste: QLineEdit\n"
          "tovra-trace: state library selected 42\n"
          "tovra-trace: state library scroll 120\n"
          "tovra-trace: state library selected 43\n"
          "tovra-trace: state library empty \n");

    // A card line has no kind word of its own before the numbers, so the part takes "card" as its
    // kind, and the text after the four numbers, "7 Tovra Gallery", is the name.
    const std::optional<TracedPart> card = trace->lastLine("card").value_or(TraceLine{}).part();
    ASSERT_TRUE(card);
    EXPECT_EQ(card->kind, "card");
    EXPECT_EQ(card->rect, QRect(-12, 40, 232, 196));
    EXPECT_EQ(card->name, "7 Tovra Gallery");

    const std::vector<TracedPart> controls = trace->controls("gallery");
    ASSERT_EQ(controls.size(), 2u);
    EXPECT_EQ(controls[1].kind, "QListView");
    EXPECT_EQ(controls[1].name, "Paste #3366cc and more");

    EXPECT_EQ(trace->focus(), "Tovra Quick Paste: QLineEdit");
    // The scroll line between the two selections must not hide or replace the newer one: 42, then
    // 43, gives "43".
    EXPECT_EQ(trace->state("library", "selected"), "43") << "the newest value";
    EXPECT_EQ(trace->state("library", "scroll"), "120");
    EXPECT_TRUE(trace->state("library", "empty").isEmpty());
    // Null stands for a state that was never traced, so an empty value has to come back as empty
    // but not null.
    EXPECT_FALSE(trace->state("library", "empty").isNull()) << "traced, with an empty value";
    EXPECT_TRUE(trace->state("popover", "selected").isNull()) << "never traced";
}

TEST_F(ProgramTraceTest, AWaitSeesOnlyLinesFromItsMarkOnAndEndsAtTheDeadline) {
    write("tovra-trace: launcher keyboard 1\n");
    const qsizetype opened = trace->mark();
    const auto keyboard = [](const TraceLine& line) { return line.rest.startsWith("keyboard "); };
    // A second reader of the same output with a short deadline, because a wait that is expected to
    // fail lasts its full time.
    ProgramTrace quick(*program, 200ms);
    EXPECT_FALSE(quick.waitForLine("launcher", keyboard, opened)) << "an older line";
    write("tovra-trace: launcher keyboard 2\n");
    const std::optional<TraceLine> grabbed = trace->waitForLine("launcher", keyboard, opened);
    ASSERT_TRUE(grabbed);
    // The rest of a line starts after its channel word "launcher", which is why the condition
    // above looks for "keyboard " at the very start.
    EXPECT_EQ(grabbed->rest, "keyboard 2");

    // Texts of named widgets, top to bottom.
    write("tovra-trace: geometry begin Tovra Library\n"
          "tovra-trace: geometry text 0 90 100 20 EmptyState Copy something\n"
          "tovra-trace: geometry text 0 60 100 20 EmptyState No clips\n"
          "tovra-trace: geometry text 0 10 100 20 Other x\n"
          "tovra-trace: geometry end Tovra Library\n");
    // Order follows the y coordinate and not the order of writing: "No clips" at 60 comes before
    // "Copy something" at 90, and the text of the widget "Other" is left out.
    EXPECT_EQ(trace->texts("Tovra Library", "EmptyState"), (QStringList{"No clips", "Copy something"}));
    EXPECT_FALSE(quick.waitForState("library", "selected", "1"));
}

}  // namespace
}  // namespace tovra::test
