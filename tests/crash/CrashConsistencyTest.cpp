// Kills a process that is inserting clips (most with sealed payload files) at random moments,
// and after every kill reopens the vault and checks it completely.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <random>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "crypto/SymmetricKey.h"
#include "tests/crash/VaultConsistency.h"
#include "tests/support/FileDamage.h"
#include "tests/support/TempDir.h"
#include "database/Connection.h"
#include "vault/Vault.h"

// POSIX leaves this declaration to the program; it is passed on so that the writer inherits the
// test's environment.
extern char** environ;

namespace tovra::test {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Two lowercase digits per byte, high half first, so 0xAF becomes "af". The writer reads the key
// back in pairs and relies on this.
std::string hex(const Bytes& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (auto b : bytes) {
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 15]);
    }
    return out;
}

std::string describe(const ConsistencyReport& report) {
    std::string out;
    for (const auto& problem : report.problems) out += "\n  " + problem;
    return out;
}

// One run of the writer process, read through a pipe on its standard output.
class Writer {
public:
    Writer(const fs::path& folder, const std::string& keyHex, std::uint64_t seed) {
        int fds[2];
        // Both ends close on exec, so the writer does not inherit them. The copy that dup2 puts on
        // standard output lacks the flag and stays open.
        if (::pipe2(fds, O_CLOEXEC) != 0) throw std::system_error(errno, std::generic_category(), "pipe");
        readEnd_ = fds[0];
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        // The argument list holds bare pointers into these strings, so they must live until
        // posix_spawn has returned.
        const std::string folderArg = folder.string();
        const std::string seedArg = std::to_string(seed);
        char* argv[] = {const_cast<char*>(TOVRA_CRASH_WRITER), const_cast<char*>(folderArg.c_str()),
                        const_cast<char*>(keyHex.c_str()), const_cast<char*>(seedArg.c_str()), nullptr};
        const int rc = posix_spawn(&pid_, TOVRA_CRASH_WRITER, &actions, nullptr, argv, environ);
        // The parent's copy of the write end has to go as well. While it was open, read would
        // never report end of file, and the draining loop in kill() would block forever.
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        // posix_spawn returns its error number instead of setting errno.
        if (rc != 0) throw std::system_error(rc, std::generic_category(), "posix_spawn");
    }
    ~Writer() {
        // Does nothing after an explicit kill(), which resets pid_; this covers a test that leaves
        // early through a failed assertion.
        if (pid_ > 0) kill();
        ::close(readEnd_);
    }
    // A copy would share the process id and the descriptor, and both destructors would then kill
    // and close them.
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    // Reads signals until `done` holds, the pipe closes or the deadline passes.
    bool readUntil(const std::function<bool()>& done, Clock::time_point deadline) {
        while (!done()) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0) return false;
            pollfd p{readEnd_, POLLIN, 0};
            // A timeout or an interrupted poll goes back to the top, where the deadline decides
            // whether to go on.
            if (::poll(&p, 1, static_cast<int>(left)) <= 0) continue;
            if (!consume()) return false;
        }
        return true;
    }

    // SIGKILL, then every signal the writer managed to send before it died.
    int kill() {
        ::kill(pid_, SIGKILL);
        // Bytes already in the pipe outlive the writer, so reading goes on until end of file,
        // which comes once the dead process has released its end.
        while (consume()) {
        }
        // Waiting also makes sure the process is gone, with its descriptors and locks, before the
        // vault is opened again.
        int status = 0;
        ::waitpid(pid_, &status, 0);
        // The reset matters: signalling process -1 would reach every process the user may signal.
        pid_ = -1;
        return status;
    }

    bool ready() const { return ready_; }
    // A lower bound on the commits, since the writer can die after a commit but before sending its
    // byte.
    int acknowledged() const { return acknowledged_; }

private:
    // One read can bring several signals at once, so each byte is looked at. End of file and a
    // read error both give false.
    bool consume() {
        char buffer[64];
        const ssize_t n = ::read(readEnd_, buffer, sizeof buffer);
        if (n <= 0) return false;
        for (ssize_t i = 0; i < n; ++i) {
            if (buffer[i] == 'R') ready_ = true;
            if (buffer[i] == 'I') ++acknowledged_;
        }
        return true;
    }

    pid_t pid_ = -1;
    int readEnd_ = -1;
    bool ready_ = false;
    int acknowledged_ = 0;
};

TEST(CrashConsistencyTest, VaultStaysSoundWhenTheWriterIsKilledAtRandomMoments) {
    constexpr int rounds = 50;
    std::uint64_t seed = std::random_device{}();
    // A fixed seed repeats the modes, the pauses and the writers' random streams; the key is still
    // new and scheduling still varies.
    if (const char* fixed = std::getenv("TOVRA_CRASH_SEED")) seed = std::stoull(fixed);
    std::cout << "crash test seed " << seed << " (TOVRA_CRASH_SEED reproduces it)\n";
    std::mt19937_64 rng(seed);

    TempDir dir;
    const Bytes keyBytes = SymmetricKey::random().rawData();
    const SymmetricKey key(keyBytes);
    const std::string keyHex = hex(keyBytes);

    // All rounds work on the same vault, so these totals run across rounds and are compared with
    // the whole vault.
    std::int64_t acknowledged = 0;
    std::int64_t previousClips = 0;
    std::int64_t sealedFiles = 0;
    ConsistencyReport last;
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        {
            // Shifting the seed by the round gives each writer different clips. The enclosing
            // block ends the writer before the vault is opened below.
            Writer writer(dir.path(), keyHex, seed + static_cast<std::uint64_t>(round));
            // Kill during start-up and opening, or after 0-3 committed inserts; then a random
            // pause moves the kill anywhere inside the next insert (file writes, fsyncs, commit).
            const int mode = static_cast<int>(rng() % 5);
            const auto deadline = Clock::now() + std::chrono::seconds(30);
            if (mode > 0) {
                // Mode 1 waits for 'R' alone and mode 4 for three inserts; mode 0 skips the wait,
                // so the kill may come before the vault is open.
                const int wanted = mode - 1;
                ASSERT_TRUE(writer.readUntil([&] { return writer.ready() && writer.acknowledged() >= wanted; }, deadline))
                    << "the writer stopped or stalled before " << wanted << " inserts";
            }
            // Deliberately a timed pause: it picks the moment of the kill, it waits for nothing.
            std::this_thread::sleep_for(std::chrono::microseconds(rng() % 25'000));
            const int status = writer.kill();
            // A writer that ended by itself, for example because the vault left by the last kill
            // would not open, must fail the test rather than pass as killed.
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the writer exited by itself: " << status;
            // Read after kill(), so the signals drained there are included.
            acknowledged += writer.acknowledged();
        }

        const Vault vault(dir.path(), key);
        last = checkVault(vault, key);
        ASSERT_TRUE(last.problems.empty()) << describe(last);
        // At least, not exactly: with three inserts acknowledged, a fourth may have been committed
        // just before the kill.
        ASSERT_GE(last.clips, acknowledged) << "committed inserts were lost";
        // This also covers clips that were never acknowledged but were seen in an earlier round.
        ASSERT_GE(last.clips, previousClips);
        EXPECT_EQ(last.orphanFiles, 0);
        // Each kill interrupts at most one insert, so it leaves at most one folder behind.
        EXPECT_LE(last.orphanFolders, round + 1);
        previousClips = last.clips;
        sealedFiles = last.sealedFiles;
    }
    // Without these two checks, a run that never committed or sealed anything would pass as sound.
    EXPECT_GT(acknowledged, 0);
    EXPECT_GT(sealedFiles, 0);
    std::cout << "after " << rounds << " kills: " << last.clips << " clips, " << sealedFiles
              << " sealed files, all sound; " << last.orphanFolders << " orphan blob folders\n";
    ::testing::Test::RecordProperty("clips", static_cast<int>(last.clips));
    ::testing::Test::RecordProperty("orphanBlobFolders", static_cast<int>(last.orphanFolders));
}

// The checks above must see real damage, or a sound result would prove nothing.
// A vault with one clip: a sealed image and an inline text.
struct SmallVault {
    SmallVault() : key(SymmetricKey::random()), vault(std::make_unique<Vault>(dir.path(), key)) {
        const std::string words = "alpha beta";
        std::vector<Representation> reps;
        // Ten bytes over the threshold puts the image in a sealed file, while the ten bytes of
        // text stay inline.
        reps.emplace_back("public.png", Payload::classify(Bytes(inlinePayloadThreshold + 10, 0x42)), 0);
        reps.emplace_back("public.utf8-plain-text", Payload::classify(Bytes(words.begin(), words.end())), 0);
        vault->insert(ClipDraft(ClipKind::image, std::move(reps), std::nullopt, std::nullopt,
                                std::chrono::system_clock::now(), false),
                      false, std::nullopt);
    }
    // Takes the first entry at each level, which is enough because the vault holds one clip with
    // one sealed file.
    fs::path sealedFile() const {
        const fs::path folder = *fs::directory_iterator(vault->blobsDirectory());
        return *fs::directory_iterator(folder);
    }
    // Writes straight to the tables, past the vault's own insertion, so that they can be put out
    // of step.
    void sql(const std::string& statement) const {
        vault->dbPool()->write([&](Connection& db) { db.execute(statement); });
    }

    // The order of these members matters: the vault is built from the folder and the key, and is
    // destroyed before the folder is.
    TempDir dir;
    SymmetricKey key;
    std::unique_ptr<Vault> vault;
};

TEST(VaultConsistencyTest, ASoundVaultHasNoProblems) {
    const SmallVault v;
    const auto report = checkVault(*v.vault, v.key);
    EXPECT_TRUE(report.problems.empty()) << describe(report);
    EXPECT_EQ(report.clips, 1);
    EXPECT_EQ(report.sealedFiles, 1);
    EXPECT_EQ(report.orphanFolders, 0);
}

TEST(VaultConsistencyTest, EveryKindOfDamageIsReported) {
    struct Case {
        const char* name;
        std::function<void(const SmallVault&)> damage;
    };
    // Each entry does one kind of damage. 'gamma' differs from the stored "alpha beta", and row
    // 999 belongs to no clip.
    const std::vector<Case> cases{
        {"sealed file removed", [](const SmallVault& v) { fs::remove(v.sealedFile()); }},
        {"sealed file altered", [](const SmallVault& v) { test::flipByte(v.sealedFile(), 40); }},
        {"sealed file truncated", [](const SmallVault& v) { fs::resize_file(v.sealedFile(), 20); }},
        {"full-text row missing", [](const SmallVault& v) { v.sql("DELETE FROM clip_fts"); }},
        {"full-text row stale", [](const SmallVault& v) { v.sql("UPDATE clip_fts SET text = 'gamma'"); }},
        {"full-text row without clip",
         [](const SmallVault& v) { v.sql("INSERT INTO clip_fts (rowid, text) VALUES (999, 'x')"); }},
        {"recorded size wrong", [](const SmallVault& v) { v.sql("UPDATE representation SET byteSize = byteSize + 1"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh vault for each case, so that a problem found can only come from that case's
        // damage.
        const SmallVault v;
        c.damage(v);
        EXPECT_FALSE(checkVault(*v.vault, v.key).problems.empty());
    }
}

TEST(VaultConsistencyTest, LeftoverFoldersAreCountedNotFaulted) {
    const SmallVault v;
    // Shaped like a clip's folder but with no clip in the database, as an interrupted insert can
    // leave it.
    fs::create_directories(v.vault->blobsDirectory() / "00000000-0000-0000-0000-000000000000");
    const auto report = checkVault(*v.vault, v.key);
    EXPECT_TRUE(report.problems.empty()) << describe(report);
    EXPECT_EQ(report.orphanFolders, 1);
}

}  // namespace
}  // namespace tovra::test
