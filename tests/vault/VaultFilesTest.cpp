// The vault's files as the disk holds them: private modes whatever the umask.
#include <sys/stat.h>

#include <string>

#include "tests/vault/VaultFixture.h"

namespace tovra {
namespace {

using namespace test;
namespace fs = std::filesystem;

mode_t modeOf(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

class ScopedUmask {
public:
    explicit ScopedUmask(mode_t mask) : previous_(::umask(mask)) {}
    ~ScopedUmask() { ::umask(previous_); }

private:
    mode_t previous_;
};

struct StoredClips {
    std::int64_t large = 0;  // a picture in a sealed payload file; expires at(100)
    std::int64_t small = 0;  // inline
    std::int64_t kept = 0;   // inline
};

StoredClips storeThree(Vault& vault) {
    StoredClips ids;
    ids.large = vault.insert(draft({rep("public.png", Bytes(200'000, 7))}, ClipKind::image), false, at(100));
    ids.small = vault.insert(draft({text("a small one")}), false, std::nullopt);
    ids.kept = vault.insert(draft({text("kept words")}), false, std::nullopt);
    return ids;
}

class VaultFilesTest : public ::testing::Test {
protected:
    TempDir dir;
    SymmetricKey key{keyBytes()};
};

// A vault made under a lax umask is the user's alone all the same, and the modes of one an
// earlier version made so are put right, rather than resting on the data folder above them
// happening to be private.
TEST_F(VaultFilesTest, FilesAndFoldersArePrivateWhateverTheUmask) {
    ScopedUmask lax(022);
    const fs::path folder = dir / "data" / "Tovra";
    fs::path payloadFolder, payload;
    auto expectPrivate = [&] {
        EXPECT_EQ(modeOf(folder), 0700u);
        EXPECT_EQ(modeOf(folder / "blobs"), 0700u);
        for (const char* name : {"vault.sqlite", "vault.sqlite-wal", "vault.sqlite-shm"}) {
            EXPECT_EQ(modeOf(folder / name), 0600u) << name;
        }
        EXPECT_EQ(modeOf(payloadFolder), 0700u);
        EXPECT_EQ(modeOf(payload), 0600u);
    };
    {
        Vault vault(folder, key);
        storeThree(vault);
        ASSERT_EQ(std::distance(fs::directory_iterator(folder / "blobs"), fs::directory_iterator()), 1);
        payloadFolder = fs::directory_iterator(folder / "blobs")->path();
        payload = fs::directory_iterator(payloadFolder)->path();
        SCOPED_TRACE("made now");
        expectPrivate();
    }

    // As an earlier version left them.
    for (const fs::path& path : {folder, folder / "blobs", payloadFolder}) fs::permissions(path, fs::perms(0755));
    for (const fs::path& path : {folder / "vault.sqlite", payload}) fs::permissions(path, fs::perms(0644));
    Vault reopened(folder, key);
    reopened.makePayloadFilesPrivate();
    SCOPED_TRACE("made earlier");
    expectPrivate();
    EXPECT_EQ(reopened.count(), 3);
}

}  // namespace
}  // namespace tovra
