// The settings window's tabs offscreen against the real controller on fakes.
#include <QApplication>
#include <QClipboard>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QLockFile>
#include <QTest>
#include <QTextDocument>
#include <QToolButton>

#include "crypto/ResilientKeyProtector.h"
#include "platform/fake/FakeAccessibilityPreferences.h"
#include "platform/fake/FakeSecureEnclave.h"
#include "platform/fake/FakeWindowSystem.h"
#include "tests/support/qt/QtWarningGuard.h"
#include "tests/ui_settings/SettingsFixture.h"
#include "ui/chrome/FrostedSurface.h"
#include "ui/chrome/LockedView.h"
#include "ui/chrome/Theme.h"
#include "ui/settings/GeneralSettings.h"
#include "ui/settings/PrivacySettings.h"
#include "ui/settings/SettingsForm.h"
#include "ui/settings/SettingsScreenshots.h"
#include "ui/settings/ShortcutRecorder.h"
#include "ui/settings/ShortcutsSettings.h"
#include "ui/settings/SnippetsSettings.h"
#include "paste/PasteAction.h"
#include "ui/launcher/QuickPasteState.h"

namespace tovra::test {
namespace {

using SettingsWindowTest = SettingsFixture;

// Runs the settings window's tabs offscreen over the controller and the fakes of SettingsFixture,
// acting through clicks, keys and widget signals. Each tab with its own fixture class has an
// open() that builds the window, picks the tab and returns it; stored snippets and figures arrive
// later, so tests wait for them before they act. Results are checked on the tab and again behind
// it, in the vault, the settings store or the key grabber. Anything a tab must find when it opens
// is set before open().
TEST_F(SettingsWindowTest, OpensOnGeneralAtItsSizeAndKeepsThePickedTab) {
    auto win = window();
    EXPECT_EQ(win->size(), QSize(560, 540));
    EXPECT_EQ(win->view()->currentTab(), SettingsView::Tab::general);
    QTabWidget* tabs = win->view()->tabs();
    ASSERT_EQ(tabs->count(), 5);
    EXPECT_EQ(tabs->tabText(4), QStringLiteral("Security"));
    win->view()->setCurrentTab(SettingsView::Tab::snippets);
    // Closing and asking for the window again reuses the same object, and its tab with it.
    win->hide();
    win->show();
    EXPECT_EQ(win->view()->currentTab(), SettingsView::Tab::snippets);
}

// Shown on a monitor that went away, the window comes back onto a screen when asked for again;
// one in reach stays where the user put it.
TEST_F(SettingsWindowTest, AskedForAgainItComesBackFromAScreenThatWentAway) {
    auto win = window();
    win->present();
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    win->move(available.left() + 40, available.top() + 60);
    const QRect inReach = win->geometry();
    // Fully on the screen already, so asking again must not move it by a pixel.
    win->present();
    EXPECT_EQ(win->geometry(), inReach);

    // The left edge lies 300 pixels past the right end of the screen, so no part of the window can
    // be seen.
    win->move(available.right() + 300, available.top() + 60);
    win->present();
    // contains() needs the whole window inside the free area; a corner left outside would fail.
    EXPECT_TRUE(available.contains(win->geometry())) << "at " << win->geometry().x() << "," << win->geometry().y();
    EXPECT_EQ(win->size(), QSize(560, 540));
}

// ---- Snippets

class SnippetsTab : public SettingsFixture {
protected:
    SnippetsSettings* open() {
        win = window();
        win->view()->setCurrentTab(SettingsView::Tab::snippets);
        return win->view()->snippets();
    }
    // Replaces all three texts, so nothing of an earlier case is left in the editor.
    void type(SnippetsSettings* tab, const QString& keyword, const QString& title, const QString& body) {
        tab->keywordField()->setText(keyword);
        tab->titleField()->setText(title);
        tab->bodyField()->setPlainText(body);
    }
    // Asks the vault through the controller and not the tab's own list, so a list that is behind
    // or wrong can't hide what was stored. The check is an EXPECT because an ASSERT can't be used
    // in a function that returns a value.
    std::vector<std::string> storedKeywords() {
        auto load = controller->loadSnippets();
        EXPECT_TRUE(settle(load));
        std::vector<std::string> out;
        for (const Snippet& s : load.result()) out.push_back(s.keyword);
        return out;
    }
    std::unique_ptr<SettingsWindow> win;
};

TEST_F(SnippetsTab, SaveStoresTheNormalisedTextsOrNothingAtAll) {
    unlock();
    SnippetsSettings* tab = open();
    struct Case {
        const char* keyword;
        const char* body;
        const char* stored;  // nullptr: nothing stored, fields kept
    };
    const Case cases[] = {
        {" ;sig ", "Best,\nAna", "sig"},
        {"a;b;", "x", "ab"},
        {";;", "body", nullptr},
        {"kw", " \n ", nullptr},
    };
    for (const Case& c : cases) {
        type(tab, QString::fromUtf8(c.keyword), QStringLiteral("  "), QString::fromUtf8(c.body));
        // Holds for the refused rows too: the button looks for some text, and only save() finds
        // that ";;" or a body of white space leaves nothing to store.
        ASSERT_TRUE(tab->commitButton()->isEnabled()) << c.keyword;
        // Counted anew for each row, because the rows store into the same vault.
        const std::size_t before = storedKeywords().size();
        ASSERT_TRUE(settle(tab->save()));
        if (c.stored) {
            const auto keywords = storedKeywords();
            ASSERT_EQ(keywords.size(), before + 1);
            // The count shows that one snippet was added, this that it carries the normalised
            // keyword.
            EXPECT_NE(std::find(keywords.begin(), keywords.end(), std::string(c.stored)), keywords.end());
            EXPECT_TRUE(tab->keywordField()->text().isEmpty());
            EXPECT_TRUE(tab->bodyField()->toPlainText().isEmpty());
        } else {
            EXPECT_EQ(storedKeywords().size(), before) << c.keyword;
            // Kept exactly as typed, spaces and semicolons included, so that the user can correct
            // it.
            EXPECT_EQ(tab->keywordField()->text(), QString::fromUtf8(c.keyword));
            EXPECT_EQ(tab->bodyField()->toPlainText(), QString::fromUtf8(c.body));
        }
    }
    // "sig" was saved first and is listed second. The rows that were refused have left nothing in
    // the list.
    EXPECT_EQ(tab->shownKeywords(), (QStringList{";ab", ";sig"}));
}

TEST_F(SnippetsTab, EditingUpdatesInPlaceAndCancelClears) {
    unlock();
    ASSERT_TRUE(settle(controller->createSnippet("sig", "", "Best")));
    SnippetsSettings* tab = open();
    // The list is read from the vault after the window opens, so the first snippet can be taken
    // only once it is there.
    ASSERT_TRUE(waitFor([&] { return tab->snippets().size() == 1; }));
    EXPECT_EQ(tab->editorHeader(), QStringLiteral("New snippet"));
    EXPECT_FALSE(tab->cancelButton()->isVisible());

    // Puts the snippet into the editor and makes its ID the one being edited, which turns the next
    // save() into an update.
    tab->load(tab->snippets().front());
    EXPECT_EQ(tab->editorHeader(), QStringLiteral("Edit snippet"));
    EXPECT_EQ(tab->commitButton()->text(), QStringLiteral("Save"));
    EXPECT_TRUE(tab->cancelButton()->isVisible());
    tab->keywordField()->setText(QStringLiteral("sign"));
    ASSERT_TRUE(settle(tab->save()));
    // One keyword, not two: the save changed the stored snippet instead of adding another beside
    // it.
    EXPECT_EQ(storedKeywords(), std::vector<std::string>{"sign"});
    EXPECT_EQ(tab->editorHeader(), QStringLiteral("New snippet"));

    tab->load(tab->snippets().front());
    // Leaves the edit and empties the editor; without clearing the ID, the next new snippet would
    // overwrite this one.
    tab->cancelButton()->click();
    EXPECT_FALSE(tab->editingID().has_value());
    EXPECT_TRUE(tab->keywordField()->text().isEmpty());
}

// The keys stay in the editor when its buttons change under them, and a long keyword leaves
// every row's buttons inside the window.
TEST_F(SnippetsTab, TheKeysStayInTheEditorAndALongKeywordStaysInTheWindow) {
    unlock();
    // 300 letters are far wider than the window, so a label that asked for its full width would
    // push the row's buttons out of sight.
    ASSERT_TRUE(settle(controller->createSnippet(std::string(300, 'k'), "", "Long")));
    ASSERT_TRUE(settle(controller->createSnippet("sig", "", "Best")));
    SnippetsSettings* tab = open();
    win->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(win.get()));
    ASSERT_TRUE(waitFor([&] { return tab->snippets().size() == 2; }));
    // Lets the pending layout run, since positions read before it would not be the final ones.
    QApplication::processEvents();
    const auto buttons = win->findChildren<QToolButton*>(QStringLiteral("deleteSnippet"));
    ASSERT_EQ(buttons.size(), 2);
    for (QToolButton* button : buttons) {
        // Takes the button's right edge in window coordinates, as a button may begin inside the
        // window and still end outside.
        EXPECT_LE(button->mapTo(win.get(), QPoint(button->width(), 0)).x(), win->width());
    }

    type(tab, QStringLiteral("addr"), QString(), QStringLiteral("1 Main St"));
    // After the save the fields are empty and this button is disabled, so the focus can't stay on
    // it.
    tab->commitButton()->setFocus();
    ASSERT_TRUE(settle(tab->save()));
    EXPECT_TRUE(tab->keywordField()->hasFocus()) << "added";

    tab->load(tab->snippets().front());
    // Cancel is hidden once the edit is over, so the focus has to move here as well.
    tab->cancelButton()->setFocus();
    tab->cancelButton()->click();
    EXPECT_TRUE(tab->keywordField()->hasFocus()) << "cancelled";
}

// A reload keeps each listed snippet's row (its texts follow the stored snippet); a deleted
// snippet's row leaves once its own delete click is over.
TEST_F(SnippetsTab, RowsStayInPlaceThroughReloadsAndDeletes) {
    unlock();
    ASSERT_TRUE(settle(controller->createSnippet("addr", "", "1 Main St")));
    ASSERT_TRUE(settle(controller->createSnippet("sig", "", "Best")));
    SnippetsSettings* tab = open();
    ASSERT_TRUE(waitFor([&] { return tab->snippets().size() == 2; }));
    // The IDs are looked up by keyword, so the test does not rest on the order of the list.
    const std::int64_t addr = tab->snippets()[0].keyword == "addr" ? tab->snippets()[0].id : tab->snippets()[1].id;
    const std::int64_t sig = tab->snippets()[0].keyword == "sig" ? tab->snippets()[0].id : tab->snippets()[1].id;
    // A QPointer turns null when its widget is deleted, so it can tell a row that stayed from one
    // that was taken down and built again.
    const QPointer<QWidget> addrRow = tab->row(addr);
    const QPointer<QWidget> sigRow = tab->row(sig);

    QTest::mouseClick(tab->editButton(sig), Qt::LeftButton);
    ASSERT_EQ(tab->editingID(), sig);
    tab->keywordField()->setText(QStringLiteral("sign"));
    ASSERT_TRUE(settle(tab->save()));
    // The same widget with a new text. A row rebuilt on each reload would also destroy a button in
    // the middle of its own click.
    EXPECT_EQ(tab->row(sig), sigRow.data());
    EXPECT_EQ(tab->row(addr), addrRow.data());
    EXPECT_TRUE(tab->shownKeywords().contains(QStringLiteral(";sign")));

    // The button lies inside the row it deletes.
    const QPointer<QToolButton> trash = tab->deleteButton(addr);
    QTest::mouseClick(trash, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return tab->snippets().size() == 1; }));
    EXPECT_EQ(tab->shownKeywords(), QStringList{";sign"});
    EXPECT_EQ(tab->row(sig), sigRow.data());
    // The list is already short at this point; the row and its button go a little later, so their
    // end gets its own wait.
    EXPECT_TRUE(waitFor([&] { return addrRow.isNull() && trash.isNull(); }));
}

// Every label under `root` that shows a text looking like markup shows it as typed: rich text
// would read the files its images name (a snippet titled "<img src=/dev/zero>" hangs the window).
void expectMarkupShownAsTyped(QWidget* root, int atLeast) {
    int seen = 0;
    for (QLabel* label : root->findChildren<QLabel*>()) {
        // Labels with ordinary text may keep Qt's automatic format. Only a text Qt would take for
        // markup has to be set to plain.
        if (!Qt::mightBeRichText(label->text())) continue;
        ++seen;
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
    }
    // Without a least number, a tree in which no such label was found would pass unseen.
    EXPECT_GE(seen, atLeast);
}

TEST_F(SnippetsTab, AKeywordOrTitleThatLooksLikeMarkupShowsAsTyped) {
    unlock();
    ASSERT_TRUE(settle(controller->createSnippet("<u>uk</u>", "<img src=\"/nonexistent/red.png\"> title", "body")));
    SnippetsSettings* tab = open();
    ASSERT_TRUE(waitFor([&] { return tab->snippets().size() == 1; }));
    // Two labels are expected: one for the keyword and one for the title.
    expectMarkupShownAsTyped(tab, 2);
}

// A lock or a wipe empties the list and the editor, also while another tab is shown; while
// locked the commit button can't be pressed and says why, and what is typed stays.
TEST_F(SnippetsTab, ALockOrAWipeEmptiesTheListAndTheEditorWhereverTheTabIs) {
    struct Case {
        const char* name;
        bool otherTab;
        bool wipe;
    };
    const Case cases[] = {
        {"lock, tab shown", false, false},
        {"lock, another tab shown", true, false},
        {"wipe, another tab shown", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first round starts locked. A later one finds the vault open, because the round
        // before ended with an unlock.
        if (!controller->isUnlocked()) unlock();
        ASSERT_TRUE(settle(controller->createSnippet("sig", "Signature", "Best")));
        SnippetsSettings* tab = open();
        // Waits for any snippet and not for a count: the second round still finds the snippet of
        // the first in the vault.
        ASSERT_TRUE(waitFor([&] { return !tab->snippets().empty(); }));
        tab->load(tab->snippets().front());
        ASSERT_TRUE(tab->editingID().has_value());
        EXPECT_FALSE(tab->lockedNote()->isVisible());
        // The tab is hidden when the lock comes, so clearing it only while it is shown would not
        // be enough.
        if (c.otherTab) win->view()->setCurrentTab(SettingsView::Tab::general);

        if (c.wipe) {
            ASSERT_TRUE(settle(controller->panicWipe()));
        } else {
            controller->lock();
        }
        ASSERT_FALSE(controller->isUnlocked());
        // Checked before going back to the tab: the texts have to be gone at the lock, not at the
        // next showing.
        EXPECT_FALSE(tab->editingID().has_value());
        EXPECT_TRUE(tab->keywordField()->text().isEmpty());
        EXPECT_TRUE(tab->titleField()->text().isEmpty());
        EXPECT_TRUE(tab->bodyField()->toPlainText().isEmpty());
        EXPECT_TRUE(tab->snippets().empty());
        win->view()->setCurrentTab(SettingsView::Tab::snippets);
        EXPECT_TRUE(tab->shownKeywords().isEmpty());
        EXPECT_EQ(tab->editorHeader(), QStringLiteral("New snippet"));
        // Not "No snippets yet": the vault is locked, with the popover's words and its Unlock.
        EXPECT_FALSE(tab->emptyLabel()->isVisible());
        ASSERT_TRUE(tab->lockedView()->isVisible());
        EXPECT_EQ(tab->lockedView()->titleLabel()->text(), QStringLiteral("Vault locked"));
        EXPECT_EQ(tab->lockedView()->explanationLabel()->text(),
                  c.wipe ? QStringLiteral("Vault wiped.") : QStringLiteral("Unlock to see your encrypted history."));

        // Typed after the lock, so this is new text and not something the lock should have
        // emptied.
        type(tab, QStringLiteral("addr"), QString(), QStringLiteral("1 Main St"));
        EXPECT_FALSE(tab->commitButton()->isEnabled());
        ASSERT_TRUE(tab->lockedNote()->isVisible());
        EXPECT_EQ(tab->lockedNote()->text(), QStringLiteral("Unlock your vault to save snippets."));
        // Goes past the disabled button. save() has to settle while locked too, without storing
        // and without dropping the text.
        ASSERT_TRUE(settle(tab->save()));
        EXPECT_EQ(tab->keywordField()->text(), QStringLiteral("addr")) << "the typed snippet was dropped";

        QTest::mouseClick(tab->lockedView()->unlockButton(), Qt::LeftButton);  // the list fills by itself again
        // A wiped vault starts empty.
        EXPECT_TRUE(waitFor([&] { return controller->isUnlocked() && tab->snippets().empty() == c.wipe; }));
        EXPECT_FALSE(tab->lockedView()->isVisible());
        EXPECT_FALSE(tab->lockedNote()->isVisible());
        // What was typed while locked is still there, so the button comes on with no further
        // typing.
        EXPECT_TRUE(tab->commitButton()->isEnabled());
        type(tab, QString(), QString(), QString());
        // Closes this window before the next round. open() builds the new window before it lets go
        // of the old one, so otherwise two would follow the same controller for a moment.
        win.reset();
    }
}

// The empty list names the launcher's shortcut as bound now, and no key when it has none.
TEST_F(SnippetsTab, TheEmptyListNamesTheLaunchersShortcutAsBoundNow) {
    unlock();
    SnippetsSettings* tab = open();
    ASSERT_TRUE(tab->emptyLabel()->isVisible());
    EXPECT_EQ(tab->emptyLabel()->text(),
              QStringLiteral("No snippets yet. Add one below, then type \u201c;keyword\u201d in the Shift+Super+V launcher."));
    // Changed with the tab open; the text has to follow without a new showing.
    harness.settings.setShortcutBinding(QStringLiteral("quickPaste"), QStringLiteral("Ctrl+Alt+V"));
    EXPECT_EQ(tab->emptyLabel()->text(),
              QStringLiteral("No snippets yet. Add one below, then type \u201c;keyword\u201d in the Ctrl+Alt+V launcher."));
    // An empty text is a binding that was cleared, not one that was never set, so the default must
    // not come back into the sentence.
    harness.settings.setShortcutBinding(QStringLiteral("quickPaste"), QString());
    EXPECT_EQ(tab->emptyLabel()->text(),
              QStringLiteral("No snippets yet. Add one below, then type \u201c;keyword\u201d in the launcher."));
}

// A body reaches the vault, and the launcher's expansion, exactly as it was typed and pasted
// into the editor: a no-break space, a line separator, CR LF and a lone CR stay as they are;
// only the paragraph a Return makes is a line feed.
TEST_F(SnippetsTab, ABodyIsStoredAndExpandedExactlyAsTyped) {
    unlock();
    SnippetsSettings* tab = open();
    tab->keywordField()->setText(QStringLiteral("sig"));
    // The editor's own exactText() is used in this test, because QPlainTextEdit::toPlainText()
    // turns no-break spaces into ordinary ones.
    ExactPlainTextEdit* body = tab->bodyField();
    body->setFocus();
    QTest::keyClicks(body, QStringLiteral("Best"));
    // Pasted rather than set, so the text takes the same way into the document as a user's paste.
    // It brings in a no-break space, a line separator, a CR LF and a lone CR.
    QApplication::clipboard()->setText(QStringLiteral("\u00A0regards,\u2028Ana\r\nTeam\rLead"));
    body->paste();
    QTest::keyClick(body, Qt::Key_Return);
    QTest::keyClicks(body, QStringLiteral("x\u00A0y"));
    // "Best", the pasted text, one line feed for the Return key, then the last keys. That is the
    // only line feed not preceded by a CR.
    const std::string typed = "Best\u00A0regards,\u2028Ana\r\nTeam\rLead\nx\u00A0y";
    ASSERT_EQ(body->exactText().toStdString(), typed);

    QTest::mouseClick(tab->commitButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return tab->snippets().size() == 1; }));
    const Snippet stored = tab->snippets().front();  // as the vault gives it back
    EXPECT_EQ(stored.body, typed);
    // The way back counts too: if loading changed a character, editing only the title would alter
    // the stored body.
    tab->load(stored);
    EXPECT_EQ(tab->bodyField()->exactText().toStdString(), typed) << "opened again, it reads the same";

    // The launcher works over the same controller, so it finds the snippet in the vault and not in
    // the tab.
    QuickPasteState launcher(*controller, {});
    launcher.appear();
    launcher.setQuery(QStringLiteral(";sig"));
    ASSERT_TRUE(waitFor([&] { return launcher.rowCount() == 1; }));
    launcher.handleKey(Qt::Key_Return, Qt::NoModifier, false);
    const std::vector<PasteboardItem> pasted = harness.pasteboard.content();
    ASSERT_FALSE(pasted.empty());
    // A pasteboard item can carry several types of the same content; the plain text is picked by
    // its type, not by its place.
    const auto text = std::find_if(pasted.front().begin(), pasted.front().end(),
                                   [](const PasteboardEntry& e) { return e.uti == PasteAction::plainTextType; });
    ASSERT_NE(text, pasted.front().end());
    // Compared byte by byte in UTF-8, so a replaced space or line end can't pass for the original.
    EXPECT_EQ(std::string(text->data.begin(), text->data.end()), typed);
}

// ---- Privacy

class PrivacyTab : public SettingsFixture {
protected:
    // Returns only once the first figures are in, so a test does not act while they are still
    // loading.
    PrivacySettings* open() {
        win = window();
        win->view()->setCurrentTab(SettingsView::Tab::privacy);
        PrivacySettings* tab = win->view()->privacy();
        EXPECT_TRUE(waitFor([&] { return tab->stats().has_value(); }));
        return tab;
    }
    // The keys really in the store. A setting that only has its default is not among them, which
    // makes an unwanted write visible.
    QStringList storedKeys() { return harness.settings.store().allKeys(); }
    std::unique_ptr<SettingsWindow> win;
};

TEST_F(PrivacyTab, OpeningWritesNothingAndKeepsAHandSetValue) {
    harness.settings.setRetentionDays(5);
    // Taken after the hand-set value, so any difference later comes from opening the tab.
    const QStringList before = storedKeys();
    PrivacySettings* tab = open();
    EXPECT_EQ(storedKeys(), before);
    EXPECT_EQ(harness.settings.retentionDays(), 5);
    // With no entry selected the picker neither claims another period nor writes one over the 5.
    EXPECT_EQ(tab->retentionPicker()->currentIndex(), -1);  // 5 is none of the choices
    EXPECT_EQ(tab->screenshotPicker()->currentText(), QStringLiteral("Follow default"));
    // The picker shows "Follow default" because there is no key; storing a value for it on opening
    // would fix the default in place.
    EXPECT_FALSE(harness.settings.store().contains(QStringLiteral("screenshotRetentionHours")));
}

TEST_F(PrivacyTab, EachControlWritesOnlyItsKeyAndListedValues) {
    PrivacySettings* tab = open();
    struct Case {
        std::function<void()> act;
        const char* key;
        QVariant value;
    };
    // The website icons come twice in a row, on and then off, so the order of the rows matters.
    // The pickers are driven by activated(), the signal for a user's choice, which setting the
    // index from code does not send. Index 3 stands for 30 days and index 2 for 24 hours.
    const Case cases[] = {
        {[&] { tab->refuseToggle()->click(); }, "refuseToStoreSecrets", true},
        {[&] { tab->clearOnQuitToggle()->click(); }, "clearHistoryOnQuit", true},
        {[&] { tab->richPreviewsToggle()->click(); }, "richLinkPreviewsEnabled", true},
        {[&] { tab->websiteIconsToggle()->click(); }, "websiteIconsEnabled", true},
        {[&] { tab->websiteIconsToggle()->click(); }, "websiteIconsEnabled", false},
        {[&] { emit tab->retentionPicker()->activated(3); }, "retentionDays", 30},
        {[&] { emit tab->screenshotPicker()->activated(2); }, "screenshotRetentionHours", 24},
    };
    for (const Case& c : cases) {
        QStringList written;
        // Connected around the one action only, so changes made elsewhere are not counted.
        auto connection = QObject::connect(&harness.settings, &Settings::changed,
                                           [&](const QString& key) { written << key; });
        c.act();
        // The lambda refers to written, which ends with this round, so the connection must not
        // outlive it.
        QObject::disconnect(connection);
        // One entry means one write to one key: a control that also stored its neighbours, or its
        // own value twice, would fail.
        EXPECT_EQ(written, QStringList{QString::fromLatin1(c.key)});
        // Compared as text, because a settings file read back may give "true" or "30" as strings.
        EXPECT_EQ(harness.settings.store().value(QString::fromLatin1(c.key)).toString(), c.value.toString()) << c.key;
    }
    EXPECT_EQ(harness.settings.retentionDays(), 30);
    EXPECT_EQ(tab->retentionPicker()->currentText(), QStringLiteral("30 days"));
}

TEST_F(PrivacyTab, ExcludedAppsAndFiguresLoadedOnEachShowing) {
    PrivacySettings* tab = open();
    EXPECT_TRUE(tab->proofSection()->isVisible());
    EXPECT_EQ(tab->stats()->excludedApps, 0);
    EXPECT_FALSE(tab->addButton()->isEnabled());
    // The tab and the spaces around the ID have to go before it is stored, or it would match no
    // application.
    tab->excludeField()->setText(QStringLiteral(" \tcom.example.pass\t "));
    EXPECT_TRUE(tab->addButton()->isEnabled());
    QTest::keyClick(tab->excludeField(), Qt::Key_Return);
    EXPECT_TRUE(tab->excludeField()->text().isEmpty());
    EXPECT_EQ(tab->shownExcludes(), QStringList{"com.example.pass"});
    // The same ID again: the list stays as it is, yet the field is emptied because the app is
    // excluded as asked.
    tab->excludeField()->setText(QStringLiteral("com.example.pass"));
    tab->addButton()->click();
    EXPECT_EQ(tab->shownExcludes(), QStringList{"com.example.pass"});
    EXPECT_TRUE(tab->excludeField()->text().isEmpty());
    EXPECT_EQ(tab->stats()->excludedApps, 0);  // figures stay until the tab is shown again

    win->view()->setCurrentTab(SettingsView::Tab::general);
    // Showing the tab again loads the figures anew. They arrive later, hence the wait for the
    // count to go from 0 to 1.
    win->view()->setCurrentTab(SettingsView::Tab::privacy);
    EXPECT_TRUE(waitFor([&] { return tab->stats()->excludedApps == 1; }));
    EXPECT_FALSE(tab->importButton()->isEnabled());  // no importer store in the harness
    EXPECT_TRUE(tab->noMaccyLabel()->isVisible());

    // An ID is free text, so it may look like markup. Its row has to show it plain, as the snippet
    // rows do.
    tab->excludeField()->setText(QStringLiteral("<b>Bold</b><img src=\"/nonexistent/red.png\">"));
    QTest::keyClick(tab->excludeField(), Qt::Key_Return);
    expectMarkupShownAsTyped(tab, 1);
}

// An app the settings file did not take (another process holds it) stays typed, to be added
// once the file can be written.
TEST_F(PrivacyTab, AnAppTheSettingsFileRefusedStaysTyped) {
    PrivacySettings* tab = open();
    const QString file = harness.settings.store().fileName();
    // Nothing may have been stored yet, so the folder may be missing, and a lock file can't be
    // made without it.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(file).absolutePath()));
    // QSettings guards its writes with a lock file of this name, so holding it stands for another
    // process that is writing.
    QLockFile held(file + QStringLiteral(".lock"));
    ASSERT_TRUE(held.lock());
    tab->excludeField()->setText(QStringLiteral("com.example.pass"));
    QTest::keyClick(tab->excludeField(), Qt::Key_Return);
    // The text stays and the list does not grow: the tab must not show an app as excluded when
    // that was not stored.
    EXPECT_EQ(tab->excludeField()->text(), QStringLiteral("com.example.pass"));
    EXPECT_TRUE(tab->shownExcludes().isEmpty());
    held.unlock();
    // Pressed without typing again: the text left in the field is all the second try needs.
    tab->addButton()->click();
    EXPECT_TRUE(tab->excludeField()->text().isEmpty());
    EXPECT_EQ(tab->shownExcludes(), QStringList{"com.example.pass"});
}

// Removing an excluded app with its row's button: the button outlives its own click (the row
// leaves once control is back in the event loop) and every other row stays the same widget.
TEST_F(PrivacyTab, RemovingAnAppKeepsTheOtherRowsAndOutlivesItsOwnClick) {
    PrivacySettings* tab = open();
    EXPECT_TRUE(tab->emptyExcludesNote()->isVisible());
    // Added through the controller and not the field, so the rows have to follow its changes as
    // well.
    for (const char* id : {"org.a", "org.b", "org.c"}) controller->addExclude(QString::fromLatin1(id));
    EXPECT_FALSE(tab->emptyExcludesNote()->isVisible());
    EXPECT_EQ(tab->shownExcludes(), (QStringList{"org.a", "org.b", "org.c"}));
    const QPointer<QWidget> a = tab->excludeRow(QStringLiteral("org.a"));
    const QPointer<QWidget> b = tab->excludeRow(QStringLiteral("org.b"));
    const QPointer<QWidget> c = tab->excludeRow(QStringLiteral("org.c"));
    const QPointer<QToolButton> remove = tab->removeButton(QStringLiteral("org.b"));
    // The button has to exist and be visible before the click, otherwise the click would test
    // nothing.
    ASSERT_TRUE(remove && remove->isVisible());

    QTest::mouseClick(remove, Qt::LeftButton);
    ASSERT_FALSE(remove.isNull());  // not deleted inside its own clicked signal
    // Hidden at once and deleted later, so the user sees the row go while the click can still
    // finish on a live button.
    EXPECT_FALSE(b->isVisible());
    EXPECT_EQ(tab->shownExcludes(), (QStringList{"org.a", "org.c"}));
    // Compared with the pointers taken before the removal, which shows that the neighbours were
    // not built again.
    EXPECT_EQ(tab->excludeRow(QStringLiteral("org.a")), a.data());
    EXPECT_EQ(tab->excludeRow(QStringLiteral("org.c")), c.data());
    EXPECT_TRUE(waitFor([&] { return b.isNull(); }));

    QTest::mouseClick(tab->removeButton(QStringLiteral("org.a")), Qt::LeftButton);
    QTest::mouseClick(tab->removeButton(QStringLiteral("org.c")), Qt::LeftButton);
    // The controller's list is checked beside the tab's: rows that vanish without the exclusion
    // being lifted would mislead the user.
    EXPECT_TRUE(controller->excludedBundleIDs().isEmpty());
    EXPECT_TRUE(tab->shownExcludes().isEmpty());
    EXPECT_TRUE(tab->emptyExcludesNote()->isVisible());
    EXPECT_TRUE(waitFor([&] { return a.isNull() && c.isNull(); }));
}

// Return in the field adds what was typed without the spaces around it, whatever spaces they
// are; a field of only spaces adds no invisible entry.
TEST_F(PrivacyTab, ReturnAddsTheTrimmedIDAndNothingForOnlySpaces) {
    PrivacySettings* tab = open();
    // The steps build on each other: listed is the whole list after each one. The last types the
    // known ID in capitals behind a thin space, and the list keeps the single entry in its first
    // spelling.
    const struct {
        QString typed;
        QStringList listed;
    } steps[] = {
        {QStringLiteral("\u00A0\u00A0"), {}},
        {QStringLiteral("\u3000\t"), {}},
        {QStringLiteral("Vaultapp\u00A0"), {"Vaultapp"}},
        {QStringLiteral("\u2009VAULTAPP"), {"Vaultapp"}},
    };
    for (const auto& step : steps) {
        tab->excludeField()->setText(step.typed);
        QTest::keyClick(tab->excludeField(), Qt::Key_Return);
        EXPECT_EQ(controller->excludedBundleIDs(), step.listed) << step.typed.toStdString();
        EXPECT_EQ(tab->shownExcludes(), step.listed);
        // Emptied after only spaces as well, so nothing invisible is left standing in the field.
        EXPECT_TRUE(tab->excludeField()->text().isEmpty());
    }
}

// The field offers the IDs of the applications the vault holds clips from, matched in any
// letter case and anywhere in the ID; an excluded app is no longer offered.
TEST_F(PrivacyTab, TheFieldOffersTheAppsTheVaultKnows) {
    unlock();
    // The frontmost application is set before the copy, because the clip is put down to whatever
    // is in front at that moment.
    harness.frontmost.setFrontmost(FakeFrontmostApplication::makeApplication("FeatherPad", "FeatherPad", 1, 1));
    harness.copyAndWaitForToast("from featherpad");
    harness.frontmost.setFrontmost(FakeFrontmostApplication::makeApplication("org.gnome.TextEditor", "Text Editor", 2, 2));
    harness.copyAndWaitForToast("from the text editor");
    PrivacySettings* tab = open();
    // The known applications are read from the vault after opening, so the offer fills in late.
    ASSERT_TRUE(waitFor([&] { return tab->offeredExcludes().size() == 2; }));
    EXPECT_TRUE(tab->offeredExcludes().contains(QStringLiteral("FeatherPad")));
    EXPECT_TRUE(tab->offeredExcludes().contains(QStringLiteral("org.gnome.TextEditor")));
    EXPECT_TRUE(tab->excludeField()->placeholderText().contains(QStringLiteral("org.gnome.TextEditor")));

    QCompleter* completer = tab->excludeCompleter();
    // Lower case against "FeatherPad"; "texted" below lies in the middle of its ID. Together they
    // show that case is ignored and that a match may begin anywhere.
    completer->setCompletionPrefix(QStringLiteral("feather"));
    ASSERT_EQ(completer->completionCount(), 1);
    EXPECT_EQ(completer->currentCompletion(), QStringLiteral("FeatherPad"));
    completer->setCompletionPrefix(QStringLiteral("texted"));
    EXPECT_EQ(completer->currentCompletion(), QStringLiteral("org.gnome.TextEditor"));

    // Excluded in lower case, and still "FeatherPad" leaves the offer: this comparison ignores
    // case too.
    controller->addExclude(QStringLiteral("featherpad"));
    EXPECT_EQ(tab->offeredExcludes(), QStringList{"org.gnome.TextEditor"});

    // Locked, the field offers no app of the vault and the figures count no clip; the unlock
    // brings both back.
    ASSERT_TRUE(waitFor([&] { return tab->stats() && tab->stats()->totalClips == 2; }));
    controller->lock();
    // The offer has to be empty as soon as the vault is locked, while the figures are loaded again
    // and so need a wait.
    EXPECT_TRUE(tab->offeredExcludes().isEmpty());
    ASSERT_TRUE(waitFor([&] { return tab->stats()->totalClips == 0; }));
    unlock();
    // Only one of the two comes back, because the exclusion made above outlasts the lock.
    ASSERT_TRUE(waitFor([&] { return tab->offeredExcludes() == QStringList{"org.gnome.TextEditor"}; }));
    ASSERT_TRUE(waitFor([&] { return tab->stats()->totalClips == 2; }));
}

// ---- Shortcuts

class ShortcutsTab : public SettingsFixture {
protected:
    // The shortcuts are registered before the window opens, so the rows can show which bindings
    // are in use and which were refused.
    ShortcutsSettings* open() {
        table.registerHotkeys(false);
        win = window();
        win->view()->setCurrentTab(SettingsView::Tab::shortcuts);
        return win->view()->shortcuts();
    }
    // The text the user reads in the recorder, which is empty when the name has no working
    // shortcut.
    QString shown(ShortcutsSettings* tab, const char* name) { return tab->recorder(QString::fromLatin1(name))->displayText(); }
    std::unique_ptr<SettingsWindow> win;
};

TEST_F(ShortcutsTab, DefaultsRecordingAndAClearedBindingSurvivesARestart) {
    ShortcutsSettings* tab = open();
    EXPECT_EQ(shown(tab, "quickPaste"), QStringLiteral("Shift+Super+V"));
    EXPECT_EQ(shown(tab, "toggleShelf"), QStringLiteral("Alt+Super+V"));
    EXPECT_EQ(shown(tab, "toggleFloatingShelf"), QStringLiteral("Alt+Super+S"));
    EXPECT_EQ(shown(tab, "togglePause"), QString());
    EXPECT_EQ(shown(tab, "panicWipe"), QString());

    ShortcutRecorder* pause = tab->recorder(QStringLiteral("togglePause"));
    pause->startRecording();
    // The key goes to the button inside the recorder, which is the widget that takes the keyboard.
    QTest::keyClick(pause->findChild<QPushButton*>(), Qt::Key_P, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(shown(tab, "togglePause"), QStringLiteral("Ctrl+Alt+P"));
    // Grabbed at once, without a restart or a new registration by the test.
    EXPECT_TRUE(grabber.isGrabbed(KeyChord{Qt::Key_P, std::uint8_t(controlModifier | altModifier)}));

    emit tab->recorder(QStringLiteral("quickPaste"))->cleared();
    EXPECT_EQ(shown(tab, "quickPaste"), QString());
    // A second Settings object on the same file sees what a new start of the program would see.
    Settings restarted(harness.settings.store().fileName());
    // An empty text inside the optional means cleared, an empty optional means never set. Only the
    // first keeps the default Shift+Super+V from coming back.
    EXPECT_EQ(restarted.shortcutBinding(QStringLiteral("quickPaste")), std::optional<QString>(QString()));
    EXPECT_EQ(layer.binding(QStringLiteral("quickPaste")), QKeySequence());
}

TEST_F(ShortcutsTab, WhileARecorderListensEveryKeyReachesItAndNoSystemWideShortcutFires) {
    ShortcutsSettings* tab = open();
    const KeyChord launcher{Qt::Key_V, std::uint8_t(shiftModifier | superModifier)};
    ASSERT_TRUE(grabber.isGrabbed(launcher));
    // An application-wide filter like the program's own Ctrl+Q, installed before the recorder
    // starts listening.
    struct QuitKeys final : QObject {
        int seen = 0;
        // Swallows Ctrl+Q and counts it, and lets every other event pass, so the count tells
        // whether the key got here before the recorder.
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() != QEvent::KeyPress) return false;
            const auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() != Qt::Key_Q || key->modifiers() != Qt::ControlModifier) return false;
            ++seen;
            return true;
        }
    } quitKeys;
    // Qt asks the filter installed last first, so one installed before the recorder listens is the
    // harder case: the recorder still has to get the key ahead of it.
    qApp->installEventFilter(&quitKeys);

    ShortcutRecorder* pause = tab->recorder(QStringLiteral("togglePause"));
    pause->startRecording();
    // All grabs are given up while listening. A grabbed combination would go to its shortcut and
    // never reach the recorder.
    EXPECT_EQ(grabber.grabCount(), 0u) << "the launcher's own combination could not be recorded";
    EXPECT_FALSE(grabber.pressAndRelease(launcher));
    QTest::keyClick(pause->findChild<QPushButton*>(), Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(quitKeys.seen, 0);
    // The recorder had the key, and refused it: Ctrl+Q is the program's own Quit, and bound
    // system-wide it would run that shortcut for every user quitting.
    EXPECT_EQ(tab->messageLabel(QStringLiteral("togglePause"))->text(),
              QStringLiteral("Ctrl+Q is already the shortcut for Quit Tovra."));
    // No value at all: the refusal has not even stored an empty binding.
    EXPECT_FALSE(harness.settings.shortcutBinding(QStringLiteral("togglePause")).has_value());
    // Listening over, everything is grabbed again, the refused key not.
    EXPECT_TRUE(grabber.isGrabbed(launcher));
    EXPECT_FALSE(grabber.isGrabbed(KeyChord{Qt::Key_Q, std::uint8_t(controlModifier)}));

    // Escape ends listening as well; so does closing the window while it listens.
    pause->startRecording();
    // Escape is taken as the end of recording and not as a key to bind.
    QTest::keyClick(pause->findChild<QPushButton*>(), Qt::Key_Escape);
    EXPECT_TRUE(grabber.isGrabbed(launcher));
    tab->recorder(QStringLiteral("panicWipe"))->startRecording();
    EXPECT_FALSE(grabber.isGrabbed(launcher));
    // The window goes while a recorder still listens. If the grabs were not taken back then, the
    // system-wide shortcuts would stay dead until something registered them again.
    win.reset();
    EXPECT_TRUE(grabber.isGrabbed(launcher));
    qApp->removeEventFilter(&quitKeys);
}

TEST_F(ShortcutsTab, ACombinationHeldElsewhereOrUsedByAnotherNameIsRefused) {
    const ExpectedQtMessage refusalLog(QStringLiteral("tovra: "));  // the shortcut table logs with qWarning
    // Held before the shortcuts are registered, as another running program would hold it.
    grabber.holdElsewhere(KeyChord{Qt::Key_K, std::uint8_t(controlModifier | superModifier)});
    ShortcutsSettings* tab = open();
    ShortcutRecorder* shot = tab->recorder(QStringLiteral("captureScreenshot"));

    // The signal is sent directly, so this tests what the tab does with a recorded combination,
    // apart from how the recorder reads keys. Meta in Qt's terms is the key shown as Super.
    emit shot->recorded(QKeySequence(Qt::ControlModifier | Qt::MetaModifier | Qt::Key_K));
    EXPECT_EQ(tab->messageLabel(QStringLiteral("captureScreenshot"))->text(),
              QStringLiteral("Ctrl+Super+K is in use by another application."));
    EXPECT_FALSE(harness.settings.shortcutBinding(QStringLiteral("captureScreenshot")).has_value());
    EXPECT_EQ(shown(tab, "captureScreenshot"), QString());

    // This combination is free on the desktop but is the default of another name, which the tab
    // has to find in its own table.
    emit shot->recorded(QKeySequence(Qt::AltModifier | Qt::MetaModifier | Qt::Key_V));
    EXPECT_EQ(tab->messageLabel(QStringLiteral("captureScreenshot"))->text(),
              QStringLiteral("Alt+Super+V is already the shortcut for Notch gallery."));
    EXPECT_FALSE(harness.settings.shortcutBinding(QStringLiteral("captureScreenshot")).has_value());

    // Ctrl+, is not a system-wide shortcut but one the program uses itself, and it is refused for
    // the same reason.
    emit shot->recorded(QKeySequence(Qt::ControlModifier | Qt::Key_Comma));
    EXPECT_EQ(tab->messageLabel(QStringLiteral("captureScreenshot"))->text(),
              QStringLiteral("Ctrl+, is already the shortcut for Settings."));
    EXPECT_FALSE(harness.settings.shortcutBinding(QStringLiteral("captureScreenshot")).has_value());

    // Shift with Shift held has no key beside the modifier, so there is nothing to grab.
    emit shot->recorded(QKeySequence(Qt::ShiftModifier | Qt::Key_Shift));  // no real key
    EXPECT_FALSE(harness.settings.shortcutBinding(QStringLiteral("captureScreenshot")).has_value());
    EXPECT_FALSE(tab->messageLabel(QStringLiteral("captureScreenshot"))->text().isEmpty());

    // A keypad key has no global form: refused, not bound as the main row's key.
    tab->messageLabel(QStringLiteral("captureScreenshot"))->clear();
    shot->startRecording();
    // Sent as a key event because the keypad shows in the event's modifiers. Dropping that mark
    // would turn the key into Ctrl+Alt+1 of the main row, which the user did not press; the checks
    // make sure that is neither stored nor grabbed.
    QTest::keyClick(shot->findChild<QPushButton*>(), Qt::Key_1,
                    Qt::ControlModifier | Qt::AltModifier | Qt::KeypadModifier);
    EXPECT_FALSE(harness.settings.shortcutBinding(QStringLiteral("captureScreenshot")).has_value());
    EXPECT_FALSE(grabber.isGrabbed(KeyChord{Qt::Key_1, std::uint8_t(controlModifier | altModifier)}));
    EXPECT_EQ(tab->messageLabel(QStringLiteral("captureScreenshot"))->text(),
              QStringLiteral("Keypad keys can\u2019t be global shortcuts. Use a key of the main keyboard."));

    // The binding changed elsewhere (the file edited by hand): the refusal no longer applies.
    harness.settings.setShortcutBinding(QStringLiteral("captureScreenshot"), QStringLiteral("Ctrl+Alt+J"));
    // The row follows the store without the recorder, and the old refusal goes with the value it
    // spoke of.
    EXPECT_EQ(shown(tab, "captureScreenshot"), QStringLiteral("Ctrl+Alt+J"));
    EXPECT_TRUE(tab->messageLabel(QStringLiteral("captureScreenshot"))->isHidden());
}

TEST_F(ShortcutsTab, AHandStoredBindingThatDoesNotParseShowsAsCleared) {
    const ExpectedQtMessage refusalLog(QStringLiteral("tovra: "));  // the shortcut table logs with qWarning
    // Stored before open(), which registers the shortcuts and so is where the text is read and
    // turned down.
    harness.settings.setShortcutBinding(QStringLiteral("toggleShelf"), QStringLiteral("Ctrl+Frobnicate+"));
    ShortcutsSettings* tab = open();
    // Empty rather than Alt+Super+V: a binding that can't be read does not fall back to the
    // default.
    EXPECT_EQ(shown(tab, "toggleShelf"), QString());
    EXPECT_TRUE(tab->messageLabel(QStringLiteral("toggleShelf"))->text().contains(QStringLiteral("can\u2019t be used")));
}

// A key without Ctrl, Alt or Super, grabbed from the whole desktop, would never reach the
// program it is typed in: the recorder refuses it, and one stored by hand is not grabbed and
// shows as a problem on its row. A function key may stand alone.
TEST_F(ShortcutsTab, AKeyWithoutCtrlAltOrSuperIsRefusedAndNeverGrabbed) {
    const ExpectedQtMessage refusalLog(QStringLiteral("tovra: "));
    harness.settings.setShortcutBinding(QStringLiteral("panicWipe"), QStringLiteral("Return"));
    ShortcutsSettings* tab = open();
    // Checked first of all, since this grab would take Return away from every program on the
    // desktop and tie it to the panic wipe.
    EXPECT_FALSE(grabber.isGrabbed(KeyChord{Qt::Key_Return, 0}));
    EXPECT_EQ(shown(tab, "panicWipe"), QString());
    EXPECT_TRUE(tab->messageLabel(QStringLiteral("panicWipe"))->text().contains(QStringLiteral("(\u201cReturn\u201d) can\u2019t be used")))
        << tab->messageLabel(QStringLiteral("panicWipe"))->text().toStdString();

    ShortcutRecorder* pause = tab->recorder(QStringLiteral("togglePause"));
    QPushButton* button = pause->findChild<QPushButton*>();
    // Shift alone is not enough, because Shift+A is ordinary typing. The third field is the name
    // the message is expected to show.
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* named;
    } refused[] = {
        {Qt::Key_A, Qt::NoModifier, "A"},
        {Qt::Key_Space, Qt::NoModifier, "Space"},
        {Qt::Key_Return, Qt::NoModifier, "Return"},
        {Qt::Key_A, Qt::ShiftModifier, "Shift+A"},
    };
    for (const auto& c : refused) {
        pause->startRecording();
        QTest::keyClick(button, c.key, c.modifiers);
        EXPECT_FALSE(harness.settings.shortcutBinding(QStringLiteral("togglePause")).has_value()) << c.named;
        EXPECT_EQ(tab->messageLabel(QStringLiteral("togglePause"))->text(),
                  QStringLiteral("%1 can\u2019t be a global shortcut. Use a key with Ctrl, Alt or Super.").arg(c.named));
        // Three defaults, for quickPaste, toggleShelf and toggleFloatingShelf, and ten for the
        // recent clips make 13. The number also shows that the grabs given up for listening have
        // all come back.
        EXPECT_EQ(grabber.grabCount(), 13u) << c.named << ": only the defaults are grabbed";
        // One refused key ends the listening, so each round has to start it again.
        EXPECT_FALSE(pause->isRecording());
    }

    pause->startRecording();
    QTest::keyClick(button, Qt::Key_F9);
    EXPECT_EQ(shown(tab, "togglePause"), QStringLiteral("F9"));
    EXPECT_TRUE(grabber.isGrabbed(KeyChord{Qt::Key_F9, 0}));
    // The refusals of the rounds above leave a message on this row, which a successful recording
    // has to clear.
    EXPECT_TRUE(tab->messageLabel(QStringLiteral("togglePause"))->text().isEmpty());
}

// The footer names the recent-clip shortcuts as they are bound, following every change.
TEST_F(ShortcutsTab, TheFooterNamesTheRecentClipShortcutsAsBound) {
    ShortcutsSettings* tab = open();
    // The second sentence does not depend on the bindings, so it is kept apart from the part that
    // changes.
    const QString panic = QStringLiteral(" Panic wipe has no default and asks for confirmation.");
    // The ten shortcuts differ only in their digit, so they are shown as one range from 0 to 9.
    EXPECT_EQ(tab->footerText(), QStringLiteral("Recent clips paste with Ctrl+Super+0\u20139.") + panic);
    for (int i = 0; i < 10; ++i)
        harness.settings.setShortcutBinding(QStringLiteral("recentClip%1").arg(i), QStringLiteral("Ctrl+Alt+%1").arg(i));
    EXPECT_EQ(tab->footerText(), QStringLiteral("Recent clips paste with Ctrl+Alt+0\u20139.") + panic);
    // Cleared one after the other with the tab open. With all ten gone the footer must not name a
    // range that no longer works.
    for (int i = 0; i < 10; ++i) harness.settings.setShortcutBinding(QStringLiteral("recentClip%1").arg(i), QString());
    EXPECT_EQ(tab->footerText(), QStringLiteral("Recent clips have no shortcuts.") + panic);
}

TEST_F(ShortcutsTab, WithoutSystemWideShortcutsTheTabSaysSo) {
    // Switched off before open(), so the registration in there already runs without a grabber.
    grabber.setAvailable(false);
    ShortcutsSettings* tab = open();
    EXPECT_TRUE(tab->showsUnavailable());
    EXPECT_FALSE(tab->recorder(QStringLiteral("quickPaste"))->isEnabled());
}

// ---- General

TEST_F(SettingsWindowTest, MakerLinksGoToTheBuildAddressAndHideWithoutOne) {
    auto win = window();
    GeneralSettings* tab = win->view()->general();
    ASSERT_EQ(tab->linkButtons().size(), 3u);
    for (QPushButton* link : tab->linkButtons()) {
        EXPECT_TRUE(link->isVisible());
        link->click();
    }
    // No update action was handed to the window, so this button opens the maker's releases page,
    // the fourth address in the list below.
    tab->updatesButton()->click();
    EXPECT_EQ(opened, (std::vector<QUrl>{QUrl("https://tovra.example/whats-new"), QUrl("https://tovra.example/rewards"),
                                         QUrl("https://tovra.example/refunds"), QUrl("https://tovra.example/releases")}));

    // An empty site stands for a build without one. The links are hidden, since a click would have
    // no address to open.
    auto bare = window({}, QString());
    GeneralSettings* plain = bare->view()->general();
    for (QPushButton* link : plain->linkButtons()) EXPECT_FALSE(link->isVisible());
    EXPECT_FALSE(plain->updatesButton()->isVisible());
    EXPECT_FALSE(plain->feedbackButton()->isVisible());  // no feedback service in this build
}

// "Send feedback…" shows the sheet the shell builds, over the settings window; while it is up
// another click brings the same sheet forward, and once it is closed the next click builds a
// fresh one.
TEST_F(SettingsWindowTest, SendFeedbackShowsOneSheetAtATimeOverTheWindow) {
    std::vector<QWidget*> parents;
    auto sheets = [&](QWidget* parent) -> QWidget* {
        // Notes the parent of every sheet built, so the length of the list is also the number of
        // sheets.
        parents.push_back(parent);
        auto* sheet = new QWidget(parent, Qt::Dialog);
        // Closing deletes the sheet, so the tab can't go on keeping a plain pointer to it.
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        sheet->resize(470, 540);
        return sheet;
    };
    auto win = window({}, QStringLiteral("https://tovra.example"), sheets);
    GeneralSettings* tab = win->view()->general();
    ASSERT_TRUE(tab->feedbackButton()->isVisible());
    EXPECT_EQ(tab->feedbackSheet(), nullptr);

    tab->feedbackButton()->click();
    // A QPointer, because the sheet is deleted further down and the test has to see that happen.
    QPointer<QWidget> first = tab->feedbackSheet();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isVisible());
    // The parent is the window itself and not the tab, which keeps the sheet over the whole
    // window.
    EXPECT_EQ(parents, std::vector<QWidget*>{win.get()});
    // Window frames may differ by a few pixels.
    EXPECT_NEAR(first->frameGeometry().top(), win->frameGeometry().top(), 8);
    EXPECT_NEAR(first->frameGeometry().center().x(), win->frameGeometry().center().x(), 8);

    tab->feedbackButton()->click();
    EXPECT_EQ(parents.size(), 1u);
    // The second click found the sheet still open and built nothing.
    EXPECT_EQ(tab->feedbackSheet(), first.data());

    first->close();
    // The deletion comes from the event loop after close() has returned, hence the wait.
    ASSERT_TRUE(waitFor([&] { return first.isNull(); }));
    EXPECT_EQ(tab->feedbackSheet(), nullptr);
    tab->feedbackButton()->click();
    EXPECT_EQ(parents.size(), 2u);
    ASSERT_NE(tab->feedbackSheet(), nullptr);
    EXPECT_TRUE(tab->feedbackSheet()->isVisible());
}

TEST_F(SettingsWindowTest, HoverPickerAndTheShellActions) {
    std::vector<bool> previews;
    int replays = 0;
    SettingsActions actions{
        .onCheckUpdates = {},
        .onReplaySetup = [&] { ++replays; },
        .onPreviewGallery = [&](bool nearDock) { previews.push_back(nearDock); },
    };
    // Stored before the window opens. A text that names no known place reads as off, and so the
    // preview button is hidden too.
    harness.settings.setValue(QStringLiteral("hoverAccessLocation"), QStringLiteral("Top"));  // no raw value
    auto win = window(std::move(actions));
    GeneralSettings* tab = win->view()->general();
    EXPECT_EQ(tab->hoverPicker()->currentText(), QStringLiteral("Off"));
    EXPECT_FALSE(tab->previewButton()->isVisible());

    // As in the Privacy tab, activated() stands for a user's choice; index 1 is the top.
    emit tab->hoverPicker()->activated(1);
    EXPECT_EQ(harness.settings.hoverAccessLocation(), HoverLocation::top);
    ASSERT_TRUE(tab->previewButton()->isVisible());
    tab->previewButton()->click();
    emit tab->hoverPicker()->activated(2);
    tab->previewButton()->click();
    emit tab->hoverPicker()->activated(3);
    tab->previewButton()->click();
    // One entry for each press, telling whether the preview belongs near the dock: not for the
    // first choice, but for both that follow.
    EXPECT_EQ(previews, (std::vector<bool>{false, true, true}));

    tab->guideButton()->click();
    EXPECT_EQ(replays, 1);
}

// With a compositor the window is see-through and the tabs sit on the translucent frost; under
// Reduce Transparency it is the opaque window colour.
TEST_F(SettingsWindowTest, TheWindowSitsOnTheFrostedBackdrop) {
    // The fakes are declared outside the loop and before the window, so they outlive each window
    // that holds a pointer to them.
    FakeAccessibilityPreferences preferences;
    FakeWindowSystem windows(true);
    for (const bool reduce : {false, true}) {
        SCOPED_TRACE(reduce);
        preferences.setReduceTransparency(reduce);
        SettingsServices frosted = services();
        frosted.preferences = &preferences;
        frosted.windowSystem = &windows;
        // Built directly and not with window(), which has no way to pass changed services.
        SettingsWindow win(frosted, {});
        auto* backdrop = win.findChild<FrostedSurface*>();
        ASSERT_NE(backdrop, nullptr);
        // The tabs have to lie inside the backdrop, or the frost would not be behind them.
        EXPECT_TRUE(backdrop->isAncestorOf(win.view()->tabs()));
        EXPECT_EQ(backdrop->backdrop(), reduce ? Backdrop::opaque : Backdrop::translucent);
        EXPECT_EQ(win.testAttribute(Qt::WA_TranslucentBackground), !reduce);
        // Nothing in the form paints over the frost: its empty space lets the desktop through.
        win.show();
        QImage image(win.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        // Draws the child widgets onto a fully transparent picture without the window's own
        // background, so the alpha read below comes from the backdrop and whatever the form paints
        // over it.
        win.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        // The middle of the window, 20 pixels above its lower edge, where the form leaves empty
        // space.
        const int alpha = qAlpha(image.pixel(win.width() / 2, win.height() - 20));
        if (reduce) {
            EXPECT_EQ(alpha, 255);
        } else {
            // Any value clearly below 255 will do: the test asks whether something shows through,
            // not how strong the frost is.
            EXPECT_LT(alpha, 250);
        }
    }
}

// A section whose first rows are hidden starts with its first shown row: no hairline above it.
TEST(SettingsFormTest, HairlinesSeparateOnlyShownRows) {
    SettingsForm form;
    FormSection* section = form.addSection(QStringLiteral("Rows"));
    auto* first = new QLabel(QStringLiteral("first"));
    auto* second = new QLabel(QStringLiteral("second"));
    auto* third = new QLabel(QStringLiteral("third"));
    for (QWidget* row : {first, second, third}) section->addRow(row);
    // isVisible() is false for everything inside a window not yet shown, so the checks mean
    // something only from here on.
    form.show();
    // The first row has a hairline of its own, which is merely hidden. That lets the line appear
    // and go as the rows above it change.
    EXPECT_FALSE(section->hairlineAbove(first)->isVisible());
    EXPECT_TRUE(section->hairlineAbove(second)->isVisible());
    EXPECT_TRUE(section->hairlineAbove(third)->isVisible());

    first->hide();
    // The second row is now the first one shown, so its line goes while the third keeps its own.
    EXPECT_FALSE(section->hairlineAbove(second)->isVisible());
    EXPECT_TRUE(section->hairlineAbove(third)->isVisible());
    second->hide();
    EXPECT_FALSE(section->hairlineAbove(third)->isVisible());
    // The second row is still hidden, yet the third gets its line back: what counts is a shown row
    // anywhere above, not the direct neighbour.
    first->show();
    EXPECT_TRUE(section->hairlineAbove(third)->isVisible());
}

// ---- Renders for `make screenshots`

TEST_F(SettingsWindowTest, RendersEveryTabAndTheErrorStates) {
    // As on Linux: no key here can ask for the user's presence.
    auto enclave = std::make_shared<FakeSecureEnclave>();
    enclave->setAvailable(false);
    harness.keyProtectorOverride = std::make_shared<ResilientKeyProtector>(enclave);
    // Made anew so that it uses the protector above; services() is called only later and hands out
    // this controller.
    controller = harness.make();
    unlock();
    harness.copyAndWaitForToast("a copied line");
    // One snippet has a title and one has none, so the picture shows both kinds of row.
    ASSERT_TRUE(settle(controller->createSnippet("sig", "Signature", "Best regards,\nAna")));
    ASSERT_TRUE(settle(controller->createSnippet("addr", "", "1 Main Street")));
    controller->addExclude(QStringLiteral("org.keepassxc.KeePassXC"));
    // Registered first, so that the shortcut pictures show rows whose bindings are in force.
    table.registerHotkeys(false);
    const QString folder = QStringLiteral(TOVRA_SCREENSHOT_DIR);
    auto render = renderSettingsScreenshots(services(), folder);
    ASSERT_TRUE(settle(render));
    const QStringList written = render.result();
    const QStringList names{"settings-general",  "settings-general-end", "settings-shortcuts",
                            "settings-shortcuts-refused", "settings-privacy", "settings-privacy-end",
                            "settings-snippets", "settings-security", "settings-security-presence-unavailable",
                            "settings-security-passphrase-error"};
    // The number is compared first, so a picture written beyond the list is noticed as well as a
    // missing one.
    ASSERT_EQ(written.size(), names.size());
    for (const QString& name : names) {
        const QImage image(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
        // An image that can't be loaded has no size, so this also fails for a file that is missing
        // or damaged.
        EXPECT_EQ(image.size(), QSize(560, 540)) << name.toStdString();
    }
    EXPECT_TRUE(harness.settings.shortcutBinding(QStringLiteral("quickPaste")) == std::nullopt);  // nothing stored
}

}  // namespace
}  // namespace tovra::test
