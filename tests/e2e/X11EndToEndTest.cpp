// End-to-end tests of the clipboard, frontmost-application and paste pieces on a real X server.
// Each test waits for conditions with a deadline and kills every process it starts.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QTimer>
#include <QWidget>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "capture/PasteboardSnapshotParser.h"
#include "paste/PasteAction.h"
#include "platform/linux/LinuxPasteboard.h"
#include "platform/linux/X11ClipboardWatchers.h"
#include "platform/linux/X11Connection.h"
#include "platform/linux/X11FrontmostApplication.h"
#include "platform/linux/X11SyntheticKeyboard.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"
#include "tests/support/BytesOf.h"
#include "tests/support/qt/ChildProcess.h"
#include "tests/support/qt/WaitUntil.h"

namespace tovra {
namespace {

constexpr std::chrono::milliseconds kDeadline{15000};
using test::ChildProcess;

using test::b;
QString q(const std::filesystem::path& path) { return QString::fromStdString(path.string()); }

// Every wait and every helper process of these tests is bounded by the one deadline.
bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds deadline = kDeadline) {
    return test::waitUntil(condition, deadline);
}

std::unique_ptr<ChildProcess> spawn(const QString& program, const QStringList& args,
                                    const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
    return std::make_unique<ChildProcess>(program, args, env, kDeadline);
}

// Runs a short command to its end while the event loop keeps serving our clipboard.
QByteArray runToEnd(const QString& program, const QStringList& args) {
    const auto child = spawn(program, args);
    EXPECT_TRUE(child->started()) << program.toStdString();
    EXPECT_TRUE(child->waitForExit()) << program.toStdString();
    return child->standardOutput();
}

class X11EndToEndTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server";
        x11 = X11Connection::open("xcb");
        ASSERT_TRUE(x11);
        pasteboard = std::make_unique<LinuxPasteboard>(QGuiApplication::clipboard());
        keyboard = std::make_unique<X11SyntheticKeyboard>(x11, QGuiApplication::clipboard());
        frontmost = std::make_unique<X11FrontmostApplication>(x11);
        action = std::make_unique<PasteAction>(*pasteboard, *keyboard);
        ASSERT_TRUE(waitUntil([&] { return !pasteboard->isReading(); }));
    }

    // A helper window; waits until the window manager reports it frontmost.
    std::unique_ptr<ChildProcess> startWindow(const QString& resourceName, const QStringList& args,
                                              std::optional<RunningApplication>* app = nullptr) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("RESOURCE_NAME", resourceName);
        env.insert("QT_QPA_PLATFORM", "xcb");
        auto child = spawn(TOVRA_HELPER_WINDOW, args, env);
        EXPECT_TRUE(child->started());
        EXPECT_TRUE(child->waitForLine([](const QString& l) { return l.startsWith("ready "); }));
        std::optional<RunningApplication> front;
        EXPECT_TRUE(waitUntil([&] {
            front = frontmost->frontmostApplication();
            return front && front->processID == child->pid();
        })) << "helper never became frontmost";
        // In front by the window manager's word is not yet focused: keys sent in between (on a
        // busy machine) reached no window. A user's application has its focus long before a paste.
        EXPECT_TRUE(child->waitForLine([](const QString& l) { return l == "focused"; })) << "helper never got the focus";
        if (app) *app = front;
        return child;
    }

    // xclip owning the clipboard with `data` under `target` (its default when empty).
    std::unique_ptr<ChildProcess> xclipCopy(const QString& target, const Bytes& data) {
        const auto file = dir / ("input" + std::to_string(++inputs_));
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(data.data()),
                                                    static_cast<std::streamsize>(data.size()));
        QStringList args{"-quiet", "-selection", "clipboard", "-i", q(file)};
        if (!target.isEmpty()) args << "-t" << target;
        auto child = spawn("xclip", args);
        EXPECT_TRUE(child->started());
        return child;
    }

    bool waitForItems(const std::vector<PasteboardItem>& expected) {
        return waitUntil([&] { return !pasteboard->isReading() && pasteboard->items() == expected; });
    }

    test::TempDir dir;
    std::shared_ptr<X11Connection> x11;
    std::unique_ptr<LinuxPasteboard> pasteboard;
    std::unique_ptr<X11SyntheticKeyboard> keyboard;
    std::unique_ptr<X11FrontmostApplication> frontmost;
    std::unique_ptr<PasteAction> action;

private:
    int inputs_ = 0;
};

Bytes pngBytes() {
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return Bytes(bytes.begin(), bytes.end());
}

TEST_F(X11EndToEndTest, ExternalCopiesArriveWithTheirTypesAndItems) {
    const std::string a = "file://" + (dir / "a.txt").string();
    const std::string bc = "file://" + (dir / "b%20c.txt").string();
    const Bytes png = pngBytes();
    Bytes large(12u * 1024 * 1024);
    for (std::size_t i = 0; i < large.size(); ++i) large[i] = static_cast<std::uint8_t>(i * 7 + i / 4096);
    struct Case {
        QString target;
        Bytes data;
        std::vector<PasteboardItem> expected;
    };
    const std::vector<Case> cases{
        {"", b("plain text \xc3\xa9"), {{{"public.utf8-plain-text", b("plain text \xc3\xa9")}}}},
        {"text/html", b("<b>bold</b>"), {{{"public.html", b("<b>bold</b>")}}}},
        {"image/png", png, {{{"public.png", png}}}},
        // Large enough that the owner hands it over in increments.
        {"image/tiff", large, {{{"public.tiff", large}}}},
        {"text/uri-list", b(a + "\r\n" + bc + "\r\n"), {{{"public.file-url", b(a)}}, {{"public.file-url", b(bc)}}}},
    };
    for (const Case& c : cases) {
        const std::int64_t before = pasteboard->changeCount();
        auto owner = xclipCopy(c.target, c.data);
        EXPECT_TRUE(waitForItems(c.expected)) << c.target.toStdString();
        EXPECT_GT(pasteboard->changeCount(), before);
    }
}

TEST_F(X11EndToEndTest, OurWriteCarriesMarkerAndPlainText) {
    ASSERT_TRUE(action->writeItems({{{"public.html", b("<p>Hi <b>there</b></p>")}}}, *pasteboard));
    const QList<QByteArray> targets = runToEnd("xclip", {"-o", "-selection", "clipboard", "-t", "TARGETS"}).split('\n');
    for (const char* expected : {"application/x-tovra-self", "text/html", "text/plain", "UTF8_STRING"})
        EXPECT_TRUE(targets.contains(expected)) << expected;
    EXPECT_EQ(runToEnd("xclip", {"-o", "-selection", "clipboard", "-t", "application/x-tovra-self"}),
              QByteArray("\x01", 1));
    EXPECT_EQ(runToEnd("xclip", {"-o", "-selection", "clipboard", "-t", "UTF8_STRING"}), "Hi there");
    EXPECT_EQ(runToEnd("xclip", {"-o", "-selection", "clipboard", "-t", "text/html"}), "<p>Hi <b>there</b></p>");
}

// The password manager's hint marks a copy whatever its place among the offered types: one
// offered after 300 others (more than whose data we read) is seen as well.
TEST_F(X11EndToEndTest, PasswordManagerCopyIsConcealed) {
    const auto concealed = [&] {
        const auto items = pasteboard->items();
        if (pasteboard->isReading() || !items || items->size() != 1) return false;
        std::set<std::string> types;
        for (const auto& entry : items->front()) types.insert(entry.uti);
        return PasteboardSnapshotParser().shouldSkip(types, {}, std::nullopt) ==
               PasteboardSnapshotParser::SkipReason::concealed;
    };
    auto owner = startWindow("keepass", {"--class", "PasswordSafe", "--copy", "text/plain=hunter2", "--copy",
                                         "x-kde-passwordManagerHint=secret"});
    EXPECT_TRUE(waitUntil(concealed)) << "hint among a few types";

    auto plain = xclipCopy("", b("between the two"));
    ASSERT_TRUE(waitForItems({{{"public.utf8-plain-text", b("between the two")}}}));
    const auto rogue = spawn(TOVRA_ROGUE_OWNER, {"hiddenhint"});
    ASSERT_TRUE(rogue->waitForLine([](const QString& l) { return l == "owned"; }));
    EXPECT_TRUE(waitUntil(concealed)) << "hint after 300 other types";
}

// Of an owner's very long list of types, the text listed after hundreds of others is still read.
TEST_F(X11EndToEndTest, TextListedAfterHundredsOfOtherTypesIsRead) {
    const auto rogue = spawn(TOVRA_ROGUE_OWNER, {"buriedtext"});
    ASSERT_TRUE(rogue->waitForLine([](const QString& l) { return l == "owned"; }));
    const auto text = [&] {
        for (const PasteboardItem& item : pasteboard->items().value_or(std::vector<PasteboardItem>{})) {
            for (const PasteboardEntry& entry : item) {
                if (entry.uti == "public.utf8-plain-text") return std::string(entry.data.begin(), entry.data.end());
            }
        }
        return std::string();
    };
    EXPECT_TRUE(waitUntil([&] { return text() == "found past the others"; })) << text();
}

// The application that copied is the one the clipboard's owner belongs to: Qt programs own it
// with a hidden helper window, which names their application as their own windows do; a tool
// without a window of its own (xclip) names none.
TEST_F(X11EndToEndTest, TheClipboardOwnerNamesTheApplicationThatCopied) {
    std::optional<RunningApplication> safe;
    auto owner = startWindow("keepass", {"--class", "PasswordSafe", "--copy", "text/plain=hunter2"}, &safe);
    ASSERT_TRUE(safe);
    ASSERT_TRUE(waitForItems({{{"public.utf8-plain-text", b("hunter2")}}}));
    const std::uint64_t ownerWindow = pasteboard->ownerHandle();
    ASSERT_NE(ownerWindow, 0u);
    EXPECT_NE(ownerWindow, safe->handle) << "Qt owns the clipboard with a helper window";

    // The user switches to another application right after copying.
    std::optional<RunningApplication> other;
    auto notes = startWindow("notes", {"--class", "TovraNotes"}, &other);
    ASSERT_TRUE(other);
    const auto copied = frontmost->applicationOwning(ownerWindow);
    ASSERT_TRUE(copied);
    EXPECT_EQ(copied->source, safe->source);
    EXPECT_EQ(copied->processID, safe->processID);
    EXPECT_NE(frontmost->frontmostApplication()->source, safe->source);

    auto tool = xclipCopy("", b("from a terminal"));
    ASSERT_TRUE(waitForItems({{{"public.utf8-plain-text", b("from a terminal")}}}));
    ASSERT_NE(pasteboard->ownerHandle(), 0u);
    EXPECT_EQ(frontmost->applicationOwning(pasteboard->ownerHandle()), std::nullopt);
}

TEST_F(X11EndToEndTest, FrontmostApplicationIsIdentifiedWithoutItsTitle) {
    const auto dataHome = dir / "data";
    std::filesystem::create_directories(dataHome / "applications");
    std::ofstream(dataHome / "applications/org.example.Helper.desktop") << "[Desktop Entry]\nName=Example Helper\n";
    test::ScopedEnv home("XDG_DATA_HOME", dataHome.string());
    test::ScopedEnv dirs("XDG_DATA_DIRS", (dir / "none").string());
    struct Case {
        QString idProperty;  // set on the window by its toolkit, empty for none
        QString idValue;
        SourceApp expected;
    };
    const std::vector<Case> cases{
        {"", "", {"TovraHelper", "TovraHelper"}},
        {"_GTK_APPLICATION_ID", "org.example.Helper", {"org.example.Helper", "Example Helper"}},
        {"_KDE_NET_WM_DESKTOP_FILE", "org.example.Helper", {"org.example.Helper", "Example Helper"}},
    };
    for (const Case& c : cases) {
        std::optional<RunningApplication> app;
        auto helper = startWindow("tovrahelper", {"--class", "TovraHelper", "--title", "Private Report 2026"}, &app);
        ASSERT_TRUE(app);
        if (!c.idProperty.isEmpty()) {
            runToEnd("xprop", {"-id", QString::number(app->handle), "-f", c.idProperty, "8u", "-set", c.idProperty,
                               c.idValue});
            app = frontmost->frontmostApplication();
            ASSERT_TRUE(app);
        }
        EXPECT_EQ(app->processID, helper->pid());
        EXPECT_EQ(app->source, c.expected) << c.idProperty.toStdString();
        EXPECT_FALSE(frontmost->isTerminated(*app));
        helper->stop();
        EXPECT_TRUE(waitUntil([&] { return frontmost->isTerminated(*app); }));
        EXPECT_FALSE(frontmost->activate(*app));
    }
}

// Our own windows carry the program's identifier, so it never becomes its own paste target.
TEST_F(X11EndToEndTest, OwnWindowHasTheProgramsIdentifier) {
    QGuiApplication::setDesktopFileName("app.tovra");
    QWidget window;
    window.setWindowTitle("Tovra panel");
    window.show();
    window.activateWindow();
    std::optional<RunningApplication> app;
    ASSERT_TRUE(waitUntil([&] {
        app = frontmost->frontmostApplication();
        return app && app->processID == QCoreApplication::applicationPid();
    }));
    EXPECT_EQ(app->source.bundleID, "app.tovra");
}

TEST_F(X11EndToEndTest, WriteActivateAndPasteReachTheRememberedApplication) {
    ASSERT_TRUE(keyboard->isTrusted());
    std::optional<RunningApplication> target;
    auto editor = startWindow("editor", {"--class", "TovraEditor"}, &target);
    ASSERT_TRUE(target);
    auto other = startWindow("other", {"--class", "TovraOther"});

    action->writeToPasteboard("public.utf8-plain-text", b("pasted by tovra"), false);
    ASSERT_TRUE(frontmost->activate(*target));
    ASSERT_TRUE(waitUntil([&] {
        const auto front = frontmost->frontmostApplication();
        return front && front->processID == target->processID;
    }));

    // The user still holds Shift from a shortcut: the keystroke waits until it is released.
    runToEnd("xdotool", {"keydown", "Shift_L"});
    ASSERT_TRUE(keyboard->modifiersHeld());
    std::optional<KeystrokeOutcome> posted;
    action->synthesizePaste([&](KeystrokeOutcome outcome) { posted = outcome; });
    EXPECT_FALSE(posted.has_value()) << "posted while a modifier was held";
    runToEnd("xdotool", {"keyup", "Shift_L"});
    ASSERT_TRUE(waitUntil([&] { return posted.has_value(); }));
    EXPECT_EQ(*posted, KeystrokeOutcome::posted);
    EXPECT_TRUE(editor->waitForLine([](const QString& l) { return l == "text pasted by tovra"; }));
    EXPECT_FALSE(other->hasLine([](const QString& l) { return l.startsWith("text "); }));
}

// A program that keeps the list of the clipboard's formats for a while (LibreOffice, for about
// two seconds) pastes a clip written within that time in a format of the previous one: a plain
// text after an HTML clip was asked for as HTML, which it no longer has, and the program said
// "Requested clipboard format is not available". The keystroke now waits until no list of an
// earlier clip of ours is in use.
TEST_F(X11EndToEndTest, APasteWaitsUntilProgramsDropTheListOfThePreviousClip) {
    X11ClipboardWatchers watchers(x11, QGuiApplication::clipboard());
    keyboard->setClipboardWatchers(&watchers);
    const auto target = spawn(TOVRA_CACHING_TARGET, {"2000"});
    ASSERT_TRUE(target->waitForLine([](const QString& l) { return l.startsWith("ready "); }));
    ASSERT_TRUE(waitUntil([&] {
        const auto front = frontmost->frontmostApplication();
        return front && front->processID == target->pid();
    }));
    const auto listings = [&] { return target->standardOutput().count("listed "); };
    // What its pastes got, in order.
    const auto pastes = [&] {
        QStringList got;
        for (const QByteArray& line : target->standardOutput().split('\n'))
            if (line.startsWith("pasted ") || line.startsWith("refused ")) got << QString::fromUtf8(line);
        return got;
    };
    const auto paste = [&] {
        std::optional<KeystrokeOutcome> outcome;
        const auto before = pastes().size();
        keyboard->postPaste([&](KeystrokeOutcome o) { outcome = o; });
        EXPECT_TRUE(waitUntil([&] { return outcome.has_value() && pastes().size() > before; }));
        EXPECT_EQ(outcome, KeystrokeOutcome::posted);
        return pastes().value(before).toStdString();
    };

    ASSERT_TRUE(action->writeItems({{{"public.html", b("<b>rich</b>")}, {"public.utf8-plain-text", b("rich")}}},
                                   *pasteboard));
    EXPECT_EQ(paste(), "pasted text/html <b>rich</b>");

    // A plain text right after it: without the wait the program asked for the HTML of its old
    // list and got nothing. The wait ends as soon as the old list is out of use.
    action->writeToPasteboard("public.utf8-plain-text", b("plain"), false);
    EXPECT_EQ(paste(), "pasted UTF8_STRING plain") << target->standardOutput().toStdString();
    EXPECT_EQ(listings(), 2);

    // Another plain text right after: the program's list names the formats it offers, so the
    // keystroke goes out at once and the program gets the new text from its old list.
    action->writeToPasteboard("public.utf8-plain-text", b("plain again"), false);
    std::optional<KeystrokeOutcome> outcome;
    const auto before = pastes().size();
    keyboard->postPaste([&](KeystrokeOutcome o) { outcome = o; });
    EXPECT_EQ(outcome, KeystrokeOutcome::posted) << "the keystroke waited";
    ASSERT_TRUE(waitUntil([&] { return pastes().size() > before; }));
    EXPECT_EQ(pastes().value(before).toStdString(), "pasted UTF8_STRING plain again");
    EXPECT_EQ(listings(), 2);
}

// A paste called off while the keystroke waits for the modifiers (a lock, say) posts nothing.
TEST_F(X11EndToEndTest, AKeystrokeCalledOffWhileModifiersAreHeldIsNotPosted) {
    auto window = startWindow("notes", {"--class", "TovraNotes"});
    runToEnd("xdotool", {"keydown", "Control_L"});
    bool wanted = true;
    std::optional<KeystrokeOutcome> calledOff;
    keyboard->postPaste([&](KeystrokeOutcome outcome) { calledOff = outcome; }, [&] { return wanted; });
    EXPECT_FALSE(calledOff.has_value()) << "posted while a modifier was held";
    wanted = false;
    runToEnd("xdotool", {"keyup", "Control_L"});
    ASSERT_TRUE(waitUntil([&] { return calledOff.has_value(); }));
    EXPECT_EQ(*calledOff, KeystrokeOutcome::calledOff);

    // A keystroke still wanted arrives; it is the only one.
    std::optional<KeystrokeOutcome> posted;
    keyboard->postPaste([&](KeystrokeOutcome outcome) { posted = outcome; }, [] { return true; });
    ASSERT_TRUE(waitUntil([&] { return posted.has_value(); }));
    EXPECT_EQ(*posted, KeystrokeOutcome::posted);
    ASSERT_TRUE(window->waitForLine([](const QString& l) { return l == "key 4000000 56"; }));
    EXPECT_EQ(window->standardOutput().count("key 4000000 56\n"), 1);
}

// A program that quits soon after handing over its copy leaves the clipboard without an
// owner: the copy read from it stays the content, counted once.
TEST_F(X11EndToEndTest, ACopyWhoseOwnerQuitsOnceItIsReadStays) {
    auto before = xclipCopy("", b("before"));
    ASSERT_TRUE(waitForItems({{{"public.utf8-plain-text", b("before")}}}));
    const std::int64_t count = pasteboard->changeCount();
    const auto fleeting = spawn(TOVRA_ROGUE_OWNER, {"fleeting"});
    ASSERT_TRUE(fleeting->waitForExit()) << "the owner was never asked for its text";
    ASSERT_TRUE(waitUntil([&] { return !pasteboard->isReading(); }));
    QCoreApplication::processEvents();
    const std::vector<PasteboardItem> items = pasteboard->items().value_or(std::vector<PasteboardItem>{});
    ASSERT_EQ(items.size(), 1u);
    ASSERT_EQ(items[0].size(), 1u);
    EXPECT_EQ(items[0][0].uti, "public.utf8-plain-text");
    EXPECT_EQ(std::string(items[0][0].data.begin(), items[0][0].data.end()), "copied, then gone");
    EXPECT_EQ(pasteboard->changeCount(), count + 1);
}

// Someone waiting for the clipboard's content is answered once the read under way ends, by
// the event loop, never by a read of their own.
TEST_F(X11EndToEndTest, WhenReadWaitsForTheReadUnderWay) {
    const auto rogue = spawn(TOVRA_ROGUE_OWNER, {"silent"});
    ASSERT_TRUE(rogue->waitForLine([](const QString& l) { return l == "owned"; }));
    ASSERT_TRUE(waitUntil([&] { return pasteboard->isReading(); }));
    std::optional<PasteboardContent> got;
    pasteboard->whenRead([&](PasteboardContent items) { got = std::move(items); });
    EXPECT_FALSE(got.has_value()) << "answered before the read ended";
    ASSERT_TRUE(waitUntil([&] { return got.has_value(); }));
    EXPECT_FALSE(pasteboard->isReading());
    EXPECT_EQ(*got, pasteboard->sharedItems()) << "handed the content itself, not a copy";

    auto owner = xclipCopy("", b("fresh copy"));
    ASSERT_TRUE(waitForItems({{{"public.utf8-plain-text", b("fresh copy")}}}));
    got.reset();
    pasteboard->whenRead([&](PasteboardContent items) { got = std::move(items); });
    ASSERT_TRUE(got.has_value()) << "nothing being read: answered at once";
    ASSERT_TRUE(*got);
    EXPECT_EQ(**got, (std::vector<PasteboardItem>{{{"public.utf8-plain-text", b("fresh copy")}}}));
}

// A modifier that stays down holds the keystroke back for about a second, not for ever, and
// then no keystroke goes out at all: with Meta still down a Qt program would read Ctrl+Meta+V
// and paste nothing, while the user was told it was pasted.
TEST_F(X11EndToEndTest, ModifierHeldForeverMeansNoKeystroke) {
    auto window = startWindow("notes", {"--class", "TovraNotes"});
    runToEnd("xdotool", {"keydown", "Super_L"});
    std::optional<KeystrokeOutcome> outcome;
    QElapsedTimer timer;
    timer.start();
    keyboard->postPaste([&](KeystrokeOutcome o) { outcome = o; });
    const bool finished = waitUntil([&] { return outcome.has_value(); }, std::chrono::milliseconds(5000));
    const qint64 elapsed = timer.elapsed();
    runToEnd("xdotool", {"keyup", "Super_L"});
    ASSERT_TRUE(finished);
    EXPECT_EQ(*outcome, KeystrokeOutcome::modifiersHeld);
    EXPECT_GE(elapsed, 900);

    // No V reached the window: the keystroke posted now is the only one it sees.
    std::optional<KeystrokeOutcome> next;
    keyboard->postPaste([&](KeystrokeOutcome o) { next = o; });
    ASSERT_TRUE(waitUntil([&] { return next.has_value(); }));
    EXPECT_EQ(*next, KeystrokeOutcome::posted);
    ASSERT_TRUE(window->waitForLine([](const QString& l) { return l == "key 4000000 56"; }));
    EXPECT_EQ(window->standardOutput().count(" 56\n"), 1) << window->standardOutput().toStdString();
}

// Terminals get Ctrl+Shift+V (Ctrl+V is a control character there); xterm and the rxvt
// family, which paste only PRIMARY, get Shift+Insert with our text put on PRIMARY as well.
TEST_F(X11EndToEndTest, TerminalsGetTheirOwnPasteKeys) {
    struct Case {
        QString resourceName;
        QString wmClass;
        QString expectedKey;  // Qt modifiers and key, hexadecimal
    };
    const std::vector<Case> cases{
        {"notes", "TovraNotes", "4000000 56"},                // Ctrl+V
        {"gnome-terminal-server", "Gnome-terminal", "6000000 56"},  // Ctrl+Shift+V
        {"xterm", "XTerm", "2000000 1000006"},                // Shift+Insert
        {"urxvt", "URxvt", "2000000 1000006"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wmClass.toStdString());
        const std::string text = "for " + c.wmClass.toStdString();
        action->writeToPasteboard("public.utf8-plain-text", b(text), false);
        auto window = startWindow(c.resourceName, {"--class", c.wmClass});
        std::optional<KeystrokeOutcome> posted;
        keyboard->postPaste([&](KeystrokeOutcome outcome) { posted = outcome; });
        ASSERT_TRUE(waitUntil([&] { return posted.has_value(); }));
        EXPECT_EQ(*posted, KeystrokeOutcome::posted);
        EXPECT_TRUE(window->waitForLine([&](const QString& l) { return l == "key " + c.expectedKey; }));
        if (c.expectedKey.startsWith("2000000")) {
            EXPECT_EQ(runToEnd("xclip", {"-o", "-selection", "primary"}), QByteArray::fromStdString(text));
            // Marked as ours, like the clipboard's content.
            EXPECT_TRUE(runToEnd("xclip", {"-o", "-selection", "primary", "-t", "TARGETS"}).contains("application/x-tovra-self"));
        }
    }
    // Offered on PRIMARY for the paste only, not to every middle click afterwards.
    // (Asked of the server, not by asking for the text: a request crossing the hand-back
    // makes Qt warn.)
    const auto primaryOwner = [&] {
        xcb_connection_t* c = x11->xcb();
        xcb_get_selection_owner_reply_t* reply =
            xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, x11->atom("PRIMARY")), nullptr);
        xcb_window_t owner = XCB_WINDOW_NONE;
        if (reply) owner = reply->owner;
        std::free(reply);
        return owner;
    };
    EXPECT_NE(primaryOwner(), xcb_window_t(XCB_WINDOW_NONE));
    EXPECT_TRUE(waitUntil([&] { return primaryOwner() == XCB_WINDOW_NONE; },
                          X11SyntheticKeyboard::primaryOffer + std::chrono::milliseconds(5000)));

    // Nothing of ours on the clipboard: Shift+Insert would paste whatever PRIMARY held.
    auto owner = xclipCopy("", b("someone else's"));
    ASSERT_TRUE(waitForItems({{{"public.utf8-plain-text", b("someone else's")}}}));
    auto window = startWindow("xterm", {"--class", "XTerm"});
    std::optional<KeystrokeOutcome> posted;
    keyboard->postPaste([&](KeystrokeOutcome outcome) { posted = outcome; });
    ASSERT_TRUE(waitUntil([&] { return posted.has_value(); }));
    EXPECT_EQ(*posted, KeystrokeOutcome::failed);
}

// An owner that never answers, answers garbage or streams 200 MB stalls neither the event loop
// nor the next copy.
TEST_F(X11EndToEndTest, MisbehavingOwnerNeitherStallsNorHidesTheNextCopy) {
    struct Case {
        QString mode;
        bool copyWhileReading;  // the next copy comes while the bad read is still going on
        std::optional<std::vector<PasteboardItem>> givenUp;  // what the bad change reads as
    };
    const std::vector<Case> cases{
        {"silent", true, std::nullopt},
        {"silent", false, std::nullopt},
        {"garbage", false, std::nullopt},
        {"huge", false, std::vector<PasteboardItem>{{{"public.png", Bytes{}}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode.toStdString());
        // The previous owner has gone (which changes nothing): let its read settle so it is not
        // taken for this one.
        ASSERT_TRUE(waitUntil([&] { return !pasteboard->isReading(); }));
        QElapsedTimer sinceTick;
        qint64 longestGap = 0;
        QTimer ticker;
        ticker.setInterval(5);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            longestGap = std::max(longestGap, sinceTick.restart());
        });
        sinceTick.start();
        ticker.start();

        const std::int64_t before = pasteboard->changeCount();
        const auto rogue = spawn(TOVRA_ROGUE_OWNER, {c.mode});
        ASSERT_TRUE(rogue->waitForLine([](const QString& l) { return l == "owned"; }));
        if (c.copyWhileReading) {
            ASSERT_TRUE(waitUntil([&] { return pasteboard->isReading(); }));
        } else {
            EXPECT_TRUE(waitUntil([&] {
                return pasteboard->changeCount() > before && !pasteboard->isReading() &&
                       pasteboard->items() == c.givenUp;
            })) << "the bad change was not given up in time";
        }
        const std::string text = "after " + c.mode.toStdString();
        auto next = xclipCopy("", b(text));
        EXPECT_TRUE(waitForItems({{{"public.utf8-plain-text", b(text)}}}));
        ticker.stop();
        EXPECT_LT(longestGap, 500) << "the event loop stalled";
    }
}

// A copy larger than the reader takes of one change is listed without its data, and the
// pasteboard says it was left out for its size, whether it came in one answer or in pieces;
// the next copy that fits clears that.
TEST_F(X11EndToEndTest, ACopyOverTheSizeLimitIsToldApart) {
    // One reader, as in the program: xclip serves one transfer at a time, so the fixture's own
    // reader of the 3 MB copy made this one's requests wait past their deadline.
    action.reset();
    pasteboard.reset();
    X11SelectionReader::Limits limits;
    limits.maxBytes = 2048;
    LinuxPasteboard limited(QGuiApplication::clipboard(), LinuxPasteboard::ReadMode::x11, limits);
    const auto noData = [&] {
        const std::optional<std::vector<PasteboardItem>> items = limited.items();
        if (!items || items->empty()) return false;
        for (const PasteboardItem& item : *items)
            for (const PasteboardEntry& entry : item)
                if (!entry.data.empty()) return false;
        return true;
    };
    std::vector<std::unique_ptr<ChildProcess>> owners;  // each gives way to the next
    for (const std::size_t size : {std::size_t{4096}, std::size_t{3'000'000}}) {
        SCOPED_TRACE(size);
        const std::int64_t before = limited.changeCount();
        owners.push_back(xclipCopy("", Bytes(size, 'x')));
        EXPECT_TRUE(waitUntil([&] {
            return limited.changeCount() > before && !limited.isReading() && noData() &&
                   limited.leftOutOverLimit() == std::optional<std::size_t>(2048);
        })) << "not told apart";
    }
    const std::int64_t before = limited.changeCount();
    owners.push_back(xclipCopy("", b("fits")));
    EXPECT_TRUE(waitUntil([&] {
        return limited.changeCount() > before && !limited.isReading() &&
               limited.items() == std::vector<PasteboardItem>{{{"public.utf8-plain-text", b("fits")}}};
    }));
    EXPECT_EQ(limited.leftOutOverLimit(), std::nullopt);
}

// An owner that converts its picture on request may take seconds for a large one: the copy
// keeps the format preferred (the lossless PNG), not the next one offered.
TEST_F(X11EndToEndTest, APictureSlowToConvertIsReadInItsPreferredFormat) {
    const auto owner = spawn(TOVRA_ROGUE_OWNER, {"slowpicture"});
    ASSERT_TRUE(owner->waitForLine([](const QString& l) { return l == "owned"; }));
    EXPECT_TRUE(waitForItems({{{"public.png", b("PNG picture")}, {"public.jpeg", Bytes{}}}}))
        << "read as: " << ::testing::PrintToString(pasteboard->items());
}

// HTML copied elsewhere that names a FIFO converts at once: nothing the markup names is opened.
TEST_F(X11EndToEndTest, CopiedHtmlNamingAFifoConvertsAtOnce) {
    const auto fifo = dir / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string markup = "<html><head><link rel=\"stylesheet\" type=\"text/css\" href=\"" + fifo.string() +
                               "\"></head><body><p><img src=\"file://" + fifo.string() + "\">harmless</p></body></html>";
    auto owner = xclipCopy("text/html", b(markup));
    ASSERT_TRUE(waitForItems({{{"public.html", b(markup)}}}));

    // Should the conversion block on the FIFO, open its other end after a while so the test
    // fails instead of hanging.
    std::mutex mutex;
    std::condition_variable cv;
    bool done = false;
    std::thread watchdog([&] {
        std::unique_lock lock(mutex);
        if (!cv.wait_for(lock, std::chrono::seconds(10), [&] { return done; })) {
            const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) ::close(fd);
        }
    });
    QElapsedTimer timer;
    timer.start();
    const auto items = pasteboard->items();
    const auto text = action->plainText("public.html", items->front().front().data);
    const qint64 elapsed = timer.elapsed();
    {
        std::lock_guard lock(mutex);
        done = true;
    }
    cv.notify_all();
    watchdog.join();
    EXPECT_EQ(text, "harmless");
    EXPECT_LT(elapsed, 5000);
}

}  // namespace
}  // namespace tovra
