/*
 * Tests the file-backed secret store against real temporary folders, and the in-memory store
 * against the same basic expectations. Results are checked both through the store and by looking
 * at the folder itself, so that modes and leftover files are noticed too. For failures, a
 * FaultyKeyFileIo is handed to the store and told through failAt which step of an operation should
 * fail.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "crypto/FileSecretStore.h"
#include "crypto/InMemorySecretStore.h"
#include "tests/crypto/FaultyKeyFileIo.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"

namespace tovra {
namespace {

namespace fs = std::filesystem;
using test::FaultyKeyFileIo;

// Masks off the file type and keeps the permission bits. A failed stat is recorded as a test
// failure but does not stop the test; the zeroed struct then gives mode 0.
mode_t modeOf(const fs::path& p) {
    struct stat st {};
    EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
    return st.st_mode & 07777;
}

// Directory iteration has no defined order, so the names are sorted to make them comparable with a
// fixed list.
std::vector<std::string> namesIn(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(FileSecretStoreTest, GetOfAMissingAccountIsAbsentAndCreatesNothing) {
    const test::TempDir tmp;
    FileSecretStore store(tmp / "Tovra" / "keys");
    EXPECT_EQ(store.get("tovra.dek.wrapped"), std::nullopt);
    // Removing an absent account neither throws nor creates the parent folders.
    store.remove("tovra.dek.wrapped");
    EXPECT_FALSE(fs::exists(tmp / "Tovra"));
}

TEST(FileSecretStoreTest, SetWritesExactlyTheBytesPrivately) {
    const test::TempDir tmp;
    // The umask belongs to the whole process, so it is put back right after the write. With 0, a
    // file created as 0666 would show up as such, whereas a strict umask could hide it.
    const ::mode_t savedUmask = ::umask(0);  // a lax umask must not loosen the modes
    FileSecretStore store(tmp / "Tovra" / "keys");
    const Bytes value{0x00, 0x01, 0xfe, 0xff};
    store.set(value, "tovra.dek.wrapped");
    ::umask(savedUmask);

    const fs::path file = tmp / "Tovra" / "keys" / "tovra.dek.wrapped.bin";
    EXPECT_EQ(store.path("tovra.dek.wrapped"), file);
    // Comparing the full listing also shows that no temporary file stays behind.
    EXPECT_EQ(namesIn(tmp / "Tovra" / "keys"), std::vector<std::string>{"tovra.dek.wrapped.bin"});
    std::ifstream in(file, std::ios::binary);
    EXPECT_EQ(Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), value);
    EXPECT_EQ(modeOf(file), 0600u);
    EXPECT_EQ(modeOf(tmp / "Tovra" / "keys"), 0700u);
    EXPECT_EQ(modeOf(tmp / "Tovra"), 0700u);
    EXPECT_EQ(store.get("tovra.dek.wrapped"), value);
}

TEST(FileSecretStoreTest, ReplaceRemoveAndEmptyValues) {
    const test::TempDir tmp;
    FileSecretStore store(tmp / "keys");
    FileSecretStore other(tmp / "keys");  // no cache: a second store sees every write
    store.set(Bytes{1}, "a");
    store.set(Bytes{2, 2}, "a");
    EXPECT_EQ(other.get("a"), (Bytes{2, 2}));
    store.set(Bytes{}, "empty");
    EXPECT_EQ(other.get("empty"), Bytes{});  // present but empty is not absent
    store.remove("a");
    // The second removal finds nothing and must still succeed.
    store.remove("a");
    EXPECT_EQ(other.get("a"), std::nullopt);
    EXPECT_EQ(namesIn(tmp / "keys"), std::vector<std::string>{"empty.bin"});
}

TEST(FileSecretStoreTest, AnExistingFolderKeepsItsMode) {
    const test::TempDir tmp;
    fs::create_directory(tmp / "keys");
    fs::permissions(tmp / "keys", fs::perms(0755));
    // The 0700 mode is for folders the store creates; one that is already there is not tightened.
    FileSecretStore(tmp / "keys").set(Bytes{1}, "a");
    EXPECT_EQ(modeOf(tmp / "keys"), 0755u);
}

TEST(FileSecretStoreTest, KeyFileIsPrivateBeforeItIsRenamedIntoPlace) {
    const test::TempDir tmp;
    auto io = std::make_shared<FaultyKeyFileIo>();
    FileSecretStore(tmp / "keys", io).set(Bytes(124, 9), "tovra.dek.wrapped");
    // Stops the test here if no rename was seen, since the next line dereferences the optional.
    ASSERT_TRUE(io->modeAtRename);
    EXPECT_EQ(*io->modeAtRename, 0600u);
}

// A write that fails at any step before the rename leaves the previous value and no stray files.
TEST(FileSecretStoreTest, FailedWritesLeaveThePreviousFileIntact) {
    using Step = FaultyKeyFileIo::Step;
    struct Case {
        Step step;
        bool newValueInPlace;
    };
    const Case cases[] = {
        {Step::createDirectories, false},
        {Step::writeTemporary, false},
        {Step::rename, false},
        {Step::syncDirectory, true},  // the rename happened; only its flush is in doubt
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.step));
        const test::TempDir tmp;
        auto io = std::make_shared<FaultyKeyFileIo>();
        FileSecretStore store(tmp / "keys", io);
        // Written before a fault is armed, so that the failing call below is a replacement with an
        // old value to lose.
        store.set(Bytes{1, 1, 1}, "tovra.se.kak");
        io->failAt = c.step;
        EXPECT_THROW(store.set(Bytes{2, 2, 2}, "tovra.se.kak"), fs::filesystem_error);
        io->failAt = Step::none;
        // A failed set does not always mean the old value is still there: after syncDirectory
        // fails, the caller gets an exception and yet reads back {2, 2, 2}.
        EXPECT_EQ(store.get("tovra.se.kak"), (c.newValueInPlace ? Bytes{2, 2, 2} : Bytes{1, 1, 1}));
        EXPECT_EQ(namesIn(tmp / "keys"), std::vector<std::string>{"tovra.se.kak.bin"});
    }
}

TEST(FileSecretStoreTest, ReadAndRemoveFailuresPassThrough) {
    const test::TempDir tmp;
    auto io = std::make_shared<FaultyKeyFileIo>();
    FileSecretStore store(tmp / "keys", io);
    store.set(Bytes{1}, "a");
    io->failAt = FaultyKeyFileIo::Step::removeFile;
    EXPECT_THROW(store.remove("a"), fs::filesystem_error);
    // A failed removal is reported and the value stays readable.
    EXPECT_EQ(store.get("a"), Bytes{1});
    // A folder where the file should be cannot be read.
    fs::create_directory(tmp / "keys" / "b.bin");
    // An unreadable entry must raise an error; reporting it as absent would look the same as a key
    // that was never stored.
    EXPECT_THROW(store.get("b"), fs::filesystem_error);
}

TEST(FileSecretStoreTest, DefaultStoreFollowsXdgDataHome) {
    struct Case {
        std::optional<std::string> xdg;
        fs::path expected;
    };
    // Only an absolute XDG_DATA_HOME counts. Unset, empty and relative values fall back to
    // .local/share under HOME.
    const Case cases[] = {
        {"/data/xdg", "/data/xdg/Tovra/keys"},
        {std::nullopt, "/home/someone/.local/share/Tovra/keys"},
        {"", "/home/someone/.local/share/Tovra/keys"},
        {"relative/path", "/home/someone/.local/share/Tovra/keys"},
    };
    const test::ScopedEnv home("HOME", "/home/someone");
    for (const Case& c : cases) {
        const test::ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
        EXPECT_EQ(FileSecretStore::defaultStore().directory(), c.expected) << c.xdg.value_or("(unset)");
    }
}

// Mirrors the file store's contract: the last write wins, an empty value is present, and repeated
// removal is harmless.
TEST(InMemorySecretStoreTest, KeepsValuesPerStore) {
    InMemorySecretStore a;
    InMemorySecretStore b;
    EXPECT_EQ(a.get("x"), std::nullopt);
    a.set(Bytes{1}, "x");
    a.set(Bytes{2}, "x");
    EXPECT_EQ(a.get("x"), Bytes{2});
    EXPECT_EQ(b.get("x"), std::nullopt);
    a.set(Bytes{}, "empty");
    EXPECT_EQ(a.get("empty"), Bytes{});
    a.remove("x");
    a.remove("x");
    EXPECT_EQ(a.get("x"), std::nullopt);
}

}  // namespace
}  // namespace tovra
