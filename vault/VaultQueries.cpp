#include <algorithm>

#include "core/AsciiText.h"
#include <array>
#include <iterator>
#include <system_error>
#include <thread>
#include <exception>
#include <cctype>
#include <unordered_map>

#include "core/ClipKind.h"
#include "core/UrlComponents.h"
#include "database/DatabaseError.h"
#include "vault/ClipListQuery.h"
#include "vault/Vault.h"
#include "text/TextContent.h"

#include <sqlite3.h>

namespace tovra {
namespace {

constexpr std::size_t previewLength = 280;
// A preview worked out from more bytes than this, or by converting a text (HTML, RTF), is
// kept for the clip's later lists; a smaller plain text costs no more to read again.
constexpr std::size_t cheapPreviewBytes = 4096;

// What a list reads of its clips' representations: the rows of
// "SELECT * FROM representation WHERE clipID = ? ORDER BY isPrimary DESC" for every listed clip
// (ties by id, ordered here in memory), but only the columns a preview uses, and no bytes for
// rows no preview can use (ranked "other" and not a file URL), so large inline images are
// never loaded for a list. One statement for the whole list instead of one per clip.
#define TOVRA_PREVIEW_CANDIDATE                                                                          \
    "(instr(uti, 'plain-text') > 0 OR uti IN ('public.text', 'public.url', 'public.url-name', 'public.html', " \
    "'public.file-url') OR instr(uti, 'rtf') > 0 OR substr(uti, -5) = '.html')"
// isPrimary lies after inlineData in the record: reading it for an inline image would walk
// the image's overflow pages. Rows that are no candidate need neither, nor any order.
// Of each clip only its first rows by id (the primary one among them: it is stored first):
// a copied folder holds a file URL row per file, hundreds of thousands of them, and no
// preview needs more than the names that fill previewLength characters. So a list reads as
// much whatever its clips hold.
#define TOVRA_PREVIEW_ROWS_PER_CLIP "512"
constexpr const char* previewRepresentationsSql =
    "SELECT clipID, representation.id, CASE WHEN " TOVRA_PREVIEW_CANDIDATE " THEN isPrimary ELSE 0 END, uti, "
    "storage, CASE WHEN " TOVRA_PREVIEW_CANDIDATE " THEN inlineData END "
    "FROM json_each(?) AS listed JOIN representation ON representation.id IN "
    "(SELECT one.id FROM representation AS one WHERE one.clipID = listed.value ORDER BY one.id "
    "LIMIT " TOVRA_PREVIEW_ROWS_PER_CLIP ")";
#undef TOVRA_PREVIEW_ROWS_PER_CLIP
#undef TOVRA_PREVIEW_CANDIDATE

// One representation row as the preview sees it; views into storage owned by the caller.
struct PreviewRow {
    std::string_view uti;
    std::string_view storage;
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    bool hasData = false;
    // For plain-text rows, the preview of their text, worked out while the row was read
    // (empty when the bytes are not UTF-8 or hold only white space).
    bool precomputed = false;
    std::string_view precomputedPreview{};
};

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
std::optional<std::string> fileUrlName(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    if (!isValidUtf8(text)) return std::nullopt;
    auto url = UrlComponents::parse(text);
    if (!url || !url->scheme) return std::nullopt;
    if (asciiLowercased(*url->scheme) != "file") return std::nullopt;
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

namespace {

// The ids as a JSON array, the argument of json_each().
std::string jsonArray(std::vector<std::int64_t>::const_iterator from, std::vector<std::int64_t>::const_iterator to) {
    std::string json = "[";
    for (auto id = from; id != to; ++id) {
        if (json.size() > 1) json.push_back(',');
        json += std::to_string(*id);
    }
    json.push_back(']');
    return json;
}

// The newest-clips statement `sql` (ClipListQuery::recentSQL of `filters`), bound for `rows`.
Statement recentStatement(Connection& db, const std::string& sql, const ClipFilters& filters, std::int64_t rows) {
    auto statement = db.prepare(sql);
    const int index = ClipListQuery::bindFilters(statement, 0, filters);
    statement.bind(index + 1, rows);
    return statement;
}

// `converted` is set when a text had to be converted (HTML, RTF) on the way.
std::string previewFromRows(std::string_view kind, const std::vector<PreviewRow>& rows, bool& converted) {
    // Inline rows, stably ordered by rank: rows of equal rank keep their order.
    std::array<std::vector<const PreviewRow*>, 3> byRank;
    for (const auto& row : rows) {
        if (row.storage != "inline" || !row.hasData) continue;
        int rank = previewRank(row.uti);
        if (rank < 3) byRank[static_cast<size_t>(rank)].push_back(&row);
    }
    for (const auto& rank : byRank) {
        for (const PreviewRow* row : rank) {
            std::string preview;
            std::string_view bytes(reinterpret_cast<const char*>(row->data), row->size);
            if (row->precomputed) {
                if (!row->precomputedPreview.empty()) return std::string(row->precomputedPreview);
                continue;
            }
            if (isPlainTextType(row->uti)) {
                if (!isValidUtf8(bytes)) continue;
                preview = previewOfText(bytes, previewLength);
            } else {
                converted = true;
                auto text = tovra::searchableText(row->uti, row->data, row->size);
                if (!text) continue;
                preview = previewOfText(*text, previewLength);
            }
            if (!preview.empty()) return preview;
        }
    }
    // A preview is at most previewLength characters, whatever the number of files copied (a
    // folder of thousands would otherwise ride along in every list): names stop being added
    // once they make more than that, and the whole is cut to that many characters. Counting
    // is only worth it past that many bytes, then at every doubling.
    std::string names;
    std::size_t countFrom = previewLength;
    for (const auto& row : rows) {
        if (row.uti != "public.file-url" || !row.hasData) continue;
        if (auto name = fileUrlName(row.data, row.size)) {
            if (!names.empty()) names += ", ";
            names += *name;
        }
        if (names.size() > countFrom) {
            std::string cut = prefixGraphemes(names, previewLength);
            if (cut.size() < names.size()) return cut;
            countFrom *= 2;
        }
    }
    if (!names.empty()) return names;
    return std::string(kindLabel(kind));
}

}  // namespace

std::string Vault::preview(const ClipRecord& record, const std::vector<RepresentationRecord>& reps) {
    std::vector<PreviewRow> rows;
    rows.reserve(reps.size());
    for (const auto& rep : reps) {
        PreviewRow row;
        row.uti = rep.uti;
        row.storage = rep.storage;
        if (rep.inlineData) {
            row.hasData = true;
            row.data = rep.inlineData->data();
            row.size = rep.inlineData->size();
        }
        rows.push_back(row);
    }
    bool converted = false;
    return previewFromRows(record.kind, rows, converted);
}

std::vector<Clip> Vault::makeClips(std::vector<ClipRecord>& records, Connection& db, const ReadInterrupt* interrupt,
                                   std::uint64_t epoch) const {
    std::vector<Clip> clips;
    if (records.empty()) return clips;
    // Between the two statements SQLite would not notice an interrupt.
    if (interrupt) interrupt->throwIfInterrupted();
    // Previews kept from earlier lists are taken as they are: only the other clips' rows are read.
    std::vector<std::optional<PreviewCache::Kept>> kept(records.size());
    std::unordered_map<std::int64_t, std::uint32_t> position;
    position.reserve(records.size() * 2);
    std::string ids = "[";
    for (std::size_t i = 0; i < records.size(); ++i) {
        kept[i] = previews_.find(records[i]);
        if (kept[i]) continue;
        if (ids.size() > 1) ids.push_back(',');
        ids += std::to_string(*records[i].id);
        position.emplace(*records[i].id, static_cast<std::uint32_t>(i));
    }
    ids.push_back(']');

    // All row texts and bytes go into one arena that each thread keeps between lists, so a
    // list costs no large allocation. Rows keep offsets into it.
    struct Slice {
        std::size_t offset = 0, size = 0;
    };
    struct Row {
        std::uint32_t clip;
        bool primary;
        std::int64_t id;
        Slice uti, storage, data;
        bool hasData;
        bool precomputed;
        std::size_t bytes;  // read from the database
    };
    thread_local std::string arena;
    thread_local std::vector<Row> rows;
    arena.clear();
    rows.clear();
    auto keep = [](std::string_view bytes) {
        Slice slice{arena.size(), bytes.size()};
        arena.append(bytes);
        return slice;
    };
    if (!position.empty()) {
        auto statement = db.prepare(previewRepresentationsSql);
        statement.bind(1, ids);
        while (statement.step()) {
            auto found = position.find(statement.int64(0));
            if (found == position.end()) continue;
            Row row{found->second, statement.boolean(2), statement.int64(1), keep(statement.textView(3)),
                    keep(statement.textView(4)), {}, !statement.isNull(5), false, 0};
            if (row.hasData) {
                auto bytes = statement.blobView(5);
                auto uti = statement.textView(3);
                row.bytes = bytes.size();
                // A plain text's preview is cheap and short: keep it instead of the whole text.
                if (previewRank(uti) == 0 && isPlainTextType(uti)) {
                    row.precomputed = true;
                    row.data = keep(isValidUtf8(bytes) ? previewOfText(bytes, previewLength) : std::string());
                } else {
                    row.data = keep(bytes);
                }
            }
            rows.push_back(row);
        }
    }
    // Per clip: the primary row first, the others by id (insertion order).
    std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
        if (a.clip != b.clip) return a.clip < b.clip;
        if (a.primary != b.primary) return a.primary;
        return a.id < b.id;
    });

    clips.reserve(records.size());
    std::vector<PreviewRow> previewRows;
    auto view = [](Slice slice) { return std::string_view(arena).substr(slice.offset, slice.size); };
    std::size_t next = 0;
    for (std::uint32_t i = 0; i < records.size(); ++i) {
        ClipRecord& record = records[i];
        Clip clip;
        clip.id = *record.id;
        // A preview worked out here is kept under the record's own uuid.
        clip.uuid = kept[i] ? std::move(record.uuid) : record.uuid;
        clip.kind = clipKindFromRawValue(record.kind).value_or(ClipKind::text);
        clip.sourceBundleID = std::move(record.sourceBundleID);
        clip.sourceAppName = std::move(record.sourceAppName);
        clip.capturedAt = record.capturedAt;
        clip.pinned = record.pinned;
        clip.containedSecret = record.containedSecret;
        clip.collectionID = record.collectionID;
        clip.byteSize = record.byteSize;
        if (kept[i]) {
            clip.preview = std::move(kept[i]->preview);
            clip.linkHost = std::move(kept[i]->linkHost);
            clips.push_back(std::move(clip));
            continue;
        }
        previewRows.clear();
        std::size_t bytesRead = 0;
        for (; next < rows.size() && rows[next].clip == i; ++next) {
            const Row& row = rows[next];
            auto data = view(row.data);
            PreviewRow preview{view(row.uti), view(row.storage), reinterpret_cast<const std::uint8_t*>(data.data()),
                               data.size(), row.hasData};
            preview.precomputed = row.precomputed;
            preview.precomputedPreview = data;
            previewRows.push_back(preview);
            bytesRead += row.bytes;
        }
        bool converted = false;
        clip.preview = previewFromRows(record.kind, previewRows, converted);
        if (record.containedSecret && masker_) {
            MaskedPreview masked = masker_(clip, ReadScope(*this, db));
            clip.preview = std::move(masked.text);
            clip.linkHost = std::move(masked.linkHost);
            if (masked.lasting) previews_.keep(record, {clip.preview, clip.linkHost}, epoch);
        } else if (!record.containedSecret && (converted || bytesRead > cheapPreviewBytes)) {
            // A clip's own preview, kept only where it cost more than reading a small row.
            // Without a masker a secret's preview is never kept: it would hold the secret.
            previews_.keep(record, clip.preview, epoch);
        }
        clips.push_back(std::move(clip));
    }
    // A large list does not keep its memory for the life of the thread: a pool thread may
    // idle for long with it, and the program's resting memory counts it.
    if (arena.capacity() > (std::size_t{4} << 20)) std::string().swap(arena);
    if (rows.capacity() > 20'000) std::vector<Row>().swap(rows);
    return clips;
}

std::vector<Clip> Vault::fetchClips(Statement& statement, Connection& db, const ReadInterrupt* interrupt,
                                    const ListHead* head, std::uint64_t epoch) const {
    // Kept per thread: a list of thousands of records would otherwise be fresh memory, and
    // first touches of fresh pages cost more than decoding the rows.
    thread_local std::vector<ClipRecord> records;
    records.clear();
    ClipRecordDecoder decoder(statement);
    std::vector<Clip> clips;
    bool headDelivered = !head || head->count == 0 || !head->deliver;
    while (statement.step()) {
        if (!headDelivered && records.size() == head->count) {
            // A row beyond the head: the head is final, and is made and handed over now.
            clips = makeClips(records, db, interrupt, epoch);
            records.clear();
            head->deliver(clips, ReadScope(*this, db));
            headDelivered = true;
        }
        records.push_back(decoder.decode(statement));
    }
    std::vector<Clip> rest = makeClips(records, db, interrupt, epoch);
    if (clips.empty()) {
        clips = std::move(rest);
    } else {
        clips.reserve(clips.size() + rest.size());
        std::move(rest.begin(), rest.end(), std::back_inserter(clips));
    }
    if (records.capacity() > 20'000) std::vector<ClipRecord>().swap(records);
    return clips;
}

std::vector<Clip> Vault::recent(const ClipFilters& filters, std::int64_t limit, ReadInterrupt* interrupt,
                                const ListHead* head) const {
    const std::uint64_t epoch = previews_.epoch();
    return dbPool_->read(interrupt, [&](Connection& db) {
        // Without an index on the order the whole table goes through the sorter before the
        // first row comes out. Only the ids and the order's columns go through it, once, for
        // the whole list; the clips are then read by id in that order, the head's first and
        // handed over, then the rest's (a sort of whole rows cost more than reading them).
        std::vector<std::int64_t> ids;
        {
            auto statement = recentStatement(db, ClipListQuery::recentIDsSQL(filters), filters, limit);
            while (statement.step()) ids.push_back(statement.int64(0));
        }
        const auto read = [&](std::vector<std::int64_t>::const_iterator from, std::vector<std::int64_t>::const_iterator to) {
            auto statement = db.prepare(ClipListQuery::rowsSQL());
            statement.bind(1, jsonArray(from, to));
            return fetchClips(statement, db, interrupt, nullptr, epoch);
        };
        const bool wantsHead = head && head->count > 0 && head->deliver;
        if (!wantsHead || ids.size() <= head->count) return read(ids.begin(), ids.end());
        const auto split = ids.begin() + static_cast<std::ptrdiff_t>(head->count);
        std::vector<Clip> clips = read(ids.begin(), split);
        head->deliver(clips, ReadScope(*this, db));
        std::vector<Clip> rest = read(split, ids.end());
        clips.reserve(clips.size() + rest.size());
        std::move(rest.begin(), rest.end(), std::back_inserter(clips));
        return clips;
    });
}

namespace {

// How many ranges the first list walks at once: a walk of a few thousand pages is quick
// alone. At 100,000 clips two walks take about three fifths of the time of one, four about
// two fifths; five were no quicker than four on eight cores, and a sixth would wait for one
// of the pool's five readers.
int passingRanges(std::int64_t ids) {
    constexpr std::int64_t idsPerRange = 20'000;
    constexpr std::int64_t mostRanges = 4;
    const auto cores = static_cast<std::int64_t>(std::max(1u, std::thread::hardware_concurrency()));
    return static_cast<int>(std::clamp<std::int64_t>(ids / idsPerRange, 1, std::min(cores, mostRanges)));
}

}  // namespace

std::vector<Clip> Vault::recentPassing(std::int64_t limit, int ranges) const {
    // The ids' span decides how many ranges to walk; a table walked as one is read in the same
    // transaction, so the common small vault pays for no second read.
    std::int64_t low = 1, ids = 0;
    const std::uint64_t epoch = previews_.epoch();
    using Whole = std::optional<std::vector<Clip>>;
    Whole whole = dbPool_->readPassing([&](Connection& db) -> Whole {
        // Two lookups at the table's ends; min() and max() in one select would walk all of it.
        auto span = db.prepare("SELECT (SELECT min(id) FROM clip), (SELECT max(id) FROM clip)");
        span.step();
        low = span.optionalInt64(0).value_or(1);
        const std::int64_t high = span.optionalInt64(1).value_or(0);
        ids = high >= low ? high - low + 1 : 0;
        if (ranges <= 0) ranges = passingRanges(ids);
        ranges = static_cast<int>(std::clamp<std::int64_t>(ranges, 1, std::max<std::int64_t>(ids, 1)));
        if (ranges > 1 && limit > 0) return std::nullopt;
        auto statement = recentStatement(db, ClipListQuery::recentSQL(ClipFilters::none), ClipFilters::none, limit);
        return fetchClips(statement, db, nullptr, nullptr, epoch);
    });
    if (whole) return std::move(*whole);
    // Decrypting every page of the table is most of a cold list: the ranges share it among
    // the cores. Each yields its own first clips with the order's columns; the list's first
    // clips are among them, and only those are read whole.
    struct Candidate {
        std::int64_t id = 0;
        bool pinned = false;
        std::string capturedAt;  // ordered as the database orders the stored text
    };
    const std::string rangeSQL = ClipListQuery::rangeFirstSQL();
    std::vector<std::vector<Candidate>> found(static_cast<std::size_t>(ranges));
    std::vector<std::exception_ptr> failures(static_cast<std::size_t>(ranges));
    auto walk = [&](int range) {
        const std::int64_t share = ids / ranges, extra = ids % ranges;
        const std::int64_t from = low + share * range + std::min<std::int64_t>(range, extra);
        const std::int64_t to = from + share + (range < extra ? 1 : 0) - 1;
        try {
            found[static_cast<std::size_t>(range)] = dbPool_->readPassing([&](Connection& db) {
                auto statement = db.prepare(rangeSQL);
                statement.bind(1, from);
                statement.bind(2, to);
                statement.bind(3, limit);
                std::vector<Candidate> first;
                while (statement.step())
                    first.push_back({statement.int64(0), statement.boolean(1), std::string(statement.textView(2))});
                return first;
            });
        } catch (...) {
            failures[static_cast<std::size_t>(range)] = std::current_exception();
        }
    };
    std::vector<std::thread> walkers;
    for (int range = 1; range < ranges; ++range) {
        try {
            walkers.emplace_back(walk, range);
        } catch (const std::system_error&) {
            walk(range);  // no thread to be had: this one walks it too
        }
    }
    walk(0);
    for (std::thread& walker : walkers) walker.join();
    for (const std::exception_ptr& failure : failures) {
        if (failure) std::rethrow_exception(failure);
    }
    std::vector<Candidate> candidates;
    for (auto& first : found) std::move(first.begin(), first.end(), std::back_inserter(candidates));
    std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
        if (a.pinned != b.pinned) return a.pinned;
        if (const int byTime = a.capturedAt.compare(b.capturedAt); byTime != 0) return byTime > 0;
        return a.id > b.id;
    });
    std::vector<std::int64_t> chosen;
    for (const Candidate& candidate : candidates) {
        if (static_cast<std::int64_t>(chosen.size()) == limit) break;
        chosen.push_back(candidate.id);
    }
    return dbPool_->readPassing([&](Connection& db) {
        auto statement = db.prepare(ClipListQuery::rowsSQL());
        statement.bind(1, jsonArray(chosen.begin(), chosen.end()));
        return fetchClips(statement, db, nullptr, nullptr, epoch);
    });
}

std::vector<Clip> Vault::search(std::string_view query, const ClipFilters& filters, std::int64_t limit,
                                ReadInterrupt* interrupt, const ListHead* head) const {
    std::string q = trimWhitespace(query);
    if (q.empty()) return recent(filters, limit, interrupt, head);
    auto pattern = prefixPattern(q);
    if (!pattern) return {};
    const std::string sql = ClipListQuery::searchSQL(filters);
    const std::uint64_t epoch = previews_.epoch();
    return dbPool_->read(interrupt, [&](Connection& db) -> std::vector<Clip> {
        auto statement = db.prepare(sql);
        statement.bind(1, *pattern);
        statement.bind(2, q);
        int index = ClipListQuery::bindFilters(statement, 2, filters);
        statement.bind(index + 1, limit);
        try {
            return fetchClips(statement, db, interrupt, head, epoch);
        } catch (const DatabaseError& error) {
            // A pattern FTS5 refuses yields nothing rather than an error.
            if (isFts5SyntaxError(error)) return {};
            throw;
        }
    });
}

std::vector<Clip> Vault::clipsAmong(const std::vector<std::int64_t>& ids, std::string_view query) const {
    if (ids.empty()) return {};
    const std::string q = trimWhitespace(query);
    std::optional<std::string> pattern;
    if (!q.empty()) {
        pattern = prefixPattern(q);
        if (!pattern) return {};
    }
    const std::uint64_t epoch = previews_.epoch();
    return dbPool_->read([&](Connection& db) -> std::vector<Clip> {
        auto statement = db.prepare(ClipListQuery::amongSQL(pattern.has_value()));
        statement.bind(1, jsonArray(ids.begin(), ids.end()));
        if (pattern) {
            statement.bind(2, *pattern);
            statement.bind(3, q);
        }
        try {
            return fetchClips(statement, db, nullptr, nullptr, epoch);
        } catch (const DatabaseError& error) {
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
