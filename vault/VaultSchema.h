#pragma once
#include "database/DatabasePool.h"
#include "database/Migrator.h"

namespace tovra {

// The vault's file format: the four migrations "v1", "v2_collections", "v3_snippets" and
// "v4_pasteboard_items", registered in that order. None copies, converts or deletes data.
Migrator makeVaultMigrator();

// Turns on the full-text index's secure delete, so that a deleted clip's words leave the
// index with its row instead of staying until later writes merge them away. Once per vault:
// the option is kept in the index's own configuration, and what deletes made before it was
// on left behind goes in the same write (a second or so at 100,000 clips, once). Read first,
// so a vault that has it opens without the write lock. A write that fails (a full disk) is
// left for the next opening: the vault opens all the same. Needs the full-text table ("v1").
void enableFullTextSecureDelete(DatabasePool& pool);

namespace VaultSchema {
void v1(Connection& db);
void v2Collections(Connection& db);
void v3Snippets(Connection& db);
void v4PasteboardItems(Connection& db);
}  // namespace VaultSchema

}  // namespace tovra
