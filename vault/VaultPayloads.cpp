#include <map>

#include "vault/Vault.h"

namespace tovra {
namespace {

std::optional<std::string> clipUuid(Connection& db, std::int64_t clipID) {
    auto statement = db.prepare("SELECT uuid FROM clip WHERE id = ?");
    statement.bindAll(clipID);
    if (!statement.step()) return std::nullopt;
    return statement.text(0);
}

std::vector<RepresentationRecord> representationRows(Connection& db, const char* sql, std::int64_t clipID) {
    auto statement = db.prepare(sql);
    statement.bindAll(clipID);
    return fetchRepresentationRecords(statement);
}

}  // namespace

Bytes Vault::readBlob(const std::string& uuid, const RepresentationRecord& row) const {
    // An absent name reads the clip's folder itself, which fails like an unreadable file.
    auto path = blobsDirectory_ / uuid / row.fileName.value_or("");
    return blobCipher_.open(readWholeFile(path), dek_);
}

std::optional<TypedBytes> Vault::primaryRepresentation(std::int64_t clipID) const {
    return dbPool_->read([&](Connection& db) -> std::optional<TypedBytes> {
        auto uuid = clipUuid(db, clipID);
        if (!uuid) return std::nullopt;
        auto rows = representationRows(
            db, "SELECT * FROM representation WHERE clipID = ? ORDER BY isPrimary DESC LIMIT 1", clipID);
        if (rows.empty()) return std::nullopt;
        auto& row = rows.front();
        if (row.storage == "inline") return TypedBytes{std::move(row.uti), row.inlineData.value_or(Bytes{})};
        return TypedBytes{std::move(row.uti), readBlob(*uuid, row)};
    });
}

std::vector<TypedBytes> Vault::allRepresentations(std::int64_t clipID) const {
    return dbPool_->read([&](Connection& db) {
        std::vector<TypedBytes> result;
        auto uuid = clipUuid(db, clipID);
        if (!uuid) return result;
        auto rows = representationRows(
            db, "SELECT * FROM representation WHERE clipID = ? ORDER BY isPrimary DESC, id ASC", clipID);
        for (auto& row : rows) {
            Bytes bytes;
            if (row.storage == "inline") {
                if (!row.inlineData) continue;
                bytes = std::move(*row.inlineData);
            } else {
                // A file that is gone or damaged only drops this representation.
                try {
                    bytes = readBlob(*uuid, row);
                } catch (const std::exception&) {
                    continue;
                }
            }
            if (bytes.empty()) continue;
            result.push_back(TypedBytes{std::move(row.uti), std::move(bytes)});
        }
        return result;
    });
}

std::vector<std::vector<TypedBytes>> Vault::pasteboardItems(std::int64_t clipID) const {
    return dbPool_->read([&](Connection& db) {
        std::vector<std::vector<TypedBytes>> items;
        auto uuid = clipUuid(db, clipID);
        if (!uuid) return items;
        auto rows = representationRows(
            db, "SELECT * FROM representation WHERE clipID = ? ORDER BY itemIndex ASC, id ASC", clipID);
        std::map<std::int64_t, std::vector<TypedBytes>> groups;
        for (auto& row : rows) {
            Bytes bytes = row.storage == "inline" ? row.inlineData.value_or(Bytes{}) : readBlob(*uuid, row);
            groups[row.itemIndex].push_back(TypedBytes{std::move(row.uti), std::move(bytes)});
        }
        for (auto& [index, item] : groups) items.push_back(std::move(item));
        return items;
    });
}

}  // namespace tovra
