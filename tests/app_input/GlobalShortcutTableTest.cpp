/*
 * Checks global shortcuts from stored text to running action, without a real keyboard grab. The
 * first tests cover the ShortcutBindings functions: names, defaults, and which texts count as a
 * usable chord. The fixture then joins real Settings to a GlobalShortcutTable with a fake grabber
 * and a fake keyboard hold. registerHotkeys() makes the table grab the bindings in effect, and a
 * later change in Settings makes it grab again. A press on the fake grabber ends in one of the
 * actions, which write to a shared call list once the event loop runs. Refused bindings are read
 * through problem() and the problemReported signal.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>

#include <vector>

#include "app/input/GlobalShortcutTable.h"
#include "controller/Settings.h"
#include "platform/fake/FakeKeyGrabber.h"
#include "platform/fake/FakeKeyboardHold.h"
#include "tests/support/TempDir.h"

namespace tovra {
namespace {

using N = ShortcutName;

// Modifiers form a bit mask, so a chord is the same whatever order its keys are written in.
constexpr std::uint8_t kShiftSuper = shiftModifier | superModifier;
constexpr std::uint8_t kAltSuper = altModifier | superModifier;
constexpr std::uint8_t kCtrlSuper = controlModifier | superModifier;

// Three spellings are kept apart here: the name used as settings key, Qt's portable text, and the
// text shown to the user. Qt writes the Super key as Meta, so the stored Meta+Shift+V is shown as
// Shift+Super+V.
TEST(GlobalShortcutNames, StoredNamesDefaultsAndRecorders) {
    struct Case {
        ShortcutName name;
        const char* stored;
        const char* portableDefault;
        const char* shown;
        bool recorder;
    } cases[] = {
        {N::quickPaste, "quickPaste", "Meta+Shift+V", "Shift+Super+V", true},
        {N::togglePause, "togglePause", "", "", true},
        {N::captureScreenshot, "captureScreenshot", "", "", true},
        {N::toggleShelf, "toggleShelf", "Meta+Alt+V", "Alt+Super+V", true},
        {N::toggleFloatingShelf, "toggleFloatingShelf", "Meta+Alt+S", "Alt+Super+S", true},
        {N::panicWipe, "panicWipe", "", "", true},
        {N::recent0, "recentClip0", "Meta+Ctrl+0", "Ctrl+Super+0", false},
        {N::recent1, "recentClip1", "Meta+Ctrl+1", "Ctrl+Super+1", false},
        {N::recent5, "recentClip5", "Meta+Ctrl+5", "Ctrl+Super+5", false},
        {N::recent9, "recentClip9", "Meta+Ctrl+9", "Ctrl+Super+9", false},
    };
    // Names are checked in both directions, so that a binding saved under a name is found again
    // for the same shortcut.
    for (const Case& c : cases) {
        EXPECT_EQ(ShortcutBindings::storedName(c.name), c.stored);
        EXPECT_EQ(ShortcutBindings::fromStoredName(c.stored), c.name);
        const QKeySequence d = ShortcutBindings::defaultShortcut(c.name);
        EXPECT_EQ(d.toString(QKeySequence::PortableText), c.portableDefault) << c.stored;
        EXPECT_EQ(ShortcutBindings::displayText(d), c.shown) << c.stored;
        EXPECT_EQ(GlobalShortcutTable::hasRecorder(c.name), c.recorder) << c.stored;
    }
    // The recent clips end at index 9, and stored names are case-sensitive; an unknown name gives
    // no value instead of some default.
    EXPECT_FALSE(ShortcutBindings::fromStoredName("recentClip10").has_value());
    EXPECT_FALSE(ShortcutBindings::fromStoredName("QuickPaste").has_value());

    // Sixteen names in registration order; the recent clips in index order.
    const auto& all = ShortcutBindings::allNames();
    ASSERT_EQ(all.size(), 16u);
    EXPECT_EQ(all[0], N::quickPaste);
    EXPECT_EQ(all[5], N::panicWipe);
    // Six named shortcuts come first, so recent clip i sits at 6 + i: clip 0 at index 6, clip 9 at
    // index 15, the last of the sixteen.
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(ShortcutBindings::recentClips()[i], all[6 + i]);
        EXPECT_EQ(ShortcutBindings::storedName(ShortcutBindings::recentClips()[i]),
                  QString("recentClip%1").arg(i));
    }
}

TEST(GlobalShortcutNames, StoredTextMeaning) {
    struct Case {
        // No value and an empty string differ: the first means the default applies, the second
        // that the user switched the shortcut off.
        std::optional<QString> stored;
        const char* portable;  // the binding in effect
        // Tells a text that cannot be used from a cleared one, as both give an empty sequence.
        bool unreadable;
    } cases[] = {
        {std::nullopt, "Meta+Shift+V", false},  // never recorded: the default
        {QString(""), "", false},                 // cleared
        {QString("Meta+Shift+K"), "Meta+Shift+K", false},
        {QString("Shift+Meta+k"), "Meta+Shift+K", false},
        {QString("F12"), "F12", false},
        {QString("Ctrl+Alt+Del"), "Ctrl+Alt+Del", false},
        {QString("garbage"), "", true},
        {QString("Meta+Bogus"), "", true},
        {QString("Ctrl+A, Ctrl+B"), "", true},  // several chords cannot be grabbed
        {QString("Ctrl+Shift"), "", true},      // modifiers alone
        {QString("Shift+"), "", true},
        {QString("Num+5"), "", true},           // a keypad key
        // Grabbed from the whole desktop, a key typed in every program never reaches it: a
        // chord needs Ctrl, Alt or Super; Shift alone makes a capital. Function keys may
        // stand alone.
        {QString("a"), "", true},
        {QString("Space"), "", true},
        {QString("Return"), "", true},
        {QString("Shift+A"), "", true},
        {QString("Shift+Return"), "", true},
        {QString("Alt+Space"), "Alt+Space", false},
        {QString("Ctrl+Return"), "Ctrl+Return", false},
        {QString("Meta+A"), "Meta+A", false},
        {QString("F1"), "F1", false},
        {QString("F35"), "F35", false},
        {QString("Shift+F5"), "Shift+F5", false},
    };
    // The name passed in matters only for its default, which the unset row expects. Comparing
    // portable text also shows the normal form: Shift+Meta+k comes back as Meta+Shift+K.
    for (const Case& c : cases) {
        const auto binding = ShortcutBindings::interpret(N::quickPaste, c.stored);
        EXPECT_EQ(binding.sequence.toString(QKeySequence::PortableText), c.portable) << c.stored.value_or("<unset>").toStdString();
        EXPECT_EQ(binding.unreadable, c.unreadable) << c.stored.value_or("<unset>").toStdString();
    }
    // The grabber works with a key and a modifier mask, not a QKeySequence. Qt's Meta becomes
    // superModifier, and a lone function key has mask 0.
    EXPECT_EQ(ShortcutBindings::chordFor(QKeySequence::fromString("Meta+Ctrl+3")), (KeyChord{Qt::Key_3, kCtrlSuper}));
    EXPECT_EQ(ShortcutBindings::chordFor(QKeySequence::fromString("F12")), (KeyChord{Qt::Key_F12, 0}));
}

// Settings live in a temporary directory, so each test starts with no stored bindings. The table
// is declared last and therefore destroyed first, before the settings, grabber and hold it was
// given.
class GlobalShortcutTableTest : public ::testing::Test {
protected:
    test::TempDir dir;
    Settings settings{QString::fromStdString((dir / "Tovra.conf").string())};
    FakeKeyGrabber grabber;
    FakeKeyboardHold hold;
    std::vector<QString> calls;
    std::unique_ptr<GlobalShortcutTable> table;

    void SetUp() override {
        // Building the table grabs nothing yet. Tests can therefore store bindings or prepare the
        // grabber first and call registerHotkeys() when ready.
        table = std::make_unique<GlobalShortcutTable>(settings, grabber, &hold);
        ShortcutActions actions;
        actions.toggleQuickPaste = [this] { calls.push_back("launcher"); };
        actions.togglePause = [this] { calls.push_back("pause"); };
        actions.captureScreenshot = [this] { calls.push_back("screenshot"); };
        actions.toggleShelf = [this] { calls.push_back("gallery"); };
        actions.toggleFloatingShelf = [this] { calls.push_back("shelf"); };
        actions.confirmPanicWipe = [this] { calls.push_back("wipe?"); };
        // The ten recent-clip shortcuts share one action, which gets the clip's index.
        actions.pasteRecent = [this](int i) { calls.push_back(QString("recent %1").arg(i)); };
        table->setActions(std::move(actions));
    }
    // The user presses and lets go; the action runs from the event loop afterwards.
    std::vector<QString> press(KeyChord chord) {
        calls.clear();
        // Fails the test if the chord is not grabbed. Where a chord is expected to be free, tests
        // ask isGrabbed() or call pressAndRelease() themselves.
        EXPECT_TRUE(grabber.pressAndRelease(chord));
        EXPECT_TRUE(calls.empty()) << "the action must not run inside the key handling";
        // Delivers the queued action; without it the list would still be empty.
        QCoreApplication::processEvents();
        return calls;
    }
};

// What texts name: the binding in effect (a cleared or unreadable one names no key), and the
// ten recent-clip shortcuts in one phrase while they are the digits under one set of keys.
TEST_F(GlobalShortcutTableTest, TextsNameTheBindingsInEffect) {
    using ShortcutBindings::keysText;
    using ShortcutBindings::recentKeysText;
    // These texts come from the settings alone: the table is never registered in this test, so
    // they do not depend on a grab having worked.
    EXPECT_EQ(keysText(settings, N::quickPaste), "Shift+Super+V");
    EXPECT_EQ(keysText(settings, N::togglePause), "");
    EXPECT_EQ(recentKeysText(settings), "Ctrl+Super+0\u20139");
    const auto store = [&](const QString& name, const QString& text) { settings.setShortcutBinding(name, text); };
    store("quickPaste", "Ctrl+Alt+V");
    store("toggleShelf", "");
    // An unreadable text gives no keys, like the cleared one above, and not the default, which is
    // no longer in effect.
    store("toggleFloatingShelf", "Ctrl+Frobnicate+");
    EXPECT_EQ(keysText(settings, N::quickPaste), "Ctrl+Alt+V");
    EXPECT_EQ(keysText(settings, N::toggleShelf), "");
    EXPECT_EQ(keysText(settings, N::toggleFloatingShelf), "");

    const struct {
        std::vector<std::pair<int, QString>> stored;  // recent clip, binding
        QString phrase;
    } cases[] = {
        {{}, "Ctrl+Super+0\u20139"},
        {{{3, "Meta+Ctrl+7"}}, "Ctrl+Super+0, Ctrl+Super+1, Ctrl+Super+2, Ctrl+Super+7, Ctrl+Super+4, Ctrl+Super+5, "
                               "Ctrl+Super+6, Ctrl+Super+7, Ctrl+Super+8, Ctrl+Super+9"},
        {{{0, ""}, {1, ""}, {2, ""}, {3, ""}, {4, ""}, {5, ""}, {6, ""}, {7, ""}, {8, "Alt+F2"}, {9, ""}}, "Alt+F2"},
        {{{0, ""}, {1, ""}, {2, ""}, {3, ""}, {4, ""}, {5, ""}, {6, ""}, {7, ""}, {8, ""}, {9, ""}}, ""},
    };
    for (const auto& c : cases) {
        // Removes what the previous row stored, so that a row starts from the ten defaults. The
        // second row then moves only clip 3 to the digit 7: the digits no longer match the clips,
        // so the keys are listed one by one, with Ctrl+Super+7 twice. In the third row the nine
        // cleared clips drop out and only Alt+F2 is left.
        for (int i = 0; i < 10; ++i) settings.resetShortcutBinding(QStringLiteral("recentClip%1").arg(i));
        for (const auto& [index, text] : c.stored) store(QStringLiteral("recentClip%1").arg(index), text);
        EXPECT_EQ(recentKeysText(settings), c.phrase);
    }
}

TEST_F(GlobalShortcutTableTest, RegistersTheDefaultsAndDispatchesEachToItsAction) {
    table->registerHotkeys(false);
    EXPECT_EQ(grabber.grabCount(), 13u);  // three named defaults and ten recent clips
    EXPECT_EQ(press({Qt::Key_V, kShiftSuper}), std::vector<QString>{"launcher"});
    EXPECT_EQ(press({Qt::Key_V, kAltSuper}), std::vector<QString>{"gallery"});
    EXPECT_EQ(press({Qt::Key_S, kAltSuper}), std::vector<QString>{"shelf"});
    for (int i = 0; i < 10; ++i) {
        // Qt's digit key codes follow one another, so Key_0 + i is the key for clip i.
        EXPECT_EQ(press({Qt::Key_0 + i, kCtrlSuper}), std::vector<QString>{QString("recent %1").arg(i)});
    }
    EXPECT_FALSE(grabber.pressAndRelease({Qt::Key_V, kCtrlSuper})) << "no binding, no grab";

    // Attempts are compared, not grabs held: letting everything go and grabbing it again would
    // leave the number of grabs at 13 and hide the second registration.
    const int attempts = grabber.grabAttempts();
    table->registerHotkeys(false);  // once per process
    EXPECT_EQ(grabber.grabAttempts(), attempts);
}

// The launcher's and the gallery's shortcuts hold the keyboard the moment they are released,
// before their action runs: keys typed meanwhile wait for the panel, which claims the hold as
// it shows. A toggle that closes the panel (nothing claims it) lets go right after its action;
// other shortcuts never hold.
TEST_F(GlobalShortcutTableTest, TheLauncherAndGalleryShortcutsHoldTheKeyboardForThePanelTheyOpen) {
    bool panelShows = true;
    std::vector<KeyboardHold::State> atAction;
    // Makes an action that notes the hold's state as it runs and then claims the hold, as a panel
    // does when it shows. The name is captured by value because the parameter is gone by the time
    // the action runs.
    const auto opening = [&](const char* name) {
        return [&, name] {
            calls.push_back(name);
            atAction.push_back(hold.state());
            if (panelShows) hold.claim();
        };
    };
    ShortcutActions actions;
    actions.toggleQuickPaste = opening("launcher");
    actions.toggleShelf = opening("gallery");
    // Pause gets the same claiming action although it opens no panel. Its row expects the hold to
    // be free and no steps, so a hold begun by mistake would show up as an extra step.
    actions.togglePause = opening("pause");
    actions.pasteRecent = [&](int) { atAction.push_back(hold.state()); };
    // Takes the place of the actions from SetUp(); the ones not set here stay empty, so only the
    // four above may be pressed.
    table->setActions(std::move(actions));
    table->registerHotkeys(false);
    settings.setShortcutBinding("togglePause", "Meta+P");

    using S = KeyboardHold::State;
    const struct {
        KeyChord chord;
        bool panelShows;
        S atAction;
        std::vector<std::string> steps;
    } cases[] = {
        {{Qt::Key_V, kShiftSuper}, true, S::held, {"hold", "claim"}},
        {{Qt::Key_V, kAltSuper}, true, S::held, {"hold", "claim"}},
        {{Qt::Key_V, kShiftSuper}, false, S::held, {"hold", "release"}},  // it closed the launcher
        {{Qt::Key_P, superModifier}, true, S::free, {}},
        {{Qt::Key_3, kCtrlSuper}, true, S::free, {}},
    };
    for (const auto& c : cases) {
        // A row whose panel showed leaves the hold claimed. It is released first and the steps are
        // cleared second, so that this release does not count among the steps of the next row.
        hold.release();
        hold.clearSteps();
        atAction.clear();
        panelShows = c.panelShows;
        press(c.chord);
        // Stops before the index below if the action did not run exactly once.
        ASSERT_EQ(atAction.size(), 1u);
        EXPECT_EQ(atAction[0], c.atAction) << c.chord.key;
        EXPECT_EQ(hold.steps(), c.steps) << c.chord.key;
    }

    // Where the keyboard cannot be held (another program grabs it), the panel opens all the same.
    hold.release();
    // Holding the keyboard is an extra: when it is refused, the action still has to run and no
    // hold may remain.
    hold.setRefused(true);
    EXPECT_EQ(press({Qt::Key_V, kShiftSuper}), std::vector<QString>{"launcher"});
    EXPECT_EQ(hold.state(), S::free);
}

TEST_F(GlobalShortcutTableTest, DemoModeRegistersNothing) {
    // The argument is the demo mode. It also has to switch off the reaction to settings, so a
    // binding stored afterwards must not lead to a grab attempt.
    table->registerHotkeys(true);
    EXPECT_EQ(grabber.grabAttempts(), 0);
    EXPECT_FALSE(table->isRegistered());
    settings.setShortcutBinding("togglePause", "Meta+P");
    EXPECT_EQ(grabber.grabAttempts(), 0);
}

TEST_F(GlobalShortcutTableTest, StoredBindingsRecordedClearedAndChangedWhileRunning) {
    // Stored before registering, so the first round of grabs already has to use these bindings in
    // place of the defaults.
    settings.setShortcutBinding("quickPaste", "");
    settings.setShortcutBinding("togglePause", "Meta+P");
    settings.setShortcutBinding("captureScreenshot", "Meta+Shift+4");
    settings.setShortcutBinding("panicWipe", "Ctrl+Alt+Meta+W");
    table->registerHotkeys(false);
    EXPECT_FALSE(grabber.isGrabbed({Qt::Key_V, kShiftSuper})) << "a cleared binding is not grabbed";
    EXPECT_EQ(press({Qt::Key_P, superModifier}), std::vector<QString>{"pause"});
    // The chord names the digit key itself, not the character that Shift and 4 would type.
    EXPECT_EQ(press({Qt::Key_4, kShiftSuper}), std::vector<QString>{"screenshot"});
    EXPECT_EQ(press({Qt::Key_W, controlModifier | altModifier | superModifier}), std::vector<QString>{"wipe?"});

    // A recording takes effect at once; the old combination is let go.
    settings.setShortcutBinding("togglePause", "Meta+Shift+P");
    EXPECT_FALSE(grabber.isGrabbed({Qt::Key_P, superModifier}));
    EXPECT_EQ(press({Qt::Key_P, kShiftSuper}), std::vector<QString>{"pause"});
    settings.resetShortcutBinding("quickPaste");  // back to the default
    EXPECT_EQ(press({Qt::Key_V, kShiftSuper}), std::vector<QString>{"launcher"});
    // The thirteen defaults, with quick paste back among them, plus pause, screenshot and panic
    // wipe, which have no default: sixteen, one for each name.
    EXPECT_EQ(grabber.grabCount(), 16u);
    EXPECT_EQ(table->binding(N::quickPaste), ShortcutBindings::defaultShortcut(N::quickPaste));
}

TEST_F(GlobalShortcutTableTest, AnUnreadableBindingIsClearedAndReportedOnce) {
    settings.setShortcutBinding("toggleShelf", "Meta+Bogus");
    // The spy has to exist before registerHotkeys(), because the report is sent during that call.
    QSignalSpy reports(table.get(), &GlobalShortcutTable::problemReported);
    table->registerHotkeys(false);
    EXPECT_FALSE(grabber.isGrabbed({Qt::Key_V, kAltSuper})) << "its default does not come back either";
    ASSERT_EQ(reports.count(), 1);
    // The signal carries the shortcut's name first and the text for the user second.
    EXPECT_EQ(reports[0][1].toString(),
              "The shortcut stored for Notch gallery (\u201cMeta+Bogus\u201d) can\u2019t be used; it is off until a new "
              "one is recorded.");
    ASSERT_TRUE(table->problem(N::toggleShelf).has_value());

    // Read again on every change and by the settings window: still reported only once.
    table->binding(N::toggleShelf);
    // A change to another shortcut makes the table go through the bindings again, and the
    // unreadable one is met a second time.
    settings.setShortcutBinding("togglePause", "Meta+P");
    table->binding(N::toggleShelf);
    EXPECT_EQ(reports.count(), 1);

    // A usable recording ends the problem and is grabbed at once, without another
    // registerHotkeys().
    settings.setShortcutBinding("toggleShelf", "Meta+Alt+G");
    EXPECT_FALSE(table->problem(N::toggleShelf).has_value());
    EXPECT_EQ(press({Qt::Key_G, kAltSuper}), std::vector<QString>{"gallery"});
}

TEST_F(GlobalShortcutTableTest, ACombinationHeldElsewhereIsRefusedAndReported) {
    grabber.holdElsewhere({Qt::Key_V, kShiftSuper});
    QSignalSpy reports(table.get(), &GlobalShortcutTable::problemReported);
    table->registerHotkeys(false);
    // One of the thirteen defaults is refused; the other twelve are still grabbed, so a single
    // conflict does not stop the rest.
    EXPECT_EQ(grabber.grabCount(), 12u);
    ASSERT_EQ(reports.count(), 1);
    EXPECT_EQ(reports[0][0].value<ShortcutName>(), N::quickPaste);
    EXPECT_EQ(table->problem(N::quickPaste), QString("Shift+Super+V is in use by another application."));
    EXPECT_FALSE(table->problem(N::toggleShelf).has_value());
    settings.setShortcutBinding("togglePause", "Meta+P");  // grabs again; the same refusal is not repeated
    EXPECT_EQ(reports.count(), 1);
    // Not repeating the report must not drop the problem itself, which can still be asked for.
    EXPECT_TRUE(table->problem(N::quickPaste).has_value());
}

TEST_F(GlobalShortcutTableTest, OneCombinationForTwoNamesGoesToTheFirst) {
    // This is the default of quick paste. That name comes first in registration order, so it keeps
    // the chord, and pause gets the problem although its binding is the one the user stored.
    settings.setShortcutBinding("togglePause", "Meta+Shift+V");
    table->registerHotkeys(false);
    EXPECT_EQ(press({Qt::Key_V, kShiftSuper}), std::vector<QString>{"launcher"});
    EXPECT_EQ(table->problem(N::togglePause), QString("Shift+Super+V is already the shortcut for Quick-paste launcher."));
    // The second argument is the name to leave out of the search. The gallery owns Meta+Alt+V, so
    // it is found when asking for pause, while asking for the gallery itself finds no conflict.
    EXPECT_EQ(table->nameUsing(QKeySequence::fromString("Meta+Alt+V"), N::togglePause), N::toggleShelf);
    EXPECT_FALSE(table->nameUsing(QKeySequence::fromString("Meta+Alt+V"), N::toggleShelf).has_value());
}

// Stored by hand, the program's own Quit is not taken from its windows: Ctrl+Q then Return
// would otherwise confirm a panic wipe.
TEST_F(GlobalShortcutTableTest, TheProgramsOwnKeysAreNeverGrabbed) {
    settings.setShortcutBinding("panicWipe", "Ctrl+Q");
    settings.setShortcutBinding("togglePause", "Ctrl+,");
    // Both texts are readable chords with Ctrl, so they pass interpret(); it is the table that
    // refuses them, and it names the command that owns the keys.
    table->registerHotkeys(false);
    EXPECT_FALSE(grabber.isGrabbed({Qt::Key_Q, std::uint8_t(controlModifier)}));
    EXPECT_FALSE(grabber.isGrabbed({Qt::Key_Comma, std::uint8_t(controlModifier)}));
    EXPECT_EQ(table->problem(N::panicWipe), QString("Ctrl+Q is already the shortcut for Quit Tovra."));
    EXPECT_EQ(table->problem(N::togglePause), QString("Ctrl+, is already the shortcut for Settings."));
}

TEST_F(GlobalShortcutTableTest, WithoutADisplayNothingIsGrabbedOrReported) {
    grabber.setAvailable(false);
    QSignalSpy reports(table.get(), &GlobalShortcutTable::problemReported);
    table->registerHotkeys(false);
    EXPECT_FALSE(table->isAvailable());
    EXPECT_EQ(grabber.grabCount(), 0u);
    // With no grabber available, a report for each binding would say nothing about the binding, so
    // the table stays silent.
    EXPECT_EQ(reports.count(), 0);
}

TEST_F(GlobalShortcutTableTest, AKeyTheKeyboardLacksIsReported) {
    // Among the defaults only the floating shelf uses S, so its problem is the one to look at. The
    // text differs from the one for a chord in use elsewhere.
    grabber.setUnknownKey(Qt::Key_S);
    table->registerHotkeys(false);
    EXPECT_EQ(table->problem(N::toggleFloatingShelf), QString("Alt+Super+S has no key on this keyboard."));
}

}  // namespace
}  // namespace tovra
