#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/ClipDraft.h"
#include "core/Types.h"
#include "database/Connection.h"

namespace tovra {

// Row values of the vault's four tables. Each field maps by name to the column of the same
// name; inserting writes every field, decoding reads every field. `id` is absent until the
// row is inserted, when the record takes the id the database assigned.

struct ClipRecord {
    std::optional<std::int64_t> id;
    std::string uuid;
    std::string kind;
    std::optional<std::string> sourceBundleID;
    std::optional<std::string> sourceAppName;
    bool pinned = false;
    Timestamp capturedAt{};
    std::optional<Timestamp> lastUsedAt;
    std::int64_t useCount = 0;
    std::int64_t byteSize = 0;
    std::optional<Timestamp> expiresAt;
    bool containedSecret = false;
    std::optional<std::int64_t> collectionID;

    // The record of a new clip: fresh upper-case UUID, the draft's kind, source, time and
    // byte size; not pinned, never used, no expiry, no secret, no collection.
    static ClipRecord fromDraft(const ClipDraft& draft);

    friend bool operator==(const ClipRecord&, const ClipRecord&) = default;
};

struct RepresentationRecord {
    std::optional<std::int64_t> id;
    std::int64_t clipID = 0;
    std::string uti;
    std::string storage;
    std::optional<Bytes> inlineData;
    std::optional<std::string> fileName;
    std::int64_t byteSize = 0;
    bool isPrimary = false;
    std::int64_t itemIndex = 0;

    friend bool operator==(const RepresentationRecord&, const RepresentationRecord&) = default;
};

struct CollectionRecord {
    std::optional<std::int64_t> id;
    std::string name;
    std::int64_t sortOrder = 0;

    friend bool operator==(const CollectionRecord&, const CollectionRecord&) = default;
};

struct SnippetRecord {
    std::optional<std::int64_t> id;
    std::string keyword;
    std::string title;
    std::string body;
    Timestamp createdAt{};

    friend bool operator==(const SnippetRecord&, const SnippetRecord&) = default;
};

// Inserts with SQLite's default conflict handling (a broken constraint throws
// DatabaseError) and stores the assigned id in the record.
void insert(Connection& db, ClipRecord& record);
void insert(Connection& db, RepresentationRecord& record);
void insert(Connection& db, CollectionRecord& record);
void insert(Connection& db, SnippetRecord& record);

// Decoders for the rows of a statement that selects the table's columns (by name, in any
// order). Built once per statement; decode() reads the current row and throws
// RowDecodingError on a missing column or a value that does not fit its field.
class ClipRecordDecoder {
public:
    explicit ClipRecordDecoder(const Statement& statement);
    ClipRecord decode(const Statement& statement) const;

private:
    int id_, uuid_, kind_, sourceBundleID_, sourceAppName_, pinned_, capturedAt_, lastUsedAt_, useCount_, byteSize_,
        expiresAt_, containedSecret_, collectionID_;
};

class RepresentationRecordDecoder {
public:
    explicit RepresentationRecordDecoder(const Statement& statement);
    RepresentationRecord decode(const Statement& statement) const;

private:
    int id_, clipID_, uti_, storage_, inlineData_, fileName_, byteSize_, isPrimary_, itemIndex_;
};

class SnippetRecordDecoder {
public:
    explicit SnippetRecordDecoder(const Statement& statement);
    SnippetRecord decode(const Statement& statement) const;

private:
    int id_, keyword_, title_, body_, createdAt_;
};

// Every row of a statement, decoded.
std::vector<ClipRecord> fetchClipRecords(Statement& statement);
std::vector<RepresentationRecord> fetchRepresentationRecords(Statement& statement);
std::vector<SnippetRecord> fetchSnippetRecords(Statement& statement);

// The uuid of the clip with that id; none when there is no such clip.
std::optional<std::string> clipUuid(Connection& db, std::int64_t id);

// Deletes the snippet row with that id; true when a row was deleted.
bool deleteSnippetRecord(Connection& db, std::int64_t id);

}  // namespace tovra
