#include <sqlite3.h>

#include <algorithm>
#include <map>

#include "database/DatabaseError.h"
#include "text/TextContent.h"
#include "vault/Vault.h"

namespace tovra {
namespace {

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

// What insertion put into the full-text row after the text of the primary representation
// (row `primaryID`): a space and the text of each later representation that has one, in the
// draft's order (the rows are inserted in that order, the primary first). Nothing when that
// cannot be known cheaply: a row ahead of the primary, or a later one that may have a text
// and lies in a file (reading it would cost what reading the row saves).
std::optional<std::string> textAfterPrimary(Connection& db, std::int64_t clipID, std::int64_t primaryID) {
    auto rows = representationRows(db, "SELECT * FROM representation WHERE clipID = ? ORDER BY id", clipID);
    if (rows.empty() || rows.front().id != primaryID) return std::nullopt;
    std::string after;
    for (auto row = std::next(rows.begin()); row != rows.end(); ++row) {
        if (!mayHaveSearchableText(row->uti)) continue;
        if (row->storage != "inline") return std::nullopt;
        if (auto text = searchableText(row->uti, row->inlineData.value_or(Bytes{}))) {
            after.push_back(' ');
            after += *text;
        }
    }
    return after;
}

// The first bytes of a clip's full-text row, when that row begins with the plain text of its
// primary representation (`textSize` bytes), which insertion puts first when the text is
// UTF-8 and leaves out otherwise. The row is taken only when it is exactly what insertion
// makes of that text followed by `after` (textAfterPrimary): a row made of the other texts
// alone is shorter by more than the primary's size, so a size or a character that happens to
// match never passes. Reads only the bytes compared and returned.
std::optional<TextPrefix> fullTextRowPrefix(Connection& db, std::int64_t clipID, std::size_t textSize,
                                            const std::string& after, std::size_t maxBytes) {
    if (textSize > static_cast<std::size_t>(INT32_MAX)) return std::nullopt;
    sqlite3_blob* blob = nullptr;
    // The row's text lives in the FTS5 table's content table, column c0.
    if (sqlite3_blob_open(db.handle(), "main", "clip_fts_content", "c0", clipID, 0, &blob) != SQLITE_OK) {
        sqlite3_blob_close(blob);
        return std::nullopt;  // no full-text row
    }
    std::unique_ptr<sqlite3_blob, int (*)(sqlite3_blob*)> closer(blob, sqlite3_blob_close);
    const auto rowSize = static_cast<std::size_t>(sqlite3_blob_bytes(blob));
    // The row holds at most fullTextLimit bytes, cut back to a character's start (by at most
    // three bytes). A cut row is told apart only when the other texts alone are shorter.
    constexpr std::size_t limit = Vault::fullTextLimit;
    const std::size_t whole = textSize + after.size();
    const bool fits = whole <= limit ? rowSize == whole
                                     : rowSize <= limit && rowSize + 3 >= limit && after.size() + 3 < limit;
    if (!fits) return std::nullopt;
    if (rowSize > textSize) {
        std::string tail(rowSize - textSize, '\0');
        const int rc = sqlite3_blob_read(blob, tail.data(), static_cast<int>(tail.size()), static_cast<int>(textSize));
        if (rc != SQLITE_OK || after.compare(0, tail.size(), tail) != 0) return std::nullopt;
    }
    // One byte more than asked, so the cut can tell whether it lies at a character boundary.
    const std::size_t wanted = std::min(textSize, maxBytes + 1);
    if (wanted > rowSize) return std::nullopt;  // beyond what the row keeps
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
    return dbPool_->read([&](Connection& db) { return primaryTextPrefix(db, clipID, maxBytes); });
}

std::optional<TextPrefix> Vault::ReadScope::primaryTextPrefix(std::int64_t clipID, std::size_t maxBytes) const {
    return vault_.primaryTextPrefix(db_, clipID, maxBytes);
}

std::optional<TextPrefix> Vault::primaryTextPrefix(Connection& db, std::int64_t clipID, std::size_t maxBytes) const {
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
    if (isPlainTextType(row.uti) && row.byteSize > 0 && row.id) {
        if (auto after = textAfterPrimary(db, clipID, *row.id)) {
            const auto size = static_cast<std::size_t>(row.byteSize);
            if (auto prefix = fullTextRowPrefix(db, clipID, size, *after, maxBytes)) return prefix;
        }
    }
    auto text = searchableText(row.uti, readBlob(uuid, row));
    if (!text) return std::nullopt;
    return cutText(std::move(*text), maxBytes);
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
