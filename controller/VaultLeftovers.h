#pragma once
#include <filesystem>
#include <vector>

#include "core/Types.h"

namespace tovra {

// The files of a vault whose keys are gone. A new data key can never open them, so a first
// run moves them into a folder of their own beside the new vault instead of failing on them
// forever; nothing is deleted.
namespace VaultLeftovers {

// Whether the folder holds a database or sealed payloads. Errors other than "missing" throw
// std::filesystem::filesystem_error.
bool exist(const std::filesystem::path& vaultDirectory);

// Moves the database (with its log files) and the blobs folder into
// "<vaultDirectory>/orphaned-<UTC yyyyMMdd-HHmmss>[-n]" and returns that folder. Throws
// std::filesystem::filesystem_error; files already moved stay in the new folder.
std::filesystem::path moveAside(const std::filesystem::path& vaultDirectory, Timestamp now);

// The folders that moveAside made in the vault folder (named exactly as it names them; real
// folders, not links). Listing errors give what was found so far.
std::vector<std::filesystem::path> movedAside(const std::filesystem::path& vaultDirectory);

}  // namespace VaultLeftovers
}  // namespace tovra
