#pragma once
#include "database/Migrator.h"

namespace tovra {

// The vault's file format: the four migrations "v1", "v2_collections", "v3_snippets" and
// "v4_pasteboard_items", registered in that order. None copies, converts or deletes data.
Migrator makeVaultMigrator();

namespace VaultSchema {
void v1(Connection& db);
void v2Collections(Connection& db);
void v3Snippets(Connection& db);
void v4PasteboardItems(Connection& db);
}  // namespace VaultSchema

}  // namespace tovra
