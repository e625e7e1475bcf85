#include <set>
#include <system_error>

#include "database/DateText.h"
#include "vault/Uuid.h"
#include "vault/Vault.h"

namespace tovra {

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

std::optional<std::string> Vault::deleteInTransaction(Connection& db, std::int64_t id) {
    std::optional<std::string> uuid;
    {
        auto select = db.prepare("SELECT uuid FROM clip WHERE id = ?");
        select.bindAll(id);
        if (select.step()) uuid = select.optionalText(0);
    }
    db.prepare("DELETE FROM clip WHERE id = ?").bindAll(id).execute();
    db.prepare("DELETE FROM clip_fts WHERE rowid = ?").bindAll(id).execute();
    return uuid;
}

void Vault::deleteClip(std::int64_t id) {
    auto uuid = dbPool_->write([&](Connection& db) { return deleteInTransaction(db, id); });
    previews_.erase({id});
    if (uuid) removeClipFolder(*uuid);
}

void Vault::deleteMany(const std::vector<std::int64_t>& ids) {
    for (std::int64_t id : ids) deleteClip(id);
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

std::vector<std::int64_t> Vault::sweepExpired(Timestamp now) {
    auto swept = dbPool_->write([&](Connection& db) {
        std::vector<ClipRecord> expired;
        {
            auto select = db.prepare("SELECT * FROM clip WHERE expiresAt IS NOT NULL AND expiresAt < ? AND pinned = 0");
            select.bindAll(formatDateText(now));
            expired = fetchClipRecords(select);
        }
        for (const auto& clip : expired) {
            db.prepare("DELETE FROM clip WHERE id = ?").bindAll(*clip.id).execute();
            db.prepare("DELETE FROM clip_fts WHERE rowid = ?").bindAll(*clip.id).execute();
        }
        return expired;
    });
    std::vector<std::int64_t> ids;
    ids.reserve(swept.size());
    for (const auto& clip : swept) ids.push_back(*clip.id);
    if (!ids.empty()) previews_.erase(ids);
    for (const auto& clip : swept) removeClipFolder(clip.uuid);
    return ids;
}

void Vault::clearHistory() {
    // The folder is emptied before the writer is let go: an insert queued behind the clear
    // creates its folder only afterwards, so no folder of a live clip is ever taken. Listing
    // and removal errors reach the caller although the rows are already gone.
    dbPool_->writeThen(
        [](Connection& db) {
            db.prepare("DELETE FROM clip_fts").execute();
            db.prepare("DELETE FROM clip").execute();
        },
        [this](Connection& db) {
            previews_.clear();
            removeUnreferencedEntries(db, false);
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
    dbPool_->write([](Connection& db) {
        db.prepare("DELETE FROM representation").execute();
        db.prepare("DELETE FROM clip").execute();
        db.prepare("DELETE FROM clip_fts").execute();
    });
    previews_.clear();
    try {
        dbPool_->writeWithoutTransaction([](Connection& db) { db.execute("VACUUM"); });
    } catch (const std::exception&) {
    }
    std::error_code ignored;
    std::filesystem::remove_all(blobsDirectory_, ignored);
    std::filesystem::create_directories(blobsDirectory_, ignored);
}

std::int64_t Vault::removeUnreferencedBlobFolders() {
    return dbPool_->write([this](Connection& db) { return removeUnreferencedEntries(db, true); });
}

std::int64_t Vault::removeUnreferencedEntries(Connection& db, bool onlyClipFolders) const {
    // Under the file's write lock (see removeUnreferencedBlobFolders): every folder seen here
    // is a committed clip's or one no insert will ever commit.
    std::vector<std::filesystem::path> orphans;
    for (const auto& entry : std::filesystem::directory_iterator(blobsDirectory_)) {
        const std::string name = entry.path().filename().string();
        if (onlyClipFolders) {
            std::error_code error;
            if (!isUuidString(name) || !entry.is_directory(error) || entry.is_symlink(error)) continue;
        }
        if (!isReferencedClipUuid(db, name)) orphans.push_back(entry.path());
    }
    std::int64_t removed = 0;
    for (const auto& entry : orphans) {
        if (!onlyClipFolders) {
            std::filesystem::remove_all(entry);  // its error reaches the caller
            continue;
        }
        std::error_code ignored;
        if (std::filesystem::remove_all(entry, ignored) > 0 && !ignored) ++removed;
    }
    return removed;
}

}  // namespace tovra
