// The controller under concurrent use: lists, captures, imports, edits, locks and unlocks at
// once never hang, never lose what was reported stored, and quitting always completes.
#include <gtest/gtest.h>

#include <QTest>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "tests/controller/OperationsFixture.h"
#include "tests/controller/ScriptedImporter.h"
#include "tests/support/Watchdog.h"

namespace tovra {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::settle;
using test::waitFor;
using Clock = std::chrono::steady_clock;

const std::string kSecretAccessKey = "AKIAQW3RTZ8UV5XY2BND";

ClipDraft textDraft(const std::string& text, Timestamp at) {
    return ClipDraft(ClipKind::text,
                     {Representation(std::string(PasteAction::plainTextType), Payload::classify(test::bytesOf(text)), 0)},
                     "org.gnome.TextEditor", "Text Editor", at, false);
}

// The first word of a text: the token each clip of these tests starts with.
std::string tokenOf(std::string_view text) { return std::string(text.substr(0, text.find(' '))); }

class ClipboardConcurrencyTest : public test::OperationsTest {
protected:
    void SetUp() override {
        scripted = std::make_shared<test::ScriptedImporter>();
        scripted->store = dir / "Maccy" / "Storage.sqlite";
        fs::create_directories(scripted->store.parent_path());
        std::ofstream(scripted->store) << "store";
        importer = scripted;
        OperationsTest::SetUp();
    }
    // The controller goes while the watchdog still watches: a job that hangs holds its
    // destructor, which waits for every job.
    void TearDown() override { controller.reset(); }

    // Ends the program when the test, its controller's end included, runs past `limit`.
    void watch(std::chrono::seconds limit, const char* what) { watchdog.emplace(limit, what); }

    // A list of clips with a first screenful of `headCount`, as the library and the gallery ask.
    struct List {
        QFuture<std::vector<Clip>> whole;
        std::shared_ptr<std::vector<Clip>> head = std::make_shared<std::vector<Clip>>();
    };
    List startList(int variant, const std::string& search, std::size_t headCount) {
        List list;
        ClipboardController::ClipListHead head{headCount, &context, [seen = list.head](std::vector<Clip> clips) {
                                                   *seen = std::move(clips);
                                               }};
        list.whole = variant % 2 == 0 ? controller->libraryClips(ClipFilters::none, search, std::move(head))
                                      : controller->query(search, std::nullopt, std::move(head));
        return list;
    }

    std::shared_ptr<test::ScriptedImporter> scripted;
    QObject context;
    std::optional<test::Watchdog> watchdog;
};

// Every list with a first screenful over secret-bearing clips masks those clips' previews by
// reading their texts while its own read still runs. Many such lists at once, beside captures
// and a lock and an unlock, all come back, masked and whole: none waits for a reader that
// another one holds.
TEST_F(ClipboardConcurrencyTest, ManyListsWithHeadsOverSecretsAllComeBack) {
    watch(90s, "lists with heads over secret-bearing clips");
    constexpr int clips = 40;
    for (int i = 0; i < clips; ++i) {
        scripted->drafts.push_back(textDraft("note" + std::to_string(i) + " " + kSecretAccessKey, clock.now() + i * 1s));
    }
    auto imported = controller->importFromMaccy();
    ASSERT_TRUE(settle(imported));
    ASSERT_EQ(imported.result().stored, clips);

    // Whole (the clips copied meanwhile may be among them), with its head, masked throughout.
    auto expectComplete = [&](const std::vector<List>& lists, const char* batch) {
        for (std::size_t i = 0; i < lists.size(); ++i) {
            SCOPED_TRACE(std::string(batch) + " list " + std::to_string(i));
            ASSERT_TRUE(lists[i].whole.isFinished());
            const std::vector<Clip> whole = lists[i].whole.result();
            EXPECT_GE(whole.size(), std::size_t{clips});
            EXPECT_EQ(lists[i].head->size(), 5u);
            for (const std::vector<Clip>* shown : {&whole, static_cast<const std::vector<Clip>*>(lists[i].head.get())}) {
                for (const Clip& clip : *shown) EXPECT_EQ(clip.preview.find("AKIA"), std::string::npos) << clip.preview;
            }
        }
    };
    auto allFinished = [](const std::vector<List>& lists) {
        return std::all_of(lists.begin(), lists.end(), [](const List& list) { return list.whole.isFinished(); });
    };

    std::vector<List> first;
    for (int i = 0; i < 12; ++i) first.push_back(startList(i, i % 3 == 0 ? "" : "note", 5));
    copyAndWaitForToast("a copy meanwhile");
    ASSERT_TRUE(waitFor([&] { return allFinished(first); }, 20'000)) << "the lists never came back";
    expectComplete(first, "first");

    // A lock while a second batch reads, an unlock, and a third batch on the vault it opened.
    std::vector<List> second;
    for (int i = 0; i < 12; ++i) second.push_back(startList(i, "note", 5));
    controller->lock();
    auto unlocked = controller->unlockAndStart();
    std::vector<List> third;
    ASSERT_TRUE(settle(unlocked));
    ASSERT_TRUE(controller->isUnlocked()) << controller->status().toStdString();
    for (int i = 0; i < 12; ++i) third.push_back(startList(i, i % 2 == 0 ? "" : "note", 5));
    copyAndWaitForToast("another copy meanwhile");
    ASSERT_TRUE(waitFor([&] { return allFinished(second) && allFinished(third); }, 20'000))
        << "the lists never came back";
    for (const List& list : second) EXPECT_TRUE(list.whole.result().empty()) << "answered after the lock";
    expectComplete(third, "third");
}

// Everything at once for a while: lists and searches with heads (some superseded and
// cancelled), small and large captures (some with secrets), imports, pins, deletes, payload
// reads and lock-and-unlock cycles, then a quit. Afterwards every clip in the vault opens with
// its payload, every capture reported stored and every imported clip counted is there unless
// it was deleted, no operation waited past its deadline, and the quit completed.
TEST_F(ClipboardConcurrencyTest, SoakUnderEverythingAtOnceLosesNothingAndQuits) {
    constexpr auto soakFor = 15s;
    constexpr auto operationDeadline = 10s;
    watch(soakFor + 150s, "the soak");
    for (int i = 0; i < 5; ++i) {
        std::string text = "i" + std::to_string(i) + " imported note";
        if (i == 1) text += " " + kSecretAccessKey;
        if (i == 2) text += std::string(70'000, 'x');  // stored in a file
        scripted->drafts.push_back(textDraft(text, clock.now() - std::chrono::hours(i + 1)));
    }

    struct Pending {
        std::string what;
        Clock::time_point started;
        std::function<bool()> finished;
    };
    std::vector<Pending> pending;
    std::vector<std::string> overdue;
    int operations = 0;
    auto track = [&](std::string what, auto future) {
        ++operations;
        pending.push_back({std::move(what), Clock::now(), [future] { return future.isFinished(); }});
    };
    auto reap = [&] {
        std::erase_if(pending, [&](const Pending& p) {
            if (p.finished()) return true;
            if (Clock::now() - p.started < operationDeadline) return false;
            overdue.push_back(p.what);
            return true;
        });
    };

    std::mt19937 random(38);
    auto chance = [&](int percent) { return static_cast<int>(random() % 100) < percent; };
    const std::vector<std::string> searches{"", "", "soak", "note", "c1", "imported", "zz"};
    std::vector<Clip> seen;  // the clips of the newest list answered
    List newest;
    std::vector<QFuture<ClipboardController::ImportOutcome>> imports;
    std::map<std::int64_t, std::string> deleted;  // id -> token, as the lists showed it
    std::set<std::string> reported;  // tokens of captures reported stored
    int captures = 0, locks = 0;
    struct Capture {
        std::string token;
        std::size_t toastsBefore = 0;
        int locksBefore = 0;
        Clock::time_point started;
    };
    std::optional<Capture> capturing;
    auto resolveCapture = [&] {
        if (!capturing) return;
        for (std::size_t i = capturing->toastsBefore; i < toasts.shown.size(); ++i) {
            if (toasts.shown[i].message != "Saved to Tovra") continue;
            reported.insert(capturing->token);
            capturing.reset();
            return;
        }
        if (locks != capturing->locksBefore) {
            capturing.reset();  // a lock came first: stored or not, it is not reported
        } else if (Clock::now() - capturing->started > operationDeadline) {
            overdue.push_back("the capture of " + capturing->token);
            capturing.reset();
        }
    };
    auto pick = [&]() -> std::optional<Clip> {
        if (seen.empty()) return std::nullopt;
        return seen[random() % seen.size()];
    };

    auto lastCycle = Clock::now();
    const auto end = Clock::now() + soakFor;
    while (Clock::now() < end) {
        QTest::qWait(3);
        reap();
        resolveCapture();
        if (newest.whole.isFinished() && newest.whole.resultCount() > 0) seen = newest.whole.result();
        const bool open = controller->isUnlocked() && !controller->isUnlocking();
        const int action = static_cast<int>(random() % 100);
        if (action < 30) {
            // A keystroke in a search field: the list it replaces is no longer wanted.
            if (chance(50)) cancelIfRunning(newest.whole);
            newest = startList(action, searches[random() % searches.size()], 10);
            track("a list", newest.whole);
        } else if (action < 42) {
            if (capturing || !open || !controller->isCapturing()) continue;
            std::string text = "c" + std::to_string(++captures) + " soak copy";
            if (chance(20)) text += " " + kSecretAccessKey;
            if (chance(25)) text += " " + std::string(70'000 + random() % 1000, 'L');
            capturing = Capture{tokenOf(text), toasts.shown.size(), locks, Clock::now()};
            pasteboard.copyTextFromOtherApplication(text);
            scheduler.advance(200ms);
        } else if (action < 45) {
            imports.push_back(controller->importFromMaccy());
            track("an import", imports.back());
        } else if (action < 55) {
            if (auto clip = pick()) {
                if (chance(50)) {
                    controller->togglePin(*clip);
                } else {
                    track("a pin", controller->setPinned({clip->id}, !clip->pinned));
                }
            }
        } else if (action < 60) {
            // Only clips whose preview names them (a text in a payload file previews as its
            // kind's label): what is deleted is told apart from what went missing. Only while
            // a vault is open: a list answered just before a lock still names clips, and a
            // delete asked while unlocking does nothing.
            if (!open) continue;
            auto clip = pick();
            const std::string token = clip ? tokenOf(clip->preview) : std::string();
            if (token.size() > 1 && (token[0] == 'c' || token[0] == 'i') && std::isdigit(static_cast<unsigned char>(token[1]))) {
                deleted[clip->id] = token;
                track("a delete", controller->deleteClips({clip->id}));
            }
        } else if (action < 68) {
            if (auto clip = pick()) track("a payload read", controller->loadData(*clip));
        } else if (action < 70) {
            if (!open || Clock::now() - lastCycle < 1500ms) continue;
            lastCycle = Clock::now();
            controller->lock();
            ++locks;
            // The clips listed before the lock are no longer the ones to act on: not even the
            // newest list's, which would fill them in again (a delete while locked does nothing).
            seen.clear();
            newest = List{};
            track("an unlock", controller->unlockAndStart());
        } else if (action < 80) {
            track("a refresh", controller->refresh());
        } else if (action < 85) {
            track("the collections", controller->loadCollections());
        } else {
            track("the sources", controller->loadSources());
        }
    }

    ASSERT_TRUE(waitFor([&] {
        reap();
        resolveCapture();
        return pending.empty() && !capturing;
    }, 60'000));
    std::printf("soak: %d operations, %d captures (%zu reported stored), %zu imports, %d lock and unlock cycles\n",
                operations, captures, reported.size(), imports.size(), locks);
    auto quit = controller->prepareForTermination();
    ASSERT_TRUE(settle(quit)) << "the quit never completed";
    EXPECT_TRUE(quit.result());
    const auto destroying = Clock::now();
    controller.reset();  // waits for whatever still runs
    EXPECT_LT(Clock::now() - destroying, operationDeadline);
    EXPECT_TRUE(overdue.empty()) << overdue.size() << " waited too long, the first: " << overdue.front();
    EXPECT_GT(reported.size(), 5u) << "the soak stored too little to tell";

    // Read back through a vault of its own, as the next launch would.
    {
        std::future<SymmetricKey> key = keyManager()->unlock(ClipboardController::unlockReason);
        Vault vault(vaultDirectory(), key.get());
        std::map<std::string, int> tokens;
        std::int64_t importedClips = 0;
        for (const Clip& clip : vault.recent(ClipFilters::none, 1'000'000)) {
            SCOPED_TRACE(clip.preview);
            std::optional<TypedBytes> primary;
            ASSERT_NO_THROW(primary = vault.primaryRepresentation(clip.id));
            ASSERT_TRUE(primary.has_value());
            EXPECT_EQ(static_cast<std::int64_t>(primary->data.size()), clip.byteSize);
            EXPECT_NO_THROW(vault.pasteboardItems(clip.id));
            const std::string token = tokenOf(std::string_view(reinterpret_cast<const char*>(primary->data.data()),
                                                               std::min<std::size_t>(primary->data.size(), 64)));
            ++tokens[token];
            if (token.starts_with("i")) ++importedClips;
        }
        std::set<std::string> deletedTokens;
        std::int64_t deletedImports = 0;
        for (const auto& [id, token] : deleted) {
            EXPECT_FALSE(vault.primaryRepresentation(id).has_value()) << "deleted clip " << id << " is back";
            deletedTokens.insert(token);
            if (token.starts_with("i")) ++deletedImports;
        }
        for (const std::string& token : reported) {
            EXPECT_TRUE(tokens.count(token) > 0 || deletedTokens.count(token) > 0)
                << "the capture " << token << " was reported stored and is missing";
        }
        std::int64_t importsReported = 0;
        for (const auto& future : imports) importsReported += future.result().stored;
        EXPECT_GE(importedClips, importsReported - deletedImports) << "imported clips are missing";
        EXPECT_LE(importedClips, static_cast<std::int64_t>(imports.size() * scripted->drafts.size()));
    }

    // Last, the next launch: a wipe and a second quit race a copy still being stored, beside
    // lists and an import. Both are answered, the quit only once the wipe is done, and
    // nothing of the vault is left behind.
    controller = make();
    unlock(*controller);
    ASSERT_TRUE(controller->isUnlocked()) << controller->status().toStdString();
    writer->gate.close();
    pasteboard.copyTextFromOtherApplication("last copy " + std::string(70'000, 'W'));
    scheduler.advance(200ms);
    ASSERT_TRUE(waitFor([&] { return writer->gate.waiting() == 1; }));
    std::vector<List> lists;
    for (int i = 0; i < 6; ++i) lists.push_back(startList(i, i % 2 == 0 ? "" : "note", 5));
    auto lastImport = controller->importFromMaccy();
    QFuture<bool> wiped = controller->panicWipe();
    QFuture<bool> secondQuit = controller->prepareForTermination();
    bool wipedBeforeTheQuit = false;
    QFuture<void> quitAnswered = secondQuit.then(QtFuture::Launch::Sync, [&](bool) {
        wipedBeforeTheQuit = !controller->isWiping() && !fs::exists(vaultDirectory() / "vault.sqlite");
    });
    writer->gate.open();
    ASSERT_TRUE(settle(wiped) && settle(quitAnswered) && settle(lastImport)) << "a wipe or a quit was never answered";
    for (const List& list : lists) ASSERT_TRUE(settle(list.whole));
    EXPECT_TRUE(wiped.result()) << controller->status().toStdString();
    EXPECT_TRUE(secondQuit.result());
    EXPECT_TRUE(wipedBeforeTheQuit) << "the quit answered while the wipe still ran";
    EXPECT_FALSE(controller->isWiping());
    for (const char* name : {"vault.sqlite", "vault.sqlite-wal", "vault.sqlite-shm", "blobs"}) {
        EXPECT_FALSE(fs::exists(vaultDirectory() / name)) << name;
    }
    for (const auto& entry : fs::recursive_directory_iterator(dir / "keystore")) {
        EXPECT_FALSE(entry.is_regular_file()) << entry.path() << " is left";
    }
}

}  // namespace
}  // namespace tovra
