/*
 * Builds the vault's tables in four migration steps and switches on secure deletion for the
 * full-text index. The final shape of a table is the sum of the steps: clip gains collectionID in
 * the second, and representation gains itemIndex in the fourth. The secure-delete setup works on
 * clip_fts, which the first step creates, so it has to run after the migrations.
 */
#include "vault/VaultSchema.h"

#include "database/DatabaseError.h"

namespace tovra {

namespace VaultSchema {

// Deleting a clip cascades to its representations where foreign keys are enforced, but not to
// clip_fts: a virtual table takes no part in foreign keys, so its rows need their own delete. The
// porter tokenizer stems words, so a search for "run" also finds "running".
void v1(Connection& db) {
    db.execute(R"sql(
CREATE TABLE "clip" (
  "id" INTEGER PRIMARY KEY AUTOINCREMENT,
  "uuid" TEXT NOT NULL UNIQUE,
  "kind" TEXT NOT NULL,
  "sourceBundleID" TEXT,
  "sourceAppName" TEXT,
  "pinned" BOOLEAN NOT NULL DEFAULT 0,
  "capturedAt" DATETIME NOT NULL,
  "lastUsedAt" DATETIME,
  "useCount" INTEGER NOT NULL DEFAULT 0,
  "byteSize" INTEGER NOT NULL DEFAULT 0,
  "expiresAt" DATETIME,
  "containedSecret" BOOLEAN NOT NULL DEFAULT 0
);
CREATE TABLE "representation" (
  "id" INTEGER PRIMARY KEY AUTOINCREMENT,
  "clipID" INTEGER NOT NULL REFERENCES "clip"("id") ON DELETE CASCADE,
  "uti" TEXT NOT NULL,
  "storage" TEXT NOT NULL,
  "inlineData" BLOB,
  "fileName" TEXT,
  "byteSize" INTEGER NOT NULL DEFAULT 0,
  "isPrimary" BOOLEAN NOT NULL DEFAULT 0
);
CREATE INDEX "representation_on_clipID" ON "representation"("clipID");
CREATE VIRTUAL TABLE "clip_fts" USING fts5(text, tokenize = 'porter unicode61');
)sql");
}

// Clips that already exist get a NULL collectionID, and deleting a collection keeps its clips and
// only clears their reference.
void v2Collections(Connection& db) {
    db.execute(R"sql(
CREATE TABLE "collection" (
  "id" INTEGER PRIMARY KEY AUTOINCREMENT,
  "name" TEXT NOT NULL,
  "sortOrder" INTEGER NOT NULL DEFAULT 0
);
ALTER TABLE "clip" ADD COLUMN "collectionID" INTEGER REFERENCES "collection"("id") ON DELETE SET NULL;
)sql");
}

void v3Snippets(Connection& db) {
    db.execute(R"sql(
CREATE TABLE "snippet" (
  "id" INTEGER PRIMARY KEY AUTOINCREMENT,
  "keyword" TEXT NOT NULL,
  "title" TEXT NOT NULL DEFAULT '',
  "body" TEXT NOT NULL,
  "createdAt" DATETIME NOT NULL
);
)sql");
}

// SQLite adds a NOT NULL column to an existing table only with a non-null default; representations
// stored earlier therefore read as item 0.
void v4PasteboardItems(Connection& db) {
    db.execute(R"sql(ALTER TABLE "representation" ADD COLUMN "itemIndex" INTEGER NOT NULL DEFAULT 0;)sql");
}

}  // namespace VaultSchema

void enableFullTextSecureDelete(DatabasePool& pool) {
    const bool enabled = pool.read([](Connection& db) {
        // FTS5 keeps its options in this shadow table. An option that was never set has no row, so
        // a failed step() counts as off.
        auto option = db.prepare("SELECT v FROM clip_fts_config WHERE k = 'secure-delete'");
        return option.step() && !option.isNull(0) && option.int64(0) == 1;
    });
    if (enabled) return;
    // FTS5 takes commands as inserts into the column named after the table, with the value in
    // rank; no text gets indexed.
    const auto turnOn = [](Connection& db) {
        db.execute("INSERT INTO clip_fts (clip_fts, rank) VALUES ('secure-delete', 1)");
    };
    try {
        pool.write([&](Connection& db) {
            turnOn(db);
            // Merges the index into one segment, leaving out every entry deleted before.
            db.execute("INSERT INTO clip_fts (clip_fts) VALUES ('optimize')");
        });
    } catch (const DatabaseError&) {
        // The merge rewrites the index, which a full disk may have no room for; the vault
        // opens all the same, deleting securely from now on (or from the next opening).
        try {
            // Sets the option alone, without the costly merge. If this fails too, the option stays
            // off and the next call tries again.
            pool.write(turnOn);
        } catch (const DatabaseError&) {
        }
    }
}

// Only collects the steps and touches no database. Order matters, as v2 and v4 alter tables that
// v1 creates.
Migrator makeVaultMigrator() {
    Migrator migrator;
    migrator.registerMigration("v1", VaultSchema::v1);
    migrator.registerMigration("v2_collections", VaultSchema::v2Collections);
    migrator.registerMigration("v3_snippets", VaultSchema::v3Snippets);
    migrator.registerMigration("v4_pasteboard_items", VaultSchema::v4PasteboardItems);
    return migrator;
}

}  // namespace tovra
