#include "database/EncryptedDatabase.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/PosixFile.h"
#include "database/DatabaseError.h"

namespace tovra {
namespace {

// Holds the key text for the life of the pool and wipes it when the pool goes.
struct KeyText {
    std::string text;
    ~KeyText() {
        volatile char* p = text.data();
        for (size_t i = 0; i < text.size(); ++i) p[i] = 0;
    }
};

void prepareConnection(Connection& connection, const std::string& keyText) {
    int rc = sqlite3_key(connection.handle(), keyText.data(), static_cast<int>(keyText.size()));
    if (rc != SQLITE_OK) DatabaseError::raise(connection.handle(), rc, "sqlite3_key");
    // SQLCipher logs decryption failures to stderr by default; a wrong key is reported by
    // the thrown error alone.
    connection.execute("PRAGMA cipher_log_level = NONE");
    connection.execute("PRAGMA secure_delete = ON");
    // Sorts and temporary tables stay in memory: no plaintext spill files beside the vault.
    connection.execute("PRAGMA temp_store = MEMORY");
}


// The database and its log files are private to the user whatever the umask: a new file is
// made 0600 before SQLite opens it, and SQLite gives the log and shared-memory files the
// database's mode. An existing file of an earlier version gets the modes here. Best effort:
// what cannot be changed (a file of another owner) is left for SQLite to open or refuse.
void makeDatabaseFilesPrivate(const std::filesystem::path& url) {
    const int fd = ::open(url.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, posix::privateFileMode);
    if (fd >= 0) {
        (void)::fchmod(fd, posix::privateFileMode);
        ::close(fd);
        return;
    }
    if (errno != EEXIST) return;
    for (const char* suffix : {"", "-wal", "-shm"}) {
        try {
            posix::restrictMode(url.string() + suffix, posix::privateFileMode);
        } catch (const std::exception&) {
        }
    }
}

}  // namespace

std::string EncryptedDatabase::rawKeyText(const Bytes& rawKey) {
    static const char digits[] = "0123456789abcdef";
    std::string text = "x'";
    text.reserve(3 + rawKey.size() * 2);
    for (std::uint8_t byte : rawKey) {
        text.push_back(digits[byte >> 4]);
        text.push_back(digits[byte & 0x0f]);
    }
    text.push_back('\'');
    return text;
}

EncryptedDatabase::EncryptedDatabase(const std::filesystem::path& url, const Bytes& rawKey) {
    auto key = std::make_shared<KeyText>();
    key->text = rawKeyText(rawKey);
    DatabasePool::Configuration configuration;
    configuration.prepare = [key](Connection& connection) { prepareConnection(connection, key->text); };
    configuration.cacheBudgetKiB = cacheBudgetKiB;
    makeDatabaseFilesPrivate(url);
    dbPool_ = std::make_shared<DatabasePool>(url, std::move(configuration));
}

std::int64_t EncryptedDatabase::sanityCheck() const {
    return dbPool_->read([](Connection& db) -> std::int64_t {
        auto statement = db.prepare("SELECT count(*) FROM sqlite_master");
        return statement.step() ? statement.int64(0) : 0;
    });
}

std::optional<std::string> EncryptedDatabase::cipherProviderVersion() const {
    return dbPool_->read([](Connection& db) -> std::optional<std::string> {
        auto statement = db.prepare("PRAGMA cipher_provider_version");
        if (!statement.step()) return std::nullopt;
        return statement.optionalText(0);
    });
}

}  // namespace tovra
