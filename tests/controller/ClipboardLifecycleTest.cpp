#include <gtest/gtest.h>

#include <QSignalSpy>

#include <cctype>
#include <fstream>
#include <map>
#include <stdexcept>

#include "controller/UnlockFailureText.h"
#include "database/DatabaseError.h"
#include "crypto/CryptoError.h"
#include "crypto/ResilientKeyProtector.h"
#include "platform/UnavailableSecureEnclave.h"
#include "tests/controller/ControllerHarness.h"
#include "tests/support/VaultTestSupport.h"

namespace tovra {
namespace {

namespace fs = std::filesystem;
using test::ControllerHarness;
using test::settle;
using test::waitFor;

Bytes fileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}


// Whether the controller's key manager still holds the data key: a rekey needs it.
bool keyManagerHoldsKey(ClipboardController& controller) {
    QFuture<bool> rekeyed = controller.setRequireUnlockAuth(false);
    EXPECT_TRUE(settle(rekeyed));
    return rekeyed.result();
}

// Every file under `folder`, by its path relative to it, with its bytes.
std::map<std::string, Bytes> filesUnder(const fs::path& folder) {
    std::map<std::string, Bytes> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) files[fs::relative(entry.path(), folder).string()] = fileBytes(entry.path());
    }
    return files;
}

class ClipboardLifecycleTest : public ::testing::Test, public ControllerHarness {
protected:
    // The folders of the vault folder that hold what was moved aside.
    std::vector<fs::path> movedAside() {
        std::vector<fs::path> aside;
        for (const auto& entry : fs::directory_iterator(vaultDirectory())) {
            if (entry.path().filename().string().starts_with("orphaned-")) aside.push_back(entry.path());
        }
        return aside;
    }
    // Whether the last toast says `start` and names the folder `aside`.
    bool toldMovedAside(const char* start, const fs::path& aside) {
        if (toasts.shown.empty()) return false;
        const QString message = toasts.shown.back().message;
        return message.startsWith(QString::fromUtf8(start)) &&
               message.contains(QString::fromStdString(aside.filename().string()));
    }

    // A vault key made by an earlier launch, and optionally a vault with one clip in it.
    void makeEarlierVault(bool withClip) {
        auto earlier = make();
        unlock(*earlier);
        ASSERT_TRUE(earlier->isUnlocked()) << earlier->status().toStdString();
        if (withClip) copyAndWaitForToast("from an earlier launch");
        ASSERT_TRUE(settle(earlier->prepareForTermination()));
    }
};

TEST_F(ClipboardLifecycleTest, FirstRunCreatesTheKeyAndVaultThenCaptures) {
    auto controller = make();
    QSignalSpy unlocking(controller.get(), &ClipboardController::isUnlockingChanged);
    QSignalSpy unlocked(controller.get(), &ClipboardController::isUnlockedChanged);

    unlock(*controller);

    EXPECT_TRUE(controller->isUnlocked());
    EXPECT_FALSE(controller->isUnlocking());
    EXPECT_TRUE(controller->isCapturing());
    EXPECT_EQ(controller->status(), "");
    EXPECT_EQ(unlocking.count(), 2);  // on, then off once capture started
    EXPECT_EQ(unlocked.count(), 1);
    EXPECT_TRUE(store->get(std::string(VaultKeyManager::accountName(VaultKeyManager::Account::wrappedDEK))));
    EXPECT_TRUE(fs::exists(vaultDirectory() / "vault.sqlite"));
    EXPECT_TRUE(settings.store().allKeys().isEmpty()) << "a first run writes no setting";

    copyAndWaitForToast("first words");
    EXPECT_EQ(test::previews(controller->recentClips()), std::vector<std::string>{"first words"});
}

TEST_F(ClipboardLifecycleTest, CaptureStartsOnceTheNewestClipsArePublishedAndTheRestFollow) {
    constexpr std::size_t head = ClipboardController::unlockHeadLimit;
    // What the surfaces see, in order: each published list (its size, and whether capture
    // ran when it came) and the start of capture.
    const auto list = [](std::size_t clips, bool capturing) {
        return "list of " + std::to_string(clips) + (capturing ? " while capturing" : "");
    };
    const std::string capture = "capture";
    struct Case {
        std::size_t clips;
        std::vector<std::string> events;
    } cases[] = {
        {0, {capture}},
        {3, {list(3, false), capture}},
        // A full head is read again: the same list, which the surfaces are not told about.
        {head, {list(head, false), capture}},
        {head + 1, {list(head, false), capture, list(head + 1, true)}},
        {head + 35, {list(head, false), capture, list(head + 35, true)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clips);
        fs::remove_all(dir / "keystore");
        fs::remove_all(vaultDirectory());
        std::vector<std::string> newestFirst;
        {
            Vault earlier(vaultDirectory(), keyManager()->firstRunCreateVault(false).get());
            for (std::size_t i = 0; i < c.clips; ++i) {
                const std::string text = "clip " + std::to_string(i);
                earlier.insert(ClipDraft(ClipKind::text,
                                         {Representation("public.utf8-plain-text",
                                                         Payload::makeInline(test::bytesOf(text)), 0)},
                                         std::nullopt, std::nullopt,
                                         Timestamp{} + std::chrono::seconds(1'700'000'000 + i), false),
                               false, std::nullopt);
                newestFirst.insert(newestFirst.begin(), text);
            }
        }
        auto controller = make();
        std::vector<std::string> events;
        std::vector<std::vector<std::string>> lists;
        QObject::connect(controller.get(), &ClipboardController::recentClipsChanged, [&] {
            events.push_back(list(controller->recentClips().size(), controller->isCapturing()));
            lists.push_back(test::previews(controller->recentClips()));
        });
        QObject::connect(controller.get(), &ClipboardController::isCapturingChanged, [&] {
            if (controller->isCapturing()) events.push_back(capture);
        });

        unlock(*controller);
        ASSERT_TRUE(controller->isUnlocked()) << controller->status().toStdString();
        ASSERT_TRUE(waitFor([&] { return controller->recentClips().size() == c.clips; }));
        // Nothing is published after the whole list: copies arrive one by one from here on.
        EXPECT_EQ(events, c.events);
        // Each list is the start of the one after it, newest first: nothing moves or goes.
        for (const auto& published : lists) {
            EXPECT_EQ(published, std::vector<std::string>(newestFirst.begin(), newestFirst.begin() + published.size()));
        }
        // Capture runs from the start: a copy made now is stored on top of every older clip.
        copyAndWaitForToast("fresh");
        ASSERT_TRUE(waitFor([&] { return controller->recentClips().size() == c.clips + 1; }));
        newestFirst.insert(newestFirst.begin(), "fresh");
        EXPECT_EQ(test::previews(controller->recentClips()), newestFirst);
        ASSERT_TRUE(settle(controller->prepareForTermination()));
    }
}

TEST_F(ClipboardLifecycleTest, FirstRunHonoursTheUnlockRequirement) {
    // Linux has no enclave: a key that must ask for the user's presence cannot be made.
    keyProtectorOverride = std::make_shared<ResilientKeyProtector>(std::make_shared<UnavailableSecureEnclave>());
    struct Case {
        std::optional<bool> requireUnlockAuth;
        bool unlocks;
    } cases[] = {{std::nullopt, true}, {false, true}, {true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.requireUnlockAuth ? (*c.requireUnlockAuth ? "required" : "not required") : "unset");
        fs::remove_all(dir / "keystore");
        fs::remove_all(vaultDirectory());
        if (c.requireUnlockAuth) settings.setRequireUnlockAuth(*c.requireUnlockAuth);

        auto controller = make();
        unlock(*controller);
        EXPECT_EQ(controller->isUnlocked(), c.unlocks);
        if (c.unlocks) {
            EXPECT_EQ(controller->status(), "");
        } else {
            EXPECT_EQ(controller->status(), "Unlock failed: This computer can't ask for your presence. Turn off "
                                            "\"Require user presence to unlock\" in Settings.");
            EXPECT_FALSE(fs::exists(dir / "keystore" / "tovra.dek.wrapped.bin"));
            EXPECT_FALSE(controller->isCapturing());
        }
        EXPECT_FALSE(controller->isUnlocking());
    }
}

TEST_F(ClipboardLifecycleTest, ALaterLaunchUnlocksTheSameVault) {
    makeEarlierVault(true);
    auto controller = make();
    unlock(*controller);
    ASSERT_TRUE(controller->isUnlocked()) << controller->status().toStdString();
    EXPECT_EQ(protector->lastReason(), "Unlock your Tovra clipboard vault");
    EXPECT_EQ(test::previews(controller->recentClips()), std::vector<std::string>{"from an earlier launch"});
}

TEST_F(ClipboardLifecycleTest, RecoveryPassphraseUnlocksAndIsIgnoredWhileOpen) {
    {
        auto keys = keyManager();
        keys->firstRunCreateVault(false).get();
        keys->setRecoveryPassphrase("correct horse battery staple").get();
    }
    auto controller = make();
    unlock(*controller, "wrong horse battery staple");
    EXPECT_FALSE(controller->isUnlocked());
    EXPECT_EQ(controller->status(), "Unlock failed: The recovery passphrase is wrong, or none was set.");

    unlock(*controller, "correct horse battery staple");
    ASSERT_TRUE(controller->isUnlocked());
    EXPECT_EQ(controller->status(), "");
    EXPECT_EQ(protector->prompt.passed(), 0) << "the wrapped key was not used";

    // While open, another request does nothing, whatever passphrase it brings.
    unlock(*controller, "wrong horse battery staple");
    EXPECT_TRUE(controller->isUnlocked());
    EXPECT_EQ(controller->status(), "");
}

// A failed unlock says what went wrong in words a user can act on, wherever the status shows
// (the popover's locked view, the settings, standard error), never a domain and case number.
TEST_F(ClipboardLifecycleTest, AKeyFailureIsToldInASentenceToActOn) {
    const fs::path keys = dir / "keystore";
    struct Case {
        const char* name;
        std::function<void()> damage;  // done to a vault with a recovery passphrase
        std::optional<std::string> passphrase;
        QString status;
    } cases[] = {
        {"the key's handle file is gone", [&] { fs::remove(keys / "tovra.se.kak.bin"); }, std::nullopt,
         "Unlock failed: The vault's key file can't be read. Unlock with your recovery passphrase in Settings."},
        {"the key's handle file is gone, and no recovery passphrase was set",
         [&] {
             fs::remove(keys / "tovra.se.kak.bin");
             fs::remove(keys / "tovra.dek.recovery.bin");
         },
         std::nullopt, "Unlock failed: The vault's key file can't be read."},
        {"no recovery passphrase was set", [&] { fs::remove(keys / "tovra.dek.recovery.bin"); },
         "correct horse battery staple", "Unlock failed: The recovery passphrase is wrong, or none was set."},
        {"the recovery record is cut short", [&] { fs::resize_file(keys / "tovra.dek.recovery.bin", 12); },
         "correct horse battery staple",
         "Unlock failed: The saved recovery record is damaged; no passphrase can open it."},
        // The library's own words were "P-256 public key: not a point on the curve".
        {"the wrapped key's point is zeroed",
         [&] {
             fs::remove(keys / "tovra.dek.recovery.bin");
             std::fstream file(keys / "tovra.dek.wrapped.bin", std::ios::binary | std::ios::in | std::ios::out);
             file.write(std::string(65, '\0').data(), 65);
         },
         std::nullopt, "Unlock failed: The vault's key file is damaged."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(keys);
        fs::remove_all(vaultDirectory());
        {
            auto earlier = keyManager();
            earlier->firstRunCreateVault(false).get();
            earlier->setRecoveryPassphrase("correct horse battery staple").get();
        }
        c.damage();
        auto controller = make();
        unlock(*controller, c.passphrase);
        EXPECT_FALSE(controller->isUnlocked());
        EXPECT_EQ(controller->status(), c.status);
    }
}

TEST(UnlockFailureText, EveryCaseOfTheKeyLayerReadsAsASentenceAndOtherErrorsKeepTheirWords) {
    for (UnlockStep step : {UnlockStep::storedKey, UnlockStep::recoveryPassphrase, UnlockStep::firstRun}) {
        for (int code = 0; code <= 7; ++code) {
            const CryptoError error = code == 0 ? CryptoError::keychain(-25293)
                                                : CryptoError(static_cast<CryptoError::Code>(code));
            const std::string text = unlockFailureText(std::make_exception_ptr(error), error.what(), step);
            SCOPED_TRACE(std::to_string(static_cast<int>(step)) + "/" + std::to_string(code) + ": " + text);
            EXPECT_EQ(text.find("TovraCrypto"), std::string::npos);
            EXPECT_EQ(text.find("couldn\u2019t be completed"), std::string::npos);
            ASSERT_GT(text.size(), 10u);
            EXPECT_TRUE(std::isupper(static_cast<unsigned char>(text.front())));
            EXPECT_EQ(text.back(), '.');
            if (code == 0) {
                EXPECT_NE(text.find("-25293"), std::string::npos) << "the keyring's status is kept";
            }
        }
    }
    // Stored bytes that fail their authentication read as a key that does not unwrap.
    const CryptoAuthenticationError altered("AES-GCM: authentication failed");
    for (const auto& [step, text] : {std::pair{UnlockStep::storedKey, "The vault's key file can't be read."},
                                     {UnlockStep::recoveryPassphrase, "The recovery passphrase is wrong, or none was set."}}) {
        EXPECT_EQ(unlockFailureText(std::make_exception_ptr(altered), altered.what(), step), text);
    }
    EXPECT_EQ(asSentence("database or disk is full"), "database or disk is full.");
    EXPECT_EQ(asSentence("Done."), "Done.");
    const std::runtime_error disk("database or disk is full");
    EXPECT_EQ(unlockFailureText(std::make_exception_ptr(disk), disk.what(), UnlockStep::storedKey),
              "database or disk is full");
    EXPECT_EQ(unlockFailureText(nullptr, "as described", UnlockStep::firstRun), "as described");
    const CryptoInputError offCurve("P-256 public key: not a point on the curve");
    for (const auto& [step, text] : {std::pair{UnlockStep::storedKey, "The vault's key file is damaged."},
                                     {UnlockStep::recoveryPassphrase, "The saved recovery record is damaged; no passphrase can open it."},
                                     {UnlockStep::firstRun, "A new vault key couldn't be made. Try unlocking again."}}) {
        EXPECT_EQ(unlockFailureText(std::make_exception_ptr(offCurve), offCurve.what(), step), text);
    }
    // The platform's other failures, a refused prompt among them, are no damaged file.
    const CryptoPlatformError cancelled("The user cancelled the authentication prompt.");
    EXPECT_EQ(unlockFailureText(std::make_exception_ptr(cancelled), cancelled.what(), UnlockStep::storedKey),
              "The user cancelled the authentication prompt.");
}

// An unlock, or a store ("Couldn't save clip — ..."), that the vault's file or its disk fails.
TEST(UnlockFailureText, AVaultFileThatFailsIsToldByItsFaultNotTheLibrarysCode) {
    const struct {
        int code;           // SQLite's extended result code
        const char* text;   // after "Unlock failed: "
        const char* store;  // after "Couldn't save clip — "
    } cases[] = {
        {11, "The vault's database is damaged.", "the vault's database is damaged"},
        {26, "The vault's database can't be read with the vault's key: it is damaged, or was made under another key.",
         "the vault's database is damaged"},
        {14, "The vault's database can't be opened. Check that its folder exists and can be written to.",
         "the vault's database can't be opened"},
        {8, "The vault's database can't be written to. Check the permissions of its folder.",
         "the vault's database can't be written to"},
        {13, "The disk is full. Free some space and unlock again.", "the disk is full"},
        {10 | (4 << 8), "The vault's database couldn't be read or written: the disk failed or is full.",
         "the disk failed or is full"},
        {5, "Another program holds the vault's database. Close it and unlock again.",
         "another program holds the vault's database"},
        // A constraint: no fault of the file. The library's words stay, the statement goes.
        {19, nullptr, "library words"},
    };
    for (const auto& c : cases) {
        const DatabaseError error(c.code, "library words", "INSERT INTO clip VALUES (?)");
        const std::string text = vaultOpenFailureText(std::make_exception_ptr(error), error.what());
        EXPECT_EQ(text, c.text ? std::string(c.text) : std::string(error.what())) << c.code;
        EXPECT_EQ(storeFailureText(error), c.store) << c.code;
    }
    const std::runtime_error folder("filesystem error: cannot create directories");
    EXPECT_EQ(vaultOpenFailureText(std::make_exception_ptr(folder), folder.what()), folder.what());
    EXPECT_EQ(storeFailureText(folder), folder.what());
    EXPECT_EQ(vaultOpenFailureText(nullptr, "as described"), "as described");
}

TEST_F(ClipboardLifecycleTest, ALockDuringThePromptForgetsTheKeyThatArrivesLate) {
    makeEarlierVault(false);
    auto controller = make();
    controller->setStatus("earlier text");
    protector->prompt.close();
    QFuture<void> unlocking = controller->unlockAndStart();
    ASSERT_TRUE(waitFor([&] { return protector->prompt.waiting() == 1; }));

    // A second request while the first one waits returns at once.
    EXPECT_TRUE(controller->unlockAndStart().isFinished());

    controller->lock();
    protector->prompt.open();
    ASSERT_TRUE(settle(unlocking));

    EXPECT_FALSE(controller->isUnlocked());
    EXPECT_FALSE(controller->isUnlocking());
    EXPECT_FALSE(controller->isCapturing());
    EXPECT_EQ(controller->status(), "earlier text");
    EXPECT_EQ(protector->prompt.passed(), 1);
    EXPECT_FALSE(keyManagerHoldsKey(*controller));
}

TEST_F(ClipboardLifecycleTest, AVaultThatCannotBeOpenedFailsCleanlyAndLeavesItsFilesAlone) {
    struct Case {
        const char* name;
        std::function<void(const fs::path& folder)> damage;
        fs::path watched;  // relative to the vault folder's parent
        // In a sentence, not the library's code and words.
        std::optional<QString> status = std::nullopt;
    } cases[] = {
        {"corrupt database",
         [](const fs::path& folder) {
             fs::create_directories(folder);
             std::ofstream(folder / "vault.sqlite", std::ios::binary) << std::string(4096, '\x5a');
         },
         "Tovra/vault.sqlite",
         "Unlock failed: The vault's database can't be read with the vault's key: it is damaged, or was made under "
         "another key."},
        {"database under another key",
         [](const fs::path& folder) { Vault other(folder, SymmetricKey::random()); },
         "Tovra/vault.sqlite",
         "Unlock failed: The vault's database can't be read with the vault's key: it is damaged, or was made under "
         "another key."},
        {"vault folder is a file",
         [](const fs::path& folder) {
             fs::create_directories(folder.parent_path());
             std::ofstream(folder, std::ios::binary) << "not a folder";
         },
         "Tovra"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir / "keystore");
        fs::remove_all(vaultDirectory().parent_path());
        keyManager()->firstRunCreateVault(false).get();
        c.damage(vaultDirectory());
        const fs::path watched = vaultDirectory().parent_path() / c.watched;
        const Bytes before = fileBytes(watched);

        auto controller = make();
        unlock(*controller);

        EXPECT_FALSE(controller->isUnlocked());
        EXPECT_FALSE(controller->isUnlocking());
        EXPECT_FALSE(controller->isCapturing());
        EXPECT_TRUE(controller->status().startsWith("Unlock failed: ")) << controller->status().toStdString();
        EXPECT_GT(controller->status().size(), QString("Unlock failed: ").size());
        if (c.status) {
            EXPECT_EQ(controller->status(), *c.status);
        }
        EXPECT_TRUE(controller->recentClips().empty());
        EXPECT_EQ(fileBytes(watched), before) << "the old file is untouched";
        EXPECT_FALSE(keyManagerHoldsKey(*controller)) << "the key manager is locked again";
    }
}

TEST_F(ClipboardLifecycleTest, AVaultWithoutKeysIsMovedAsideNeverOverwritten) {
    makeEarlierVault(true);
    const Bytes oldDatabase = fileBytes(vaultDirectory() / "vault.sqlite");
    fs::remove_all(dir / "keystore");

    auto controller = make();
    unlock(*controller);

    ASSERT_TRUE(controller->isUnlocked()) << controller->status().toStdString();
    EXPECT_EQ(controller->status(), "");
    EXPECT_TRUE(controller->recentClips().empty()) << "a new, empty vault";
    const std::vector<fs::path> aside = movedAside();
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(fileBytes(aside[0] / "vault.sqlite"), oldDatabase);
    EXPECT_TRUE(toldMovedAside("Vault key missing", aside[0]));
}

// With only the wrapped key lost, the protector's handle goes aside with the files before
// the new keys replace it: the wrapped key back from a backup opens them again.
TEST_F(ClipboardLifecycleTest, AVaultMovedAsideForWantOfItsWrappedKeyTakesTheHandleAlong) {
    makeEarlierVault(true);
    const fs::path wrapped = dir / "keystore" / "tovra.dek.wrapped.bin";
    const Bytes backup = fileBytes(wrapped);
    const Bytes oldHandle = fileBytes(dir / "keystore" / "tovra.se.kak.bin");
    fs::remove(wrapped);

    auto controller = make();
    unlock(*controller);
    ASSERT_TRUE(controller->isUnlocked()) << controller->status().toStdString();
    const std::vector<fs::path> aside = movedAside();
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_TRUE(toldMovedAside("Vault key missing", aside[0]));
    EXPECT_EQ(fileBytes(aside[0] / "keys" / "tovra.se.kak.bin"), oldHandle);
    EXPECT_NE(fileBytes(dir / "keystore" / "tovra.se.kak.bin"), oldHandle) << "the new vault has keys of its own";

    test::writeFile(aside[0] / "keys" / "tovra.dek.wrapped.bin", backup);
    VaultKeyManager restored(protector, std::make_shared<FileSecretStore>(aside[0] / "keys"));
    Vault old(aside[0], restored.unlock("test").get());
    EXPECT_EQ(test::previews(old.recent(ClipFilters::none, 10)), std::vector<std::string>{"from an earlier launch"});
}

// A database that is gone (removed, or an empty file) while its payload files or its log are
// still there: the unlock makes a new vault, but never beside them, where SQLite would drop
// the log and the sweep every payload the key still opens. They are moved aside, and the
// user is told.
TEST_F(ClipboardLifecycleTest, AVaultWhoseDatabaseIsGoneKeepsItsFilesAsideAndSaysSo) {
    struct Case {
        const char* name;
        std::function<void(const fs::path& folder)> damage;
    } cases[] = {
        {"database removed", [](const fs::path& folder) { fs::remove(folder / "vault.sqlite"); }},
        {"database emptied",
         [](const fs::path& folder) { std::ofstream(folder / "vault.sqlite", std::ios::trunc); }},
        {"database removed, its log left",
         [](const fs::path& folder) {
             fs::remove(folder / "vault.sqlite");
             fs::remove_all(folder / "blobs");
             std::ofstream(folder / "vault.sqlite-wal", std::ios::binary) << std::string(4096, 'w');
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir / "keystore");
        fs::remove_all(vaultDirectory());
        {
            auto earlier = make();
            unlock(*earlier);
            copyAndWaitForToast(std::string(70000, 'P'));  // kept in a sealed payload file
            ASSERT_TRUE(settle(earlier->prepareForTermination()));
        }
        c.damage(vaultDirectory());
        const auto kept = filesUnder(vaultDirectory());
        ASSERT_FALSE(kept.empty());

        auto controller = make();
        unlock(*controller);
        ASSERT_TRUE(controller->isUnlocked()) << controller->status().toStdString();
        EXPECT_TRUE(controller->recentClips().empty()) << "a new, empty vault";
        const std::vector<fs::path> aside = movedAside();
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_TRUE(toldMovedAside("Vault database missing", aside[0]));
        EXPECT_EQ(filesUnder(aside[0]), kept);

        // The new vault stores as usual.
        copyAndWaitForToast("after the move");
        EXPECT_EQ(test::previews(controller->recentClips()), std::vector<std::string>{"after the move"});
    }
}

// A database that lost rows its payload files still belong to: a log lost after a crash, or
// an older copy of the file put back. The sweep of payload folders no clip names moves those
// aside, where the key still opens them, and says so; it deletes none.
TEST_F(ClipboardLifecycleTest, PayloadsAnOlderDatabaseNoLongerNamesAreMovedAsideNotDeleted) {
    {
        auto earlier = make();
        unlock(*earlier);
        copyAndWaitForToast("in the older copy");
        ASSERT_TRUE(settle(earlier->prepareForTermination()));
    }
    const fs::path database = vaultDirectory() / "vault.sqlite";
    const fs::path older = dir / "vault.sqlite.older";
    fs::copy_file(database, older);
    {
        auto later = make();
        unlock(*later);
        copyAndWaitForToast(std::string(70000, 'P'));  // kept in a sealed payload file
        ASSERT_TRUE(settle(later->prepareForTermination()));
    }
    const auto payloads = filesUnder(vaultDirectory() / "blobs");
    ASSERT_EQ(payloads.size(), 1u);
    fs::copy_file(older, database, fs::copy_options::overwrite_existing);

    auto controller = make();
    unlock(*controller);
    ASSERT_TRUE(controller->isUnlocked()) << controller->status().toStdString();
    EXPECT_EQ(test::previews(controller->recentClips()), std::vector<std::string>{"in the older copy"});
    ASSERT_TRUE(waitFor([&] { return movedAside().size() == 1; }));
    const fs::path aside = movedAside()[0];
    EXPECT_TRUE(waitFor([&] { return toldMovedAside("Clip files the vault no longer lists", aside); }));
    EXPECT_EQ(filesUnder(aside / "blobs"), payloads);
    EXPECT_TRUE(filesUnder(vaultDirectory() / "blobs").empty());
}

TEST_F(ClipboardLifecycleTest, AVaultWhoseKeyOnlyTheRecoveryFormHoldsIsLeftForThePassphrase) {
    {
        auto earlier = make();
        unlock(*earlier);
        copyAndWaitForToast("kept for recovery");
        ASSERT_TRUE(settle(earlier->prepareForTermination()));
    }
    {
        auto keys = keyManager();
        keys->unlock("test").get();
        keys->setRecoveryPassphrase("correct horse battery staple").get();
    }
    fs::remove(dir / "keystore" / "tovra.dek.wrapped.bin");
    const Bytes oldDatabase = fileBytes(vaultDirectory() / "vault.sqlite");

    auto controller = make();
    unlock(*controller);
    EXPECT_FALSE(controller->isUnlocked());
    EXPECT_EQ(controller->status(),
              "Unlock failed: The vault's key is missing. Unlock with your recovery passphrase in Settings.");
    EXPECT_FALSE(fs::exists(dir / "keystore" / "tovra.dek.wrapped.bin")) << "no new key was made";
    EXPECT_EQ(fileBytes(vaultDirectory() / "vault.sqlite"), oldDatabase);

    unlock(*controller, "correct horse battery staple");
    ASSERT_TRUE(controller->isUnlocked()) << controller->status().toStdString();
    EXPECT_EQ(test::previews(controller->recentClips()), std::vector<std::string>{"kept for recovery"});
}

// Whatever made the stored key unusable, once the passphrase has proved the key it is wrapped
// again, so the next launch needs no passphrase; a stored key that still opens is left alone.
TEST_F(ClipboardLifecycleTest, ARecoveryUnlockWrapsTheRecoveredKeyAgainForTheNextLaunch) {
    const std::string large(70000, 'R');  // kept in a sealed payload file
    {
        auto earlier = make();
        unlock(*earlier);
        copyAndWaitForToast("small one");
        copyAndWaitForToast(large);
        ASSERT_TRUE(settle(earlier->prepareForTermination()));
    }
    {
        auto keys = keyManager();
        keys->unlock("test").get();
        keys->setRecoveryPassphrase("correct horse battery staple").get();
    }
    const fs::path keys = dir / "keystore";
    const fs::path wrapped = keys / "tovra.dek.wrapped.bin";
    const fs::path handle = keys / "tovra.se.kak.bin";
    const Bytes goodWrapped = fileBytes(wrapped);
    const Bytes goodHandle = fileBytes(handle);
    const auto flipLastByte = [](const fs::path& file) {
        Bytes bytes = fileBytes(file);
        bytes.back() ^= 0x01;
        std::ofstream(file, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    };
    const auto restore = [&] {
        std::ofstream(wrapped, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(goodWrapped.data()), static_cast<std::streamsize>(goodWrapped.size()));
        std::ofstream(handle, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(goodHandle.data()), static_cast<std::streamsize>(goodHandle.size()));
    };
    struct Case {
        const char* name;
        std::function<void()> damage;
        bool launchFailsFirst;
    } cases[] = {
        {"the wrapped key is gone", [&] { fs::remove(wrapped); }, true},
        {"the wrapped key is empty", [&] { fs::resize_file(wrapped, 0); }, true},
        {"the wrapped key is cut short", [&] { fs::resize_file(wrapped, goodWrapped.size() / 2); }, true},
        {"the wrapped key is zeros",
         [&] { std::ofstream(wrapped, std::ios::binary | std::ios::trunc) << std::string(goodWrapped.size(), '\0'); },
         true},
        {"the key's handle is gone", [&] { fs::remove(handle); }, true},
        // Whole in size and shape, but failing its authentication.
        {"a byte of the wrapped key is altered", [&] { flipLastByte(wrapped); }, true},
        {"a byte of the key's handle is altered", [&] { flipLastByte(handle); }, true},
        {"nothing is damaged", [] {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restore();
        c.damage();
        {
            // As the program does: the stored key first, then the passphrase the failure asks for.
            auto launch = make();
            unlock(*launch);
            EXPECT_EQ(launch->isUnlocked(), !c.launchFailsFirst) << launch->status().toStdString();
            if (c.launchFailsFirst) {
                EXPECT_TRUE(launch->status().endsWith(". Unlock with your recovery passphrase in Settings."))
                    << launch->status().toStdString();
                unlock(*launch, "correct horse battery staple");
                ASSERT_TRUE(launch->isUnlocked()) << launch->status().toStdString();
            }
        }
        {
            auto recovering = make();
            unlock(*recovering, "correct horse battery staple");
            ASSERT_TRUE(recovering->isUnlocked()) << recovering->status().toStdString();
        }
        if (!c.launchFailsFirst) {
            EXPECT_EQ(fileBytes(wrapped), goodWrapped) << "a key that opens is not wrapped again";
            EXPECT_EQ(fileBytes(handle), goodHandle);
        }

        // The next launch needs no passphrase, and the same data key reads every clip.
        auto controller = make();
        unlock(*controller);
        ASSERT_TRUE(controller->isUnlocked()) << controller->status().toStdString();
        ASSERT_EQ(controller->recentClips().size(), 2u);
        for (const Clip& clip : controller->recentClips()) {
            QFuture<std::optional<Bytes>> data = controller->loadData(clip);
            ASSERT_TRUE(settle(data));
            ASSERT_TRUE(data.result().has_value()) << clip.preview;
            EXPECT_EQ(data.result()->size(), static_cast<std::size_t>(clip.byteSize));
        }
    }
}

TEST_F(ClipboardLifecycleTest, UnlockSweepsWhatInterruptedWorkLeftBehindAndNothingElse) {
    makeEarlierVault(true);
    const fs::path blobs = vaultDirectory() / "blobs";
    const fs::path keys = dir / "keystore";
    const fs::path tmp = dir / "tmp";
    // Ours and stale: a payload folder no clip names, a private import copy, a key file whose
    // write never completed.
    const fs::path orphanBlobs = blobs / "0F8E2B1C-5D4A-4E3F-9A8B-7C6D5E4F3A2B";
    fs::create_directories(orphanBlobs);
    std::ofstream(orphanBlobs / "1A2B3C4D-5E6F-4A1B-8C2D-3E4F5A6B7C8D.enc") << "sealed";
    const fs::path importCopy = tmp / "tovra-import-Ab3xYz";
    fs::create_directories(importCopy);
    std::ofstream(importCopy / "store.sqlite") << "copy";
    std::ofstream(importCopy / "store.sqlite-wal") << "log";
    const fs::path halfWrittenKey = keys / ".tovra.dek.wrapped.bin.q7Rt2Z";
    std::ofstream(halfWrittenKey) << "half";
    // A screenshot's picture, in its private folder or (as earlier versions left it) alone.
    const fs::path shotFolder = tmp / "tovra-shot-Qw3rTy";
    fs::create_directories(shotFolder);
    std::ofstream(shotFolder / "shot.png") << "the screen";
    const fs::path earlierShot = tmp / "tovra-shot-0F8E2B1C-5D4A-4E3F-9A8B-7C6D5E4F3A2B.png";
    std::ofstream(earlierShot) << "the screen";
    // Not provably ours: kept.
    const std::vector<fs::path> foreign{blobs / "notes",
                                        tmp / "tovra-import-mine",
                                        tmp / "tovra-import-Zz9yX8",
                                        keys / ".hidden.bin.abcdef",
                                        keys / "readme.txt",
                                        tmp / "tovra-shot-Zz9yX8",
                                        tmp / "tovra-shot-holiday.png",
                                        tmp / "tovra-shot-0f8e2b1c-5d4a-4e3f-9a8b-7c6d5e4f3a2b.png"};
    fs::create_directories(foreign[0]);
    fs::create_directories(foreign[1]);
    fs::create_directories(foreign[2]);
    std::ofstream(foreign[2] / "store.sqlite") << "copy";
    std::ofstream(foreign[2] / "thesis.odt") << "someone else's";
    std::ofstream(foreign[3]) << "x";
    std::ofstream(foreign[4]) << "x";
    fs::create_directories(foreign[5]);
    std::ofstream(foreign[5] / "shot.png") << "x";
    std::ofstream(foreign[5] / "diary.txt") << "x";
    std::ofstream(foreign[6]) << "x";
    std::ofstream(foreign[7]) << "x";

    auto controller = make();
    unlock(*controller);
    ASSERT_TRUE(controller->isUnlocked()) << controller->status().toStdString();
    // The payload folders are swept once capture runs, so the start does not wait for it; the
    // key still opens what they hold, so they are moved aside, not deleted.
    EXPECT_TRUE(waitFor([&] { return !fs::exists(orphanBlobs); }));
    ASSERT_EQ(movedAside().size(), 1u);
    EXPECT_TRUE(fs::exists(movedAside()[0] / "blobs" / orphanBlobs.filename() /
                           "1A2B3C4D-5E6F-4A1B-8C2D-3E4F5A6B7C8D.enc"));
    EXPECT_FALSE(fs::exists(importCopy));
    EXPECT_FALSE(fs::exists(halfWrittenKey));
    EXPECT_FALSE(fs::exists(shotFolder));
    EXPECT_FALSE(fs::exists(earlierShot));
    for (const fs::path& path : foreign) EXPECT_TRUE(fs::exists(path)) << path;
    EXPECT_TRUE(fs::exists(keys / "tovra.dek.wrapped.bin"));
    EXPECT_EQ(test::previews(controller->recentClips()), std::vector<std::string>{"from an earlier launch"});
}

TEST_F(ClipboardLifecycleTest, UnlockRequirementChangesOnlyWithAKey) {
    auto controller = make();
    QFuture<bool> whileLocked = controller->setRequireUnlockAuth(true);
    ASSERT_TRUE(settle(whileLocked));
    EXPECT_FALSE(whileLocked.result());
    EXPECT_FALSE(settings.store().contains("requireUnlockAuth"));

    unlock(*controller);
    QFuture<bool> whileOpen = controller->setRequireUnlockAuth(false);
    ASSERT_TRUE(settle(whileOpen));
    EXPECT_TRUE(whileOpen.result());
    EXPECT_TRUE(settings.store().contains("requireUnlockAuth"));
    EXPECT_FALSE(settings.requireUnlockAuth());
}

TEST_F(ClipboardLifecycleTest, LockClearsThePublishedStateAndThePreviewCache) {
    auto controller = make();
    unlock(*controller);
    copyAndWaitForToast("something");
    const QUuid cacheGeneration = previewCache.cacheGeneration();
    previewCache.store("https://example.com", WebsitePreview{"Example", std::nullopt}, cacheGeneration);

    controller->lock();

    EXPECT_FALSE(controller->isUnlocked());
    EXPECT_FALSE(controller->isCapturing());
    EXPECT_TRUE(controller->recentClips().empty());
    EXPECT_EQ(quickLook.hides, 1);
    EXPECT_EQ(previewCache.size(), 0);
    EXPECT_NE(previewCache.cacheGeneration(), cacheGeneration);
    EXPECT_FALSE(keyManagerHoldsKey(*controller));
    EXPECT_EQ(pasteboard.forgets(), 1) << "what was copied last is not held behind the lock";

    // The first copy after the next unlock is never taken for a repeat.
    unlock(*controller);
    copyAndWaitForToast("something");
    EXPECT_EQ(test::previews(controller->recentClips()), (std::vector<std::string>{"something", "something"}));
}

// The lock is often pressed in the popover, which stays open: what the vault's lists and the
// clipboard left in freed memory goes back after the quiet spell all the same.
TEST_F(ClipboardLifecycleTest, ALockGivesMemoryBackAfterTheQuietSpellWhateverIsOpen) {
    using namespace std::chrono_literals;
    auto controller = make();
    unlock(*controller);
    controller->setSurfacesOpen(true);
    QSignalSpy released(controller.get(), &ClipboardController::idleMemoryReleased);

    controller->lock();
    scheduler.advance(ClipboardController::memoryReleaseDelay - 1ms);
    EXPECT_EQ(released.count(), 0) << "not while the jobs that held the vault may still run";
    controller->setSurfacesOpen(false);
    controller->setSurfacesOpen(true);
    scheduler.advance(1ms);
    EXPECT_EQ(released.count(), 1);
}

}  // namespace
}  // namespace tovra
