#pragma once
// A benchmark's own read-only look into a vault that tovra has open: the connection keyed as
// any launch unwraps the key, and set up as tovra's connections are.
#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

#include "crypto/FileSecretStore.h"
#include "crypto/ResilientKeyProtector.h"
#include "crypto/VaultKeyManager.h"
#include "database/Connection.h"
#include "database/EncryptedDatabase.h"
#include "platform/UnavailableSecureEnclave.h"

namespace tovra::bench {

// Keys `database` (a connection on `<folder>/vault.sqlite`) with the key in `<folder>/keys`.
inline void keyVaultConnection(Connection& database, const std::filesystem::path& folder, const std::string& reason) {
    VaultKeyManager keys(std::make_shared<ResilientKeyProtector>(std::make_shared<UnavailableSecureEnclave>()),
                         std::make_shared<FileSecretStore>(folder / "keys"));
    const SymmetricKey key = keys.unlock(reason).get();
    Bytes raw = key.rawData();
    std::string keyText = EncryptedDatabase::rawKeyText(raw);
    secureWipe(raw);
    database.execute("PRAGMA key = \"" + keyText + "\"");
    std::fill(keyText.begin(), keyText.end(), '\0');
    database.execute("PRAGMA cipher_log_level = NONE");
    database.execute("PRAGMA temp_store = MEMORY");
}

}  // namespace tovra::bench
