#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>

#include <QSignalSpy>

#include <sqlite3.h>

#include "controller/ClipRef.h"
#include "tests/controller/ScriptedImporter.h"
#include "tests/controller/OperationsFixture.h"

namespace tovra {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::itemOf;
using test::previews;
using test::settle;
using test::waitFor;

const std::string kAccessKey = "AKIAQW3RTZ8UV5XY2BND";

template <typename T>
T resultOf(const QFuture<T>& future) {
    EXPECT_TRUE(settle(future));
    return future.result();
}

class ClipboardLibraryTest : public test::OperationsTest {
protected:
    // Replaces the clip's one payload file by a pipe whose writer (`writer`) the test holds: a
    // read of the payload waits there until the writer is closed.
    void payloadAsPipe(const Clip& clip, fs::path& file, int& writer) {
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(vaultDirectory() / "blobs" / clip.uuid)) files.push_back(entry.path());
        ASSERT_EQ(files.size(), 1u);
        file = files[0];
        fs::remove(file);
        ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
        writer = ::open(file.c_str(), O_RDWR | O_CLOEXEC);
        ASSERT_GE(writer, 0);
    }

    // A rich-text secret, stored beside the controller (as the vault of before a lock goes on
    // storing), so that the next refresh is the first list to mask it: its preview is redacted
    // on the document's text, which only its payload file holds (plain texts are read from
    // their full-text row instead).
    Clip storeSecretDocumentBeside() {
        Vault beside(vaultDirectory(), keyManager()->unlock(ClipboardController::unlockReason).get());
        const std::string document = "{\\rtf1\\ansi " + kAccessKey + " " + std::string(70000, 's') + "}";
        beside.insert(ClipDraft(ClipKind::richText, {Representation("public.rtf", Payload::classify(test::bytesOf(document)), 0)},
                                std::nullopt, std::nullopt, clock.now(), false),
                      true, std::nullopt);
        return beside.recent(ClipFilters::none, 1).at(0);
    }
};

// How many openings of a file an inotify descriptor watching it has been told of since it was
// last asked (other events, such as the watch ending with the file, are not counted).
int opensSeen(int watch) {
    alignas(inotify_event) char buffer[4096];
    int opens = 0;
    for (ssize_t got; (got = ::read(watch, buffer, sizeof buffer)) > 0;) {
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            if (event->mask & IN_OPEN) ++opens;
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    return opens;
}

// How many open descriptors of this process name the file.
int descriptorsOf(const fs::path& file) {
    int count = 0;
    for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
        std::error_code ignored;
        if (fs::read_symlink(entry.path(), ignored) == file) ++count;
    }
    return count;
}

// A vault whose pages cannot be read lists nothing, and says once that the history is
// damaged: an empty list alone would read as no history at all.
TEST_F(ClipboardLibraryTest, AHistoryThatCannotBeReadIsToldOnce) {
    controller->lock();
    {
        Vault beside(vaultDirectory(), keyManager()->unlock(ClipboardController::unlockReason).get());
        for (int i = 0; i < 900; ++i) {
            beside.insert(ClipDraft(ClipKind::text, {Representation("public.utf8-plain-text",
                                                                    Payload::classify(test::bytesOf("clip " + std::to_string(i))), 0)},
                                    std::nullopt, std::nullopt, clock.now(), false),
                          false, std::nullopt);
        }
        // As the program does once it has opened a vault beside a log: read back, it is copied in at the close.
        beside.checkLeftLog();
    }
    ASSERT_FALSE(fs::exists(vaultDirectory() / "vault.sqlite-wal") && fs::file_size(vaultDirectory() / "vault.sqlite-wal") > 0);
    // The middle half of the file's pages zeroed: the clips' rows, not the schema.
    const auto size = fs::file_size(vaultDirectory() / "vault.sqlite");
    {
        std::fstream file(vaultDirectory() / "vault.sqlite", std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(static_cast<std::streamoff>(size / 4 / 4096 * 4096));
        const std::string zeros(size / 2 / 4096 * 4096, '\0');
        file.write(zeros.data(), static_cast<std::streamsize>(zeros.size()));
    }
    toasts.shown.clear();
    unlock(*controller);
    ASSERT_TRUE(controller->isUnlocked());
    ASSERT_TRUE(waitFor([&] { return !toasts.shown.empty(); }));
    EXPECT_EQ(toasts.shown[0].message, "Couldn't read the history \u2014 the vault's database is damaged");
    EXPECT_TRUE(controller->recentClips().empty());
    ASSERT_TRUE(settle(controller->refresh()));
    QTest::qWait(50);
    EXPECT_EQ(toasts.shown.size(), 1u) << "told again";
}

TEST_F(ClipboardLibraryTest, OverlappingRefreshesPublishOnlyTheNewestAnswer) {
    storeText("plain");
    const Clip secret = storeSecretDocumentBeside();
    ASSERT_TRUE(secret.containedSecret);

    // The secret's payload file becomes a pipe whose writer we hold: a list read that redacts
    // the secret waits there until we let go.
    fs::path file;
    int writer = -1;
    ASSERT_NO_FATAL_FAILURE(payloadAsPipe(secret, file, writer));

    QFuture<void> older = controller->refresh();
    ASSERT_TRUE(waitFor([&] { return descriptorsOf(file) == 2; })) << "the older read reached the secret";
    ASSERT_TRUE(settle(controller->deleteClips({secret.id})));  // with a newer refresh of its own
    EXPECT_EQ(previews(controller->recentClips()), std::vector<std::string>{"plain"});

    ::close(writer);  // the older read ends, its answer still listing the deleted clip
    ASSERT_TRUE(settle(older));
    EXPECT_EQ(previews(controller->recentClips()), std::vector<std::string>{"plain"})
        << "an older answer arriving last replaced the newer one";
}

// Copies stored while a read of the newest clips runs: that read began before the stores, so
// its answer may lack them, and yet they are listed (and told as saved) once it has ended; the
// burst costs that one read, not one more each.
TEST_F(ClipboardLibraryTest, CopiesStoredWhileARefreshRunsJoinItsAnswer) {
    storeText("plain");
    const Clip secret = storeSecretDocumentBeside();
    fs::path file;
    int writer = -1;
    ASSERT_NO_FATAL_FAILURE(payloadAsPipe(secret, file, writer));

    QFuture<void> running = controller->refresh();
    ASSERT_TRUE(waitFor([&] { return descriptorsOf(file) == 2; })) << "the read reached the secret";
    // Every later opening of the secret's payload is another read of the list.
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, file.c_str(), IN_OPEN), 0);
    Vault beside(vaultDirectory(), keyManager()->unlock(ClipboardController::unlockReason).get());
    const std::int64_t before = beside.count();
    for (const char* text : {"copied meanwhile 1", "copied meanwhile 2", "copied meanwhile 3"}) copy(text);
    ASSERT_TRUE(waitFor([&] { return beside.count() == before + 3; })) << "the copies were stored";
    ::close(writer);
    ASSERT_TRUE(settle(running));
    ASSERT_TRUE(waitFor([&] { return toasts.shown.size() == 3; }));
    for (const auto& toast : toasts.shown) EXPECT_EQ(toast.message, "Saved to Tovra");
    // No later list waits on a pipe that nobody writes.
    fs::remove(file);

    EXPECT_EQ(opensSeen(watch), 0) << "a copy read the list again";
    ::close(watch);
    const std::vector<Clip>& listed = controller->recentClips();
    ASSERT_EQ(listed.size(), 5u) << testing::PrintToString(previews(listed));
    EXPECT_EQ(previews(listed), (std::vector<std::string>{"copied meanwhile 3", "copied meanwhile 2", "copied meanwhile 1",
                                                         listed.at(3).preview, "plain"}));
    EXPECT_EQ(listed.at(3).id, secret.id);
}

// Each announcement of the recent clips says what it stands for: a copy's clip as the lists
// show it (a secret masked), so an open surface can add it; any other change only that
// something else changed, so the surfaces read their lists again.
TEST_F(ClipboardLibraryTest, AnnouncementsCarryStoredClipsAndFlagEveryOtherChange) {
    const Clip first = storeText("first words");
    ClipboardController::ClipChanges changes = controller->announcedChanges();
    ASSERT_TRUE(changes.onlyStored());
    EXPECT_EQ(changes.stored, std::vector<Clip>{first});

    const Clip secret = storeText("key " + kAccessKey);
    changes = controller->announcedChanges();
    ASSERT_TRUE(changes.onlyStored());
    EXPECT_EQ(changes.stored, std::vector<Clip>{secret});
    EXPECT_EQ(changes.stored.front().preview.find(kAccessKey), std::string::npos) << "masked as in the lists";

    struct Case {
        std::string name;
        std::function<QFuture<void>()> change;
    };
    const std::vector<Case> others{
        {"a pin", [&] { return controller->setPinned({first.id}, true); }},
        {"a filing", [&] { return controller->assignClips({first.id}, std::nullopt); }},
        {"a deletion", [&] { return controller->deleteClips({secret.id}); }},
    };
    for (const Case& c : others) {
        QSignalSpy announced(controller.get(), &ClipboardController::recentClipsChanged);
        ASSERT_TRUE(settle(c.change())) << c.name;
        ASSERT_EQ(announced.count(), 1) << c.name;
        EXPECT_TRUE(controller->announcedChanges().others) << c.name;
        EXPECT_TRUE(controller->announcedChanges().stored.empty()) << c.name;
    }

    // A lock and an unlock change all that a list shows.
    controller->lock();
    EXPECT_TRUE(controller->announcedChanges().others);
    unlock(*controller);
    EXPECT_TRUE(controller->announcedChanges().others);
    EXPECT_TRUE(controller->announcedChanges().stored.empty());
}

TEST_F(ClipboardLibraryTest, QueriesSearchOrListAndFilterOnlyByKind) {
    storeText("alpha report");
    storeText("https://example.com/alpha");
    storeText("beta notes");

    struct Case {
        const char* name;
        std::string text;
        std::optional<ClipKind> kind;
        std::vector<std::string> expected;
    } cases[] = {
        {"blank text lists the newest", " \n\t ", std::nullopt,
         {"beta notes", "https://example.com/alpha", "alpha report"}},
        {"text searches", "  alpha\n", std::nullopt, {"https://example.com/alpha", "alpha report"}},
        {"kind narrows", "alpha", ClipKind::link, {"https://example.com/alpha"}},
        {"kind alone", "", ClipKind::link, {"https://example.com/alpha"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(previews(resultOf(controller->query(c.text, c.kind))), c.expected) << c.name;
    }

    ClipFilters pinnedOnly;
    pinnedOnly.pinnedOnly = true;
    EXPECT_TRUE(resultOf(controller->libraryClips(pinnedOnly, "")).empty());
    EXPECT_EQ(resultOf(controller->libraryClips(ClipFilters::none, "beta")).size(), 1u);
}

TEST_F(ClipboardLibraryTest, SecretPreviewsAreMaskedOnTheWholeTextWhileLoadDataGivesTheRawBytes) {
    // The key starts a few characters before the 280-character cut: masking the cut preview
    // would no longer recognise its head.
    const std::string text = std::string(270, 'x') + " " + kAccessKey + " tail";
    const Clip clip = storeText(text);
    ASSERT_TRUE(clip.containedSecret);

    const std::vector<std::vector<Clip>> lists = {
        controller->recentClips(), resultOf(controller->query("", std::nullopt)),
        resultOf(controller->libraryClips(ClipFilters::none, ""))};
    for (const std::vector<Clip>& list : lists) {
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0].preview.find("AKIA"), std::string::npos) << list[0].preview;
        EXPECT_TRUE(list[0].preview.starts_with("xxxx")) << list[0].preview;
    }
    EXPECT_EQ(resultOf(controller->loadData(clip)), test::bytesOf(text));
}

// A secret's masked preview is worked out by the first list that shows it (the store's
// refresh); every later list, of any surface, takes it as it is and never reads the clip again.
TEST_F(ClipboardLibraryTest, ListsDoNotReadAMaskedSecretAgain) {
    const std::string document = "{\\rtf1\\ansi Minutes " + kAccessKey + " " + std::string(70000, 's') + "}";
    const Clip secret = storeItems({itemOf("public.rtf", document)});
    ASSERT_TRUE(secret.containedSecret);
    ASSERT_TRUE(secret.preview.starts_with("Minutes ")) << secret.preview;
    ASSERT_EQ(secret.preview.find("AKIA"), std::string::npos) << secret.preview;

    // Its payload file becomes a pipe whose writer we hold: a list that read it would wait.
    fs::path file;
    int writer = -1;
    ASSERT_NO_FATAL_FAILURE(payloadAsPipe(secret, file, writer));

    const QFuture<void> refreshed = controller->refresh();
    const auto newest = controller->query("", std::nullopt);
    const auto found = controller->query("minutes", std::nullopt);
    const auto library = controller->libraryClips(ClipFilters::none, "");
    EXPECT_TRUE(settle(refreshed));
    for (const auto& list : {newest, found, library}) {
        EXPECT_TRUE(settle(list));
        if (!list.isFinished()) continue;
        ASSERT_EQ(list.result().size(), 1u);
        EXPECT_EQ(list.result()[0].preview, secret.preview);
    }
    EXPECT_EQ(descriptorsOf(file), 1) << "a list opened the secret's payload again";
    ::close(writer);
}

TEST_F(ClipboardLibraryTest, ReadsAreEmptyAfterALockOrACancelAndWhileLocked) {
    const Clip clip = storeText("kept");
    ASSERT_TRUE(settle(controller->createCollection("Work")));

    {
        auto clips = controller->query("", std::nullopt);
        auto library = controller->libraryClips(ClipFilters::none, "kept");
        auto collections = controller->loadCollections();
        auto sources = controller->loadSources();
        auto data = controller->loadData(clip);
        auto snippets = controller->loadSnippets();
        controller->lock();  // before any of them can come back
        EXPECT_TRUE(resultOf(clips).empty());
        EXPECT_TRUE(resultOf(library).empty());
        EXPECT_TRUE(resultOf(collections).empty());
        EXPECT_TRUE(resultOf(sources).empty());
        EXPECT_FALSE(resultOf(data).has_value());
        EXPECT_TRUE(resultOf(snippets).empty());
        // Locked: empty at once.
        auto locked = controller->query("", std::nullopt);
        EXPECT_TRUE(locked.isFinished());
        EXPECT_TRUE(locked.result().empty());
    }

    unlock(*controller);
    auto cancelled = controller->libraryClips(ClipFilters::none, "");
    cancelled.cancel();
    ASSERT_TRUE(waitFor([&] { return cancelled.isFinished(); }));
    EXPECT_EQ(cancelled.resultCount(), 0);
    EXPECT_EQ(resultOf(controller->libraryClips(ClipFilters::none, "")).size(), 1u);
}

// A surface that paints its first screen early gets the list's first clips before the whole
// answer, redacted like it and in its order; not when the answer is no longer wanted (a lock,
// a cancel, its surface gone), and not for a list no longer than that.
TEST_F(ClipboardLibraryTest, TheFirstClipsOfALibraryListComeBeforeTheWhole) {
    for (const std::string& text : {std::string("one"), std::string("two"), "three " + kAccessKey}) {
        storeText(text);
        clock.advance(1s);
    }
    struct Seen {
        std::vector<std::vector<Clip>> heads;
        bool wholeCameFirst = false;
    };
    auto start = [&](Seen& seen, QObject* context, std::size_t count, QFuture<std::vector<Clip>>* whole) {
        *whole = controller->libraryClips(ClipFilters::none, "",
                                          {count, context, [&seen, whole](std::vector<Clip> clips) {
                                               if (whole->isFinished()) seen.wholeCameFirst = true;
                                               seen.heads.push_back(std::move(clips));
                                           }});
    };

    QObject context;
    Seen seen;
    QFuture<std::vector<Clip>> whole;
    start(seen, &context, 2, &whole);
    const std::vector<Clip> all = resultOf(whole);
    ASSERT_EQ(all.size(), 3u);
    ASSERT_EQ(seen.heads.size(), 1u);
    EXPECT_FALSE(seen.wholeCameFirst);
    EXPECT_EQ(seen.heads[0], std::vector<Clip>(all.begin(), all.begin() + 2));
    EXPECT_EQ(seen.heads[0][0].preview.find("AKIA"), std::string::npos) << seen.heads[0][0].preview;

    Seen whole3;
    start(whole3, &context, 3, &whole);
    EXPECT_EQ(resultOf(whole).size(), 3u);
    EXPECT_TRUE(whole3.heads.empty());

    Seen cancelled;
    start(cancelled, &context, 1, &whole);
    whole.cancel();
    ASSERT_TRUE(waitFor([&] { return whole.isFinished(); }));
    QTest::qWait(200);
    EXPECT_TRUE(cancelled.heads.empty());

    Seen orphaned;
    {
        QObject gone;
        start(orphaned, &gone, 1, &whole);
    }
    EXPECT_TRUE(resultOf(whole).size() == 3u);
    EXPECT_TRUE(orphaned.heads.empty());

    Seen locked;
    start(locked, &context, 1, &whole);
    controller->lock();
    EXPECT_TRUE(resultOf(whole).empty());
    EXPECT_TRUE(locked.heads.empty());
}

// The newest clips published are the first screen of a list of them: it comes at once, while
// the list's own read still waits (here on a secret's payload, which a clip stored beside the
// controller makes it read), and the whole list follows.
TEST_F(ClipboardLibraryTest, TheFirstClipsOfTheNewestComeFromThePublishedListWithoutWaitingForTheRead) {
    storeText("older");
    clock.advance(1s);
    storeText("newer");
    const std::vector<Clip> published = controller->recentClips();
    ASSERT_EQ(published.size(), 2u);
    const Clip secret = storeSecretDocumentBeside();
    fs::path file;
    int writer = -1;
    ASSERT_NO_FATAL_FAILURE(payloadAsPipe(secret, file, writer));

    QObject context;
    auto head = std::make_shared<std::vector<std::vector<Clip>>>();
    const QFuture<std::vector<Clip>> whole = controller->libraryClips(
        ClipFilters::none, " ", {1, &context, [head](std::vector<Clip> clips) { head->push_back(std::move(clips)); }});
    ASSERT_TRUE(waitFor([&] { return descriptorsOf(file) == 2; })) << "the read reached the secret";
    ASSERT_TRUE(waitFor([&] { return !head->empty(); })) << "the first screen waited for the read";
    EXPECT_FALSE(whole.isFinished());
    EXPECT_EQ(*head, std::vector<std::vector<Clip>>{{published.front()}});

    ::close(writer);
    const std::vector<Clip> all = resultOf(whole);
    fs::remove(file);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].id, secret.id);
    EXPECT_EQ(head->size(), 1u) << "the read handed a first screen over again";
}

TEST_F(ClipboardLibraryTest, FullTextOfEveryKindOfPrimaryRepresentation) {
    struct Case {
        const char* name;
        PasteboardItem item;
        std::optional<std::string> expected;  // absent: the clip's preview
    } cases[] = {
        {"plain text", itemOf(PasteAction::plainTextType, "line one\nline two"), "line one\nline two"},
        {"ASCII RTF gives its text, not its control words", itemOf("public.rtf", "{\\rtf1\\ansi Hello \\b bold\\b0}"),
         "Hello bold"},
        {"RTF with code-page bytes", {{"public.rtf", {'{', '\\', 'r', 't', 'f', '1', ' ', 'c', 'a', 'f', 0xE9, '}'}}},
         "caf\xC3\xA9"},
        {"neither text nor RTF", {{"public.png", {0x89, 'P', 'N', 'G', 0xFF, 0x00}}}, std::nullopt},
    };
    for (const Case& c : cases) {
        const Clip clip = storeItems({c.item});
        Clip passed = clip.with("the preview passed in");
        EXPECT_EQ(resultOf(controller->fullText(passed)), c.expected.value_or("the preview passed in")) << c.name;
    }
    const Clip any = controller->recentClips().at(0);
    controller->lock();
    EXPECT_EQ(resultOf(controller->fullText(any.with("shown while locked"))), "shown while locked");
}

TEST_F(ClipboardLibraryTest, PrivacyFiguresCountClipsSecretsAndExclusions) {
    controller->addExclude("org.keepassxc.KeePassXC");
    controller->addExclude("com.bitwarden.desktop");
    storeText("plain");
    storeText("token " + kAccessKey);

    const auto open = resultOf(controller->privacyStats());
    EXPECT_EQ(open.totalClips, 2);
    EXPECT_EQ(open.secretsRedacted, 1);
    EXPECT_EQ(open.excludedApps, 2);
    EXPECT_EQ(open.encryption, QStringLiteral("AES-256 \u00B7 device-local vault"));
    EXPECT_EQ(open.encryption.toUtf8().size(), 29);

    controller->lock();
    const auto locked = resultOf(controller->privacyStats());
    EXPECT_EQ(std::tie(locked.totalClips, locked.secretsRedacted, locked.excludedApps),
              std::make_tuple(std::int64_t{0}, std::int64_t{0}, std::int64_t{2}));
}

TEST_F(ClipboardLibraryTest, ExclusionsAreTrimmedDeduplicatedSavedAndObeyed) {
    controller->addExclude(" org.keepassxc.KeePassXC\t");
    controller->addExclude("org.keepassxc.KeePassXC");
    controller->addExclude("   ");
    EXPECT_EQ(controller->excludedBundleIDs(), QStringList{"org.keepassxc.KeePassXC"});
    EXPECT_EQ(settings.excludedBundleIDs(), QStringList{"org.keepassxc.KeePassXC"});

    // The capture engine follows at once.
    frontmost.setFrontmost(FakeFrontmostApplication::makeApplication("org.keepassxc.KeePassXC", "KeePassXC", 7, 7));
    pasteboard.copyTextFromOtherApplication("hunter2");
    scheduler.advance(400ms);
    // A copy in another application afterwards is stored; the excluded one before it is not.
    frontmost.setFrontmost(FakeFrontmostApplication::makeApplication("org.gnome.TextEditor", "Text Editor", 8, 8));
    storeText("from the editor");
    EXPECT_EQ(previews(controller->recentClips()), std::vector<std::string>{"from the editor"});

    // Removal compares exactly.
    controller->removeExclude("org.keepassxc.KeePassXC ");
    EXPECT_EQ(settings.excludedBundleIDs(), QStringList{"org.keepassxc.KeePassXC"});
    controller->removeExclude("org.keepassxc.KeePassXC");
    EXPECT_TRUE(controller->excludedBundleIDs().isEmpty());
    EXPECT_EQ(settings.excludedBundleIDs().value_or(QStringList{"unset"}), QStringList{});
    frontmost.setFrontmost(FakeFrontmostApplication::makeApplication("org.keepassxc.KeePassXC", "KeePassXC", 7, 7));
    pasteboard.copyTextFromOtherApplication("now captured");
    scheduler.advance(200ms);
    ASSERT_TRUE(waitFor([&] { return controller->recentClips().size() == 2; }));
}

TEST_F(ClipboardLibraryTest, CollectionsAndPinsEndWithARefresh) {
    const Clip a = storeText("a");
    const Clip b = storeText("b");

    ASSERT_TRUE(settle(controller->createCollection(" \t ")));
    ASSERT_TRUE(settle(controller->createCollection("  Work  ")));
    const auto collections = resultOf(controller->loadCollections());
    ASSERT_EQ(collections.size(), 1u);
    EXPECT_EQ(collections[0].name, "  Work  ");

    ASSERT_TRUE(settle(controller->assign(a, collections[0].id)));
    EXPECT_EQ(controller->recentClips().back().collectionID, collections[0].id);
    ASSERT_TRUE(settle(controller->assign(a, 424242)));  // no such collection: rejected, still refreshed
    EXPECT_EQ(controller->recentClips().back().collectionID, collections[0].id);
    ASSERT_TRUE(settle(controller->deleteCollection(collections[0].id)));
    EXPECT_FALSE(controller->recentClips().back().collectionID.has_value());

    ASSERT_TRUE(settle(controller->setPinned({a.id, b.id}, true)));
    EXPECT_TRUE(controller->recentClips()[0].pinned && controller->recentClips()[1].pinned);
    // A stale clip value (pinned false) pins again instead of unpinning.
    controller->togglePin(a);
    settleFor(200ms);
    EXPECT_TRUE(controller->recentClips()[0].pinned && controller->recentClips()[1].pinned);
    controller->togglePin(controller->recentClips()[0]);
    ASSERT_TRUE(waitFor([&] { return !controller->recentClips()[0].pinned || !controller->recentClips()[1].pinned; }));

    const auto sources = resultOf(controller->loadSources());
    EXPECT_TRUE(sources.empty()) << "the fake desktop had no application in front";
}

// Many clips are filed in one write followed by one refresh, all or none.
TEST_F(ClipboardLibraryTest, FilingManyClipsIsOneEditAndOneRefresh) {
    const Clip a = storeText("a");
    const Clip b = storeText("b");
    const Clip c = storeText("c");
    ASSERT_TRUE(settle(controller->createCollection("Work")));
    const std::int64_t work = resultOf(controller->loadCollections()).at(0).id;
    const auto filedIn = [&](const Clip& clip) {
        for (const Clip& listed : controller->recentClips())
            if (listed.id == clip.id) return listed.collectionID;
        ADD_FAILURE() << clip.preview << " is not listed";
        return std::optional<std::int64_t>();
    };
    QSignalSpy refreshes(controller.get(), &ClipboardController::recentClipsChanged);
    EXPECT_TRUE(controller->assignClips({}, work).isFinished());
    ASSERT_TRUE(settle(controller->assignClips({a.id, c.id}, work)));
    EXPECT_EQ(refreshes.count(), 1);
    EXPECT_EQ(filedIn(a), work);
    EXPECT_EQ(filedIn(b), std::nullopt);
    EXPECT_EQ(filedIn(c), work);
    // A collection that is gone files none of them; the list is refreshed all the same.
    ASSERT_TRUE(settle(controller->assignClips({b.id, c.id}, 424242)));
    EXPECT_EQ(refreshes.count(), 2);
    EXPECT_EQ(filedIn(b), std::nullopt);
    EXPECT_EQ(filedIn(c), work);
    ASSERT_TRUE(settle(controller->assignClips({a.id, c.id}, std::nullopt)));
    EXPECT_EQ(filedIn(a), std::nullopt);
    EXPECT_EQ(filedIn(c), std::nullopt);

    controller->lock();
    EXPECT_TRUE(controller->assignClips({a.id}, work).isFinished());
}

TEST_F(ClipboardLibraryTest, DeletingClips) {
    const Clip a = storeText("a");
    const Clip b = storeText("b");
    const Clip c = storeText("c");
    EXPECT_TRUE(controller->deleteClips({}).isFinished());
    ASSERT_TRUE(settle(controller->deleteClips({c.id, a.id})));
    EXPECT_EQ(previews(controller->recentClips()), std::vector<std::string>{"b"});
    controller->deleteClip(b);
    ASSERT_TRUE(waitFor([&] { return controller->recentClips().empty(); }));
    EXPECT_TRUE(resultOf(controller->query("", std::nullopt)).empty());

    controller->lock();
    controller->deleteClip(b);  // nothing to do, nothing to crash
    EXPECT_TRUE(controller->setPinned({a.id}, true).isFinished());
}

// A history longer than the newest clips the controller publishes, brought in by an import.
class ClipboardLongHistoryTest : public test::OperationsTest {
protected:
    void SetUp() override {
        auto scripted = std::make_shared<test::ScriptedImporter>();
        scripted->store = dir / "Maccy" / "Storage.sqlite";
        fs::create_directories(scripted->store.parent_path());
        std::ofstream(scripted->store) << "store";
        for (std::size_t i = 0; i <= ClipboardController::recentLimit; ++i) {
            const std::string text = "clip " + std::to_string(i);
            scripted->drafts.emplace_back(
                ClipKind::text,
                std::vector<Representation>{Representation("public.utf8-plain-text", Payload::makeInline(test::bytesOf(text)), 0)},
                "org.gnome.TextEditor", "Text Editor", Timestamp{} + std::chrono::hours(400000 + i), false);
        }
        importer = scripted;
        OperationsTest::SetUp();
        auto imported = controller->importFromMaccy();
        ASSERT_TRUE(settle(imported));
        ASSERT_EQ(imported.result().stored, std::int64_t(ClipboardController::recentLimit + 1));
    }

    // The oldest clip, which the published list leaves out.
    Clip oldest() {
        const std::vector<Clip> found = resultOf(controller->query("clip 0", std::nullopt));
        EXPECT_EQ(found.size(), 1u);
        return found.empty() ? Clip{} : found.front();
    }
};

// Deleting a clip the newest clips leave out still tells the surfaces, which show it in
// their own lists (the library, a search): they reload, and the deleted ids are told.
TEST_F(ClipboardLongHistoryTest, DeletingAClipBeyondTheNewestReloadsTheSurfaces) {
    const Clip old = oldest();
    ASSERT_EQ(controller->recentClips().size(), ClipboardController::recentLimit);
    ASSERT_FALSE(std::any_of(controller->recentClips().begin(), controller->recentClips().end(),
                             [&](const Clip& c) { return c.id == old.id; }));
    QSignalSpy reloaded(controller.get(), &ClipboardController::recentClipsChanged);
    QSignalSpy deleted(controller.get(), &ClipboardController::clipsDeleted);

    ASSERT_TRUE(settle(controller->deleteClips({old.id})));
    EXPECT_EQ(reloaded.count(), 1) << "the surfaces reload once";
    ASSERT_EQ(deleted.count(), 1);
    EXPECT_EQ(deleted.at(0).at(0).value<std::vector<std::int64_t>>(), std::vector<std::int64_t>{old.id});
    EXPECT_TRUE(resultOf(controller->query("clip 0", std::nullopt)).empty());
}

// With as many pinned clips as the newest list holds, a new copy leaves that list as it
// was; the surfaces still reload, so a search typed meanwhile (and the library) shows it.
TEST_F(ClipboardLongHistoryTest, ACopyBeyondAListOfPinnedClipsStillReloadsTheSurfaces) {
    std::vector<std::int64_t> ids;
    for (const Clip& clip : controller->recentClips()) ids.push_back(clip.id);
    ASSERT_TRUE(settle(controller->setPinned(ids, true)));
    ASSERT_TRUE(driveUntil([&] {
        const auto& clips = controller->recentClips();
        return std::all_of(clips.begin(), clips.end(), [](const Clip& c) { return c.pinned; });
    }));
    const std::vector<Clip> pinnedList = controller->recentClips();
    QSignalSpy reloaded(controller.get(), &ClipboardController::recentClipsChanged);

    storeText("zephyr after the pins");
    EXPECT_EQ(controller->recentClips(), pinnedList) << "the new clip is not among the newest";
    EXPECT_EQ(reloaded.count(), 1) << "the surfaces hear of it once";
    ASSERT_TRUE(controller->announcedChanges().onlyStored());
    EXPECT_EQ(previews(controller->announcedChanges().stored), std::vector<std::string>{"zephyr after the pins"});
    EXPECT_EQ(previews(resultOf(controller->query("zephyr", std::nullopt))),
              std::vector<std::string>{"zephyr after the pins"});
}

// After each copy the published newest clips are what a read lists: the copy among them where
// the read's order puts it (after the pinned clips, by its time when the clock stood back),
// masked as the read masks it, the list's last clip given up for it, and the list unchanged
// when the copy comes after its last clip.
TEST_F(ClipboardLongHistoryTest, EachCopyIsPublishedWhereAReadWouldListIt) {
    // The oldest clip, pinned, comes back into the list; a pinned one inside it moves up.
    const std::vector<Clip> middle = resultOf(controller->query("clip 500", std::nullopt));
    ASSERT_EQ(middle.size(), 1u);
    ASSERT_TRUE(settle(controller->setPinned({oldest().id, middle.front().id}, true)));
    ASSERT_EQ(controller->recentClips(), resultOf(controller->query("", std::nullopt)));

    const Timestamp imported = Timestamp{} + std::chrono::hours(400000);  // clip i at i hours after
    const Timestamp now = clock.now();
    struct Case {
        std::string name;
        std::string text;
        Timestamp at;
    };
    const std::vector<Case> cases{
        {"a copy", "first copy", now},
        {"a long secret, masked", "key " + kAccessKey + " " + std::string(70000, 'k'), now + 1min},
        {"a short secret, masked", "token " + kAccessKey, now + 2min},
        {"a copy whose clock stood among the listed clips", "back in time", imported + 700h + 30min},
        {"a copy whose clock stood before every listed clip", "long ago", imported - 1h},
        {"an earlier copy's text again", "first copy", now + 3min},
    };
    for (const Case& c : cases) {
        clock.setWallTime(c.at);
        storeText(c.text);
        const std::vector<Clip> read = resultOf(controller->query("", std::nullopt));
        ASSERT_EQ(read.size(), ClipboardController::recentLimit) << c.name;
        EXPECT_EQ(controller->recentClips(), read) << c.name;
    }
}

// The page caches a surface's reads filled stay while a surface is open, so its next read is
// quick; once the last surface closes they go back after the quiet spell, and a read after
// that answers as before.
TEST_F(ClipboardLongHistoryTest, IdleReadersGiveTheirCachesBackOnceNoSurfaceIsOpen) {
    using namespace std::chrono_literals;
    auto listAll = [&] { return resultOf(controller->libraryClips(ClipFilters::none, "")).size(); };
    // Lets a release that fell due run on its pool thread.
    auto quietSpell = [&] {
        scheduler.advance(ClipboardController::memoryReleaseDelay * 3);
        QTest::qWait(300);
    };
    QSignalSpy released(controller.get(), &ClipboardController::idleMemoryReleased);
    controller->setSurfacesOpen(true);
    ASSERT_EQ(listAll(), ClipboardController::recentLimit + 1);
    quietSpell();
    const std::int64_t held = sqlite3_memory_used();
    quietSpell();
    EXPECT_GE(sqlite3_memory_used(), held) << "nothing is given back while a surface is open";
    EXPECT_EQ(released.count(), 0);

    controller->setSurfacesOpen(false);
    scheduler.advance(ClipboardController::memoryReleaseDelay - 1s);
    QTest::qWait(300);
    EXPECT_GE(sqlite3_memory_used(), held) << "not before the quiet spell";
    EXPECT_EQ(released.count(), 0);
    scheduler.advance(1s);
    EXPECT_EQ(released.count(), 1);
    ASSERT_TRUE(waitFor([&] { return sqlite3_memory_used() < held / 2; }))
        << held << " bytes held, " << sqlite3_memory_used() << " now";

    // A surface opens again: its read answers from the file.
    controller->setSurfacesOpen(true);
    EXPECT_EQ(listAll(), ClipboardController::recentLimit + 1);
}

TEST_F(ClipboardLibraryTest, TheDragPayloadCarriesAReferenceForUsAndTheBytesForEveryone) {
    const Clip text = storeText("drag me");
    ClipItemProvider provider = controller->itemProvider(text.with("the preview"));
    ASSERT_EQ(provider.registrations.size(), 2u);
    EXPECT_EQ(provider.registrations[0].typeIdentifier, "app.tovra.clip");
    EXPECT_EQ(provider.registrations[0].visibility, ClipItemProvider::Visibility::ownProcess);
    EXPECT_EQ(provider.registrations[0].data, QByteArray("{\"id\":") + QByteArray::number(text.id) + "}");
    EXPECT_EQ(ClipRef::decode(provider.registrations[0].data), ClipRef{text.id});
    EXPECT_EQ(provider.registrations[1],
              (ClipItemProvider::Registration{"public.utf8-plain-text", ClipItemProvider::Visibility::all, "drag me"}));
    EXPECT_EQ(provider.suggestedName, "the preview");
    // Read on a pool, the same payload.
    EXPECT_EQ(resultOf(controller->loadItemProvider(text.with("the preview"))), provider);

    // A list of files, one file per item: every file travels, in order.
    const Clip files = storeItems({itemOf("public.file-url", "file:///tmp/a.pdf"), itemOf("public.file-url", "file:///tmp/b%20c.txt"),
                                   itemOf("public.file-url", "file:///tmp/d.png")});
    provider = controller->itemProvider(files);
    ASSERT_EQ(provider.registrations.size(), 2u);
    EXPECT_EQ(provider.registrations[1].typeIdentifier, "public.file-url");
    EXPECT_EQ(provider.registrations[1].data, "file:///tmp/a.pdf\r\nfile:///tmp/b%20c.txt\r\nfile:///tmp/d.png");

    // An unreadable payload: only the reference travels, with no name.
    const Clip large = storeText(std::string(70000, 'L'));
    fs::remove_all(vaultDirectory() / "blobs" / large.uuid);
    provider = controller->itemProvider(large);
    ASSERT_EQ(provider.registrations.size(), 1u);
    EXPECT_FALSE(provider.suggestedName.has_value());

    controller->lock();
    EXPECT_EQ(controller->itemProvider(text), ClipItemProvider{});
    EXPECT_EQ(resultOf(controller->loadItemProvider(text)), ClipItemProvider{});
}

}  // namespace
}  // namespace tovra
