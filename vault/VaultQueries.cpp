#include <algorithm>
#include <cctype>

#include "core/ClipKind.h"
#include "core/UrlComponents.h"
#include "vault/DatabaseError.h"
#include "vault/Vault.h"
#include "vault/VaultText.h"

#include <sqlite3.h>

namespace tovra {
namespace {

constexpr std::size_t previewLength = 280;

// What makeClip reads of a clip's representations. Equivalent to
// "SELECT * FROM representation WHERE clipID = ? ORDER BY isPrimary DESC" (ties by id), except
// that bytes no preview can use (ranked "other" and not a file URL) are not loaded.
constexpr const char* previewRepresentationsSql =
    "SELECT id, clipID, uti, storage, "
    "CASE WHEN instr(uti, 'plain-text') > 0 OR uti IN ('public.text', 'public.url', 'public.url-name', "
    "'public.html', 'public.file-url') OR instr(uti, 'rtf') > 0 OR substr(uti, -5) = '.html' "
    "THEN inlineData END AS inlineData, "
    "fileName, byteSize, isPrimary, itemIndex "
    "FROM representation WHERE clipID = ? ORDER BY isPrimary DESC, id ASC";

bool endsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

int previewRank(std::string_view uti) {
    if (uti.find("plain-text") != std::string_view::npos || uti == "public.text" || uti == "public.url" ||
        uti == "public.url-name")
        return 0;
    if (uti.find("rtf") != std::string_view::npos) return 1;
    if (uti == "public.html" || endsWith(uti, ".html")) return 2;
    return 3;
}

std::string_view kindLabel(std::string_view storedKind) {
    auto kind = clipKindFromRawValue(storedKind);
    if (!kind) return "Clipboard item";
    switch (*kind) {
    case ClipKind::richText: return "Rich text";
    case ClipKind::email: return "Email";
    case ClipKind::video: return "Video";
    case ClipKind::image: return "Image";
    case ClipKind::file: return "File";
    case ClipKind::color: return "Color";
    case ClipKind::svg: return "SVG";
    case ClipKind::screenshot: return "Screenshot";
    case ClipKind::text:
    case ClipKind::link:
    case ClipKind::code: return "Clipboard item";
    }
    return "Clipboard item";
}

// The last path component of a file URL, percent escapes decoded.
std::optional<std::string> fileUrlName(const Bytes& data) {
    std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());
    if (!isValidUtf8(text)) return std::nullopt;
    auto url = UrlComponents::parse(text);
    if (!url || !url->scheme) return std::nullopt;
    std::string scheme = *url->scheme;
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
    if (scheme != "file") return std::nullopt;
    std::string_view path = url->path;
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    if (path.empty()) return std::nullopt;
    auto slash = path.rfind('/');
    std::string_view last = (slash == std::string_view::npos || path == "/") ? path : path.substr(slash + 1);
    auto decoded = percentDecode(last);
    return decoded ? *decoded : std::string(last);
}

bool isFts5SyntaxError(const DatabaseError& error) {
    return error.resultCode() == SQLITE_ERROR && error.message().rfind("fts5:", 0) == 0;
}

std::string filterConditions(const ClipFilters& filters) {
    std::string sql;
    if (filters.kind) sql += " AND kind = ?";
    if (filters.sourceBundleID) sql += " AND sourceBundleID = ?";
    if (filters.pinnedOnly) sql += " AND pinned = 1";
    if (filters.collectionID) sql += " AND collectionID = ?";
    return sql;
}

int bindFilters(Statement& statement, int index, const ClipFilters& filters) {
    if (filters.kind) statement.bind(++index, rawValue(*filters.kind));
    if (filters.sourceBundleID) statement.bind(++index, *filters.sourceBundleID);
    if (filters.collectionID) statement.bind(++index, *filters.collectionID);
    return index;
}

}  // namespace

std::optional<std::string> Vault::prefixPattern(std::string_view query) {
    std::string pattern;
    std::size_t i = 0;
    while (i < query.size()) {
        auto isTokenByte = [](unsigned char c) {
            return c >= 0x80 || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        };
        while (i < query.size() && !isTokenByte(static_cast<unsigned char>(query[i]))) ++i;
        if (i >= query.size()) break;
        if (!pattern.empty()) pattern.push_back(' ');
        while (i < query.size() && isTokenByte(static_cast<unsigned char>(query[i]))) {
            char c = query[i++];
            pattern.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
        }
        pattern.push_back('*');
    }
    if (pattern.empty()) return std::nullopt;
    return pattern;
}

std::string Vault::preview(const ClipRecord& record, const std::vector<RepresentationRecord>& reps) {
    std::vector<const RepresentationRecord*> inlineRows;
    for (const auto& row : reps) {
        if (row.storage == "inline") inlineRows.push_back(&row);
    }
    std::stable_sort(inlineRows.begin(), inlineRows.end(), [](const auto* a, const auto* b) {
        return previewRank(a->uti) < previewRank(b->uti);
    });
    for (const auto* row : inlineRows) {
        if (previewRank(row->uti) == 3 || !row->inlineData) continue;
        auto text = tovra::searchableText(row->uti, *row->inlineData);
        if (!text) continue;
        std::replace(text->begin(), text->end(), '\n', ' ');
        std::string trimmed = trimWhitespace(*text);
        if (!trimmed.empty()) return prefixGraphemes(trimmed, previewLength);
    }
    std::string names;
    for (const auto& row : reps) {
        if (row.uti != "public.file-url" || !row.inlineData) continue;
        if (auto name = fileUrlName(*row.inlineData)) {
            if (!names.empty()) names += ", ";
            names += *name;
        }
    }
    if (!names.empty()) return names;
    return std::string(kindLabel(record.kind));
}

Clip Vault::makeClip(const ClipRecord& record, Connection& db) const {
    auto statement = db.prepare(previewRepresentationsSql);
    statement.bindAll(*record.id);
    auto reps = fetchRepresentationRecords(statement);
    Clip clip;
    clip.id = *record.id;
    clip.uuid = record.uuid;
    clip.kind = clipKindFromRawValue(record.kind).value_or(ClipKind::text);
    clip.sourceBundleID = record.sourceBundleID;
    clip.sourceAppName = record.sourceAppName;
    clip.capturedAt = record.capturedAt;
    clip.pinned = record.pinned;
    clip.containedSecret = record.containedSecret;
    clip.collectionID = record.collectionID;
    clip.byteSize = record.byteSize;
    clip.preview = preview(record, reps);
    return clip;
}

std::vector<Clip> Vault::fetchClips(Statement& statement, Connection& db) const {
    std::vector<Clip> clips;
    ClipRecordDecoder decoder(statement);
    while (statement.step()) clips.push_back(makeClip(decoder.decode(statement), db));
    return clips;
}

std::vector<Clip> Vault::recent(const ClipFilters& filters, std::int64_t limit) const {
    std::string conditions = filterConditions(filters);
    std::string sql = "SELECT * FROM clip";
    if (!conditions.empty()) sql += " WHERE" + conditions.substr(4);  // drop the first " AND"
    sql += " ORDER BY pinned DESC, capturedAt DESC, id DESC LIMIT ?";
    return dbPool_->read([&](Connection& db) {
        auto statement = db.prepare(sql);
        int index = bindFilters(statement, 0, filters);
        statement.bind(index + 1, limit);
        return fetchClips(statement, db);
    });
}

std::vector<Clip> Vault::search(std::string_view query, const ClipFilters& filters, std::int64_t limit) const {
    std::string q = trimWhitespace(query);
    if (q.empty()) return recent(filters, limit);
    auto pattern = prefixPattern(q);
    if (!pattern) return {};
    std::string sql =
        "SELECT * FROM clip WHERE (id IN\n(SELECT rowid FROM clip_fts WHERE clip_fts MATCH ?)\n"
        "OR instr(lower(coalesce(sourceAppName, '')), lower(?)) > 0)" +
        filterConditions(filters) + " ORDER BY pinned DESC, capturedAt DESC, id DESC LIMIT ?";
    return dbPool_->read([&](Connection& db) -> std::vector<Clip> {
        auto statement = db.prepare(sql);
        statement.bind(1, *pattern);
        statement.bind(2, q);
        int index = bindFilters(statement, 2, filters);
        statement.bind(index + 1, limit);
        try {
            return fetchClips(statement, db);
        } catch (const DatabaseError& error) {
            // A pattern FTS5 refuses yields nothing rather than an error.
            if (isFts5SyntaxError(error)) return {};
            throw;
        }
    });
}

std::int64_t Vault::count() const {
    return dbPool_->read([](Connection& db) {
        auto statement = db.prepare("SELECT COUNT(*) FROM clip");
        return statement.step() ? statement.optionalInt64(0).value_or(0) : 0;
    });
}

ClipCounts Vault::counts() const {
    return dbPool_->read([](Connection& db) {
        ClipCounts result;
        auto total = db.prepare("SELECT COUNT(*) FROM clip");
        if (total.step()) result.total = total.optionalInt64(0).value_or(0);
        auto secrets = db.prepare("SELECT COUNT(*) FROM clip WHERE containedSecret = 1");
        if (secrets.step()) result.secrets = secrets.optionalInt64(0).value_or(0);
        return result;
    });
}

std::vector<SourceSummary> Vault::sources() const {
    return dbPool_->read([](Connection& db) {
        std::vector<SourceSummary> result;
        auto statement = db.prepare(
            "SELECT sourceBundleID, sourceAppName, COUNT(*) AS n FROM clip\n"
            "WHERE sourceBundleID IS NOT NULL\n"
            "GROUP BY sourceBundleID ORDER BY sourceAppName COLLATE NOCASE");
        while (statement.step()) {
            auto bundleID = statement.optionalText(0);
            if (!bundleID) continue;
            result.push_back(SourceSummary{std::move(*bundleID), statement.optionalText(1), statement.int64(2)});
        }
        return result;
    });
}

}  // namespace tovra
