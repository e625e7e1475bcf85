#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "core/Types.h"
#include "database/DatabasePool.h"

namespace tovra {

// The vault's handle on its SQLCipher file: a connection pool whose every connection is
// keyed with the data key in SQLCipher's raw-key form (no passphrase derivation).
// A small value: copies share one pool. Thread-safe (see DatabasePool). Opening and every
// operation throw DatabaseError unchanged; a key that does not open the file fails with
// SQLITE_NOTADB during opening, leaving no pool open and the file's contents untouched. The
// file and its log files are kept at mode 0600 (a new one is made so; an existing one is
// given it at opening).
class EncryptedDatabase {
public:
    // `rawKey` must hold exactly 32 bytes (a precondition, not reported as an error).
    EncryptedDatabase(const std::filesystem::path& url, const Bytes& rawKey);

    // What the page caches of all the pool's connections hold together, at most. Every page
    // read from the file is decrypted and authenticated, so a miss in SQLite's small default
    // cache (2 MiB) costs far more than in plain SQLite, and a list of clips reads each clip's
    // representation rows; but six connections with large caches of their own would hold far
    // more than the program should. Pages are allocated only as they are used, and given
    // back after a quiet spell (DatabasePool::releaseIdleMemory). A surface's reads run side
    // by side (its clips, collections and sources), each scanning the clip table (about
    // 11 MB at 100,000 clips): three readers' shares must each hold it, or every list
    // decrypts it again.
    static constexpr std::int64_t cacheBudgetKiB = 96 * 1024;

    // "x'" + 64 lowercase hex digits + "'": the text SQLCipher reads as a raw 256-bit key.
    static std::string rawKeyText(const Bytes& rawKey);

    const std::shared_ptr<DatabasePool>& dbPool() const { return dbPool_; }

    // "SELECT count(*) FROM sqlite_master" on a reader; 0 when no row.
    std::int64_t sanityCheck() const;
    // "PRAGMA cipher_provider_version"; nothing when the pragma yields no row.
    std::optional<std::string> cipherProviderVersion() const;

private:
    std::shared_ptr<DatabasePool> dbPool_;
};

}  // namespace tovra
