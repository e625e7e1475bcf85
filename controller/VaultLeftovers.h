#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "core/Types.h"

namespace tovra {

// The files of a vault that cannot be opened as it is. Those of a vault whose keys are gone
// (a new data key can never open them), or the payloads and log of a vault whose database
// is gone, are moved into a folder of their own beside the new vault instead of being failed
// on forever or swept; nothing is deleted.
namespace VaultLeftovers {

// Whether the folder holds a database or sealed payloads. Errors other than "missing" throw
// std::filesystem::filesystem_error.
bool exist(const std::filesystem::path& vaultDirectory);

// Whether opening the vault would make a new database beside the files of an old one:
// "vault.sqlite" is missing or empty while its write-ahead log or sealed payloads are there.
// SQLite would drop such a log, and the unlock's sweep every such payload, though the key
// may still open them. Errors other than "missing" throw std::filesystem::filesystem_error.
bool databaseMissing(const std::filesystem::path& vaultDirectory);

// Makes the folder "<vaultDirectory>/orphaned-<UTC yyyyMMdd-HHmmss>[-n]" (0700), empty.
std::filesystem::path makeAsideFolder(const std::filesystem::path& vaultDirectory, Timestamp now);
// Moves the database (with its log files) and the blobs folder into `aside`. Throws
// std::filesystem::filesystem_error; files already moved stay there.
void moveInto(const std::filesystem::path& vaultDirectory, const std::filesystem::path& aside);
// Both: the new folder, with the vault's files in it.
std::filesystem::path moveAside(const std::filesystem::path& vaultDirectory, Timestamp now);

// The folders that moveAside made in the vault folder (named exactly as it names them; real
// folders, not links). Listing errors give what was found so far.
std::vector<std::filesystem::path> movedAside(const std::filesystem::path& vaultDirectory);
// Deletes those folders with all they hold (a wipe, a cleared history: they are the same
// history). Answers the names of those it could not remove. Never throws.
std::vector<std::string> removeMovedAside(const std::filesystem::path& vaultDirectory);

}  // namespace VaultLeftovers
}  // namespace tovra
