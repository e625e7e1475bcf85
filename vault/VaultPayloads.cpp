#include <sqlite3.h>

#include <algorithm>
#include <map>

#include "database/DatabaseError.h"
#include "text/TextContent.h"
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

// A clip's folder name and its primary representation row (the first by isPrimary).
struct PrimaryRow {
    std::string uuid;
    RepresentationRecord row;
};

std::optional<PrimaryRow> primaryRow(Connection& db, std::int64_t clipID) {
    auto uuid = clipUuid(db, clipID);
    if (!uuid) return std::nullopt;
    auto rows = representationRows(
        db, "SELECT * FROM representation WHERE clipID = ? ORDER BY isPrimary DESC LIMIT 1", clipID);
    if (rows.empty()) return std::nullopt;
    return PrimaryRow{std::move(*uuid), std::move(rows.front())};
}

// `text` cut to at most `maxBytes`, at a character boundary.
TextPrefix cutText(std::string text, std::size_t maxBytes) {
    if (text.size() <= maxBytes) return TextPrefix{std::move(text), true};
    std::size_t cut = maxBytes;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    text.resize(cut);
    return TextPrefix{std::move(text), false};
}

// The first bytes of a clip's full-text row, when that row begins with a plain text of
// `textSize` bytes (the text of the primary representation, which insertion puts first,
// followed by a space or nothing). Reads only the pages that hold those bytes.
std::optional<TextPrefix> fullTextRowPrefix(Connection& db, std::int64_t clipID, std::size_t textSize,
                                            std::size_t maxBytes) {
    sqlite3_blob* blob = nullptr;
    // The row's text lives in the FTS5 table's content table, column c0.
    if (sqlite3_blob_open(db.handle(), "main", "clip_fts_content", "c0", clipID, 0, &blob) != SQLITE_OK) {
        sqlite3_blob_close(blob);
        return std::nullopt;  // no full-text row
    }
    std::unique_ptr<sqlite3_blob, int (*)(sqlite3_blob*)> closer(blob, sqlite3_blob_close);
    const auto rowSize = static_cast<std::size_t>(sqlite3_blob_bytes(blob));
    // The row holds at most Vault::fullTextLimit bytes, cut at a character boundary.
    const std::size_t stored = std::min(textSize, Vault::fullTextLimit - 3);
    if (rowSize < stored || std::min(textSize, maxBytes + 1) > rowSize || textSize > static_cast<std::size_t>(INT32_MAX)) {
        return std::nullopt;
    }
    if (rowSize > textSize) {
        char next = 0;
        if (sqlite3_blob_read(blob, &next, 1, static_cast<int>(textSize)) != SQLITE_OK || next != ' ') {
            return std::nullopt;  // the row does not begin with this text
        }
    }
    // One byte more than asked, so the cut can tell whether it lies at a character boundary.
    const std::size_t wanted = std::min(textSize, maxBytes + 1);
    std::string text(wanted, '\0');
    if (int rc = sqlite3_blob_read(blob, text.data(), static_cast<int>(wanted), 0); rc != SQLITE_OK) {
        DatabaseError::raise(db.handle(), rc);
    }
    TextPrefix prefix = cutText(std::move(text), maxBytes);
    prefix.complete = textSize <= maxBytes;
    return prefix;
}

}  // namespace

std::optional<TextPrefix> Vault::primaryTextPrefix(std::int64_t clipID, std::size_t maxBytes) const {
    return dbPool_->read([&](Connection& db) -> std::optional<TextPrefix> {
        auto primary = primaryRow(db, clipID);
        if (!primary) return std::nullopt;
        auto& [uuid, row] = *primary;
        if (row.storage == "inline") {
            auto text = searchableText(row.uti, row.inlineData.value_or(Bytes{}));
            if (!text) return std::nullopt;
            return cutText(std::move(*text), maxBytes);
        }
        // A plain text's searchable text is its bytes, and insertion put them at the start of
        // the full-text row: read just the prefix from there instead of opening the whole file.
        if (isPlainTextType(row.uti) && row.byteSize > 0) {
            if (auto prefix = fullTextRowPrefix(db, clipID, static_cast<std::size_t>(row.byteSize), maxBytes)) {
                return prefix;
            }
        }
        auto text = searchableText(row.uti, readBlob(uuid, row));
        if (!text) return std::nullopt;
        return cutText(std::move(*text), maxBytes);
    });
}

Bytes Vault::readBlob(const std::string& uuid, const RepresentationRecord& row) const {
    // An absent name reads the clip's folder itself, which fails like an unreadable file.
    auto path = blobsDirectory_ / uuid / row.fileName.value_or("");
    return blobCipher_.open(readWholeFile(path), dek_);
}

std::optional<TypedBytes> Vault::primaryRepresentation(std::int64_t clipID) const {
    return dbPool_->read([&](Connection& db) -> std::optional<TypedBytes> {
        auto primary = primaryRow(db, clipID);
        if (!primary) return std::nullopt;
        auto& [uuid, row] = *primary;
        if (row.storage == "inline") return TypedBytes{std::move(row.uti), row.inlineData.value_or(Bytes{})};
        return TypedBytes{std::move(row.uti), readBlob(uuid, row)};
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
