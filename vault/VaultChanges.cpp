#include <sqlite3.h>

#include <optional>
#include <set>
#include <system_error>
#include <utility>
#include <vector>

#include "database/DatabaseError.h"
#include "core/PosixFile.h"
#include "database/DateText.h"
#include "vault/Uuid.h"
#include "vault/Vault.h"

namespace tovra {
namespace {

// Runs a delete. A delete is how space is given back, so it must work on a full disk too:
// when the change finds the disk full, `freeFirst(Connection&)` removes, in turn with the
// writes, the payload files of what the change deletes (going anyway), the write-ahead log
// is checkpointed and cut, and `retry` (the change again, unless given) runs once; its
// failure is thrown. Files so freed stay freed whatever the retry does: the user asked for
// them to go.
template <typename Change, typename Free, typename Retry>
auto deleteMakingRoom(DatabasePool& pool, Change&& change, Free&& freeFirst, Retry&& retry) {
    try {
        return change();
    } catch (const DatabaseError& error) {
        if (error.resultCode() != SQLITE_FULL) throw;
    }
    try {
        pool.writeWithoutTransaction([&](Connection& db) { freeFirst(db); });
    } catch (const std::exception&) {
        // Whatever could be freed is; the retry tells whether it was enough.
    }
    pool.checkpointTruncating();
    return retry();
}

template <typename Change, typename Free>
auto deleteMakingRoom(DatabasePool& pool, Change&& change, Free&& freeFirst) {
    return deleteMakingRoom(pool, change, std::forward<Free>(freeFirst), change);
}

// Clips in the first step of deleteEveryClipInSteps; a step the room is too small for is
// halved.
constexpr std::int64_t kClipsPerStep = 50;

// Empties the full-text index. Row by row, its secure delete costs ten times the plain
// delete (seconds at ten thousand clips); with every row going, the index is emptied
// without it and then built anew from the (empty) table, which leaves nothing of the rows.
void deleteWholeFullTextIndex(Connection& db) {
    db.execute("INSERT INTO clip_fts (clip_fts, rank) VALUES ('secure-delete', 0)");
    db.prepare("DELETE FROM clip_fts").execute();
    db.execute("INSERT INTO clip_fts (clip_fts) VALUES ('rebuild')");
    db.execute("INSERT INTO clip_fts (clip_fts, rank) VALUES ('secure-delete', 1)");
}

constexpr const char* kSweptClips = "FROM clip WHERE expiresAt IS NOT NULL AND expiresAt < ? AND pinned = 0";

std::vector<std::int64_t> expiredIds(Connection& db, const std::string& before) {
    auto select = db.prepare(std::string("SELECT id ") + kSweptClips + " ORDER BY id");
    select.bindAll(before);
    std::vector<std::int64_t> ids;
    while (select.step()) ids.push_back(select.int64(0));
    return ids;
}

// The payload folder of clip `id` while the sweep still takes it (expired and not pinned).
std::optional<std::string> sweptUuid(Connection& db, std::int64_t id, const std::string& before) {
    auto select = db.prepare(std::string("SELECT uuid ") + kSweptClips + " AND id = ?");
    select.bindAll(before, id);
    if (!select.step()) return std::nullopt;
    return select.text(0);
}

}  // namespace

void Vault::removeClipFolder(const std::string& uuid) const noexcept {
    // Runs after the commit; a folder that cannot be removed stays behind as an orphan.
    std::error_code ignored;
    if (uuid.empty() || uuid.find('/') != std::string::npos || uuid == "." || uuid == "..") return;
    std::filesystem::remove_all(blobsDirectory_ / uuid, ignored);
}

void Vault::setPinned(std::int64_t id, bool pinned) {
    dbPool_->write([&](Connection& db) {
        db.prepare("UPDATE clip SET pinned = ? WHERE id = ?").bindAll(pinned, id).execute();
    });
}

void Vault::setPinnedMany(const std::vector<std::int64_t>& ids, bool pinned) {
    dbPool_->write([&](Connection& db) {
        for (std::int64_t id : ids) {
            db.prepare("UPDATE clip SET pinned = ? WHERE id = ?").bindAll(pinned, id).execute();
        }
    });
}

void Vault::checkLeftLog() const noexcept {
    if (dbPool_->logTrusted()) return;
    try {
        const bool whole = dbPool_->read([](Connection& db) {
            auto check = db.prepare("PRAGMA quick_check");
            return check.step() && check.text(0) == "ok";
        });
        if (whole) dbPool_->trustLog();
    } catch (...) {
    }
}

void Vault::removeAllPayloads() const noexcept {
    std::error_code error;
    std::vector<std::filesystem::path> entries;
    for (const auto& entry : std::filesystem::directory_iterator(blobsDirectory_, error)) entries.push_back(entry.path());
    for (const auto& entry : entries) std::filesystem::remove_all(entry, error);
}

std::optional<std::string> Vault::deleteInTransaction(Connection& db, std::int64_t id) {
    std::optional<std::string> uuid = clipUuid(db, id);
    db.prepare("DELETE FROM clip WHERE id = ?").bindAll(id).execute();
    db.prepare("DELETE FROM clip_fts WHERE rowid = ?").bindAll(id).execute();
    return uuid;
}

std::optional<std::string> Vault::deleteOne(std::int64_t id, const ClipGoing& going) {
    std::optional<std::string> uuid = deleteMakingRoom(
        *dbPool_,
        [&] {
            return dbPool_->write([&](Connection& db) -> std::optional<std::string> {
                if (!going(db)) return std::nullopt;
                return deleteInTransaction(db, id);
            });
        },
        [&](Connection& db) {
            if (auto goingUuid = going(db)) removeClipFolder(*goingUuid);
        });
    if (uuid) removeClipFolder(*uuid);
    return uuid;
}

void Vault::deleteClip(std::int64_t id) {
    deleteOne(id, [id](Connection& db) { return clipUuid(db, id); });
    previews_.erase({id});
}

void Vault::deleteMany(const std::vector<std::int64_t>& ids, const std::function<bool()>& stop) {
    for (std::int64_t id : ids) {
        if (stop && stop()) return;
        deleteClip(id);
    }
}

std::int64_t Vault::createCollection(const std::string& name) {
    return dbPool_->write([&](Connection& db) {
        CollectionRecord record;
        record.name = name;
        tovra::insert(db, record);
        return *record.id;
    });
}

void Vault::renameCollection(std::int64_t id, const std::string& name) {
    dbPool_->write([&](Connection& db) {
        db.prepare("UPDATE collection SET name = ? WHERE id = ?").bindAll(name, id).execute();
    });
}

void Vault::deleteCollection(std::int64_t id) {
    dbPool_->write([&](Connection& db) { db.prepare("DELETE FROM collection WHERE id = ?").bindAll(id).execute(); });
}

std::vector<Collection> Vault::collections() const {
    return dbPool_->read([](Connection& db) {
        std::vector<Collection> result;
        // The clips are counted in one pass over the table: joined per collection, with no
        // index on the clip's collection, every listing would first build one over all clips.
        auto statement = db.prepare(
            "SELECT c.id AS id, c.name AS name, coalesce(filed.n, 0) AS n\n"
            "FROM collection c LEFT JOIN\n"
            "(SELECT collectionID, COUNT(*) AS n FROM clip WHERE collectionID IS NOT NULL GROUP BY collectionID) filed\n"
            "ON filed.collectionID = c.id\n"
            "ORDER BY c.sortOrder, c.name COLLATE NOCASE, c.id");
        int id = statement.columnIndex("id"), name = statement.columnIndex("name"), n = statement.columnIndex("n");
        while (statement.step()) result.push_back(Collection{statement.int64(id), statement.text(name), statement.int64(n)});
        return result;
    });
}

void Vault::assign(std::int64_t clipID, std::optional<std::int64_t> toCollection) {
    dbPool_->write([&](Connection& db) {
        db.prepare("UPDATE clip SET collectionID = ? WHERE id = ?").bindAll(toCollection, clipID).execute();
    });
}

void Vault::assignMany(const std::vector<std::int64_t>& clipIDs, std::optional<std::int64_t> toCollection) {
    dbPool_->write([&](Connection& db) {
        auto update = db.prepare("UPDATE clip SET collectionID = ? WHERE id = ?");
        for (std::int64_t id : clipIDs) {
            update.reset();
            update.bindAll(toCollection, id).execute();
        }
    });
}

std::vector<std::int64_t> Vault::sweepExpired(Timestamp now, const std::function<bool()>& stop) {
    // One clip per write: after a long absence a sweep can take minutes (the index's secure
    // delete of one large text takes seconds), and a copy, a quit or a wipe waits for one clip
    // at most. A clip pinned or deleted meanwhile is left alone.
    const std::string before = formatDateText(now);
    const std::vector<std::int64_t> expired = dbPool_->read([&](Connection& db) { return expiredIds(db, before); });
    std::vector<std::int64_t> swept;
    for (std::int64_t id : expired) {
        if (stop && stop()) break;
        if (deleteOne(id, [&](Connection& db) { return sweptUuid(db, id, before); })) swept.push_back(id);
    }
    if (!swept.empty()) previews_.erase(swept);
    return swept;
}

void Vault::deleteEveryClipInSteps() {
    std::int64_t perStep = kClipsPerStep;
    for (bool more = true; more;) {
        try {
            more = dbPool_->write([perStep](Connection& db) {
                std::vector<std::int64_t> ids;
                {
                    auto select = db.prepare("SELECT id FROM clip ORDER BY id LIMIT ?");
                    select.bindAll(perStep);
                    while (select.step()) ids.push_back(select.int64(0));
                }
                for (std::int64_t id : ids) {
                    db.prepare("DELETE FROM clip_fts WHERE rowid = ?").bindAll(id).execute();
                    db.prepare("DELETE FROM clip WHERE id = ?").bindAll(id).execute();
                }
                return !ids.empty();
            });
        } catch (const DatabaseError& error) {
            // Still too much for the room there is: smaller steps, down to one clip.
            if (error.resultCode() != SQLITE_FULL || perStep == 1) throw;
            perStep /= 2;
        }
        // The room this step's log took serves the next one.
        dbPool_->checkpointTruncating();
    }
}

void Vault::clearHistory() {
    // The folder is emptied before the writer is let go: an insert queued behind the clear
    // creates its folder only afterwards, so no folder of a live clip is ever taken. Listing
    // and removal errors reach the caller although the rows are already gone.
    auto clear = [&] {
        dbPool_->writeThen(
            [](Connection& db) {
                deleteWholeFullTextIndex(db);
                db.prepare("DELETE FROM clip").execute();
            },
            [this](Connection& db) {
                previews_.clear();
                removeUnreferencedEntries(db);
            });
    };
    deleteMakingRoom(*dbPool_, clear, [this](Connection&) { removeAllPayloads(); },
                     [&] {
                         deleteEveryClipInSteps();
                         clear();
                     });
}

bool Vault::isReferencedClipUuid(Connection& db, const std::string& name) {
    // One look-up in the uuid's unique index: the folders are few (only clips with a large
    // payload have one), the clips may be a hundred thousand.
    auto select = db.prepare("SELECT 1 FROM clip WHERE uuid = ?");
    select.bind(1, name);
    return select.step();
}

void Vault::panicWipe() {
    auto wipe = [&] {
        dbPool_->write([](Connection& db) {
            db.prepare("DELETE FROM representation").execute();
            db.prepare("DELETE FROM clip").execute();
            deleteWholeFullTextIndex(db);
        });
    };
    deleteMakingRoom(*dbPool_, wipe, [this](Connection&) { removeAllPayloads(); },
                     [&] {
                         deleteEveryClipInSteps();
                         wipe();
                     });
    previews_.clear();
    try {
        dbPool_->writeWithoutTransaction([](Connection& db) { db.execute("VACUUM"); });
    } catch (const std::exception&) {
    }
    std::error_code ignored;
    std::filesystem::remove_all(blobsDirectory_, ignored);
    try {
        posix::createDirectories(blobsDirectory_, posix::privateFolderMode);
    } catch (const std::exception&) {
    }
}

std::int64_t Vault::setAsideUnreferencedBlobFolders(const std::function<std::filesystem::path()>& aside) {
    return dbPool_->write([&](Connection& db) {
        std::int64_t moved = 0;
        std::optional<std::filesystem::path> target;
        for (const auto& entry : unreferencedEntries(db, true)) {
            if (!target) {
                target = aside() / "blobs";
                posix::createDirectories(*target, posix::privateFolderMode);
            }
            std::error_code error;
            std::filesystem::rename(entry, *target / entry.filename(), error);
            if (!error) ++moved;
        }
        return moved;
    });
}

std::vector<std::filesystem::path> Vault::unreferencedEntries(Connection& db, bool onlyClipFolders) const {
    // Under the file's write lock (see setAsideUnreferencedBlobFolders): every folder seen
    // here is a committed clip's or one no insert will ever commit.
    std::vector<std::filesystem::path> orphans;
    for (const auto& entry : std::filesystem::directory_iterator(blobsDirectory_)) {
        const std::string name = entry.path().filename().string();
        if (onlyClipFolders) {
            std::error_code error;
            if (!isUuidString(name) || !entry.is_directory(error) || entry.is_symlink(error)) continue;
        }
        if (!isReferencedClipUuid(db, name)) orphans.push_back(entry.path());
    }
    return orphans;
}

void Vault::removeUnreferencedEntries(Connection& db) const {
    for (const auto& entry : unreferencedEntries(db, false)) {
        std::filesystem::remove_all(entry);  // its error reaches the caller
    }
}

}  // namespace tovra
