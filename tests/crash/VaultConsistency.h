#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "crypto/SymmetricKey.h"
#include "vault/Vault.h"

namespace tovra::test {

// What a vault looks like after an interruption: every fault found, and the leftovers that
// are allowed (sealed files written for an insert that never committed).
struct ConsistencyReport {
    std::vector<std::string> problems;  // empty when the vault is sound
    std::int64_t clips = 0;
    std::int64_t sealedFiles = 0;     // representation rows stored as files, all checked
    std::int64_t orphanFolders = 0;   // folders under blobs/ that no clip owns
    std::int64_t orphanFiles = 0;     // files inside a clip's folder that no row names
};

// Checks the database (SQLite's and SQLCipher's integrity checks, FTS5's own check), that
// every file-stored representation's file exists, decrypts under `key` and has the recorded
// size, and that the full-text rows are exactly the clips' searchable texts.
ConsistencyReport checkVault(const Vault& vault, const SymmetricKey& key);

}  // namespace tovra::test
