/*
 * Moves clip, representation, collection and snippet rows between SQLite and plain record structs.
 * On the way in, an insert overload binds the fields by position and then copies the connection's
 * last row id into the record. On the way out, a fetch function builds a decoder that looks up
 * column positions by name, then steps the statement and decodes the rows by those positions.
 * Collections are inserted here but have no decoder. Column names must agree between the SQL text,
 * the decoders and the schema.
 */
#include "vault/VaultRecords.h"

#include "core/ClipKind.h"
#include "database/DatabaseError.h"
#include "database/DateText.h"
#include "vault/Uuid.h"

namespace tovra {
namespace {

// Turns the negative "not found" index into an exception, so a constructed decoder holds only
// usable positions.
int requireColumn(const Statement& statement, std::string_view name) {
    int index = statement.columnIndex(name);
    if (index < 0) throw RowDecodingError("the row has no column \"" + std::string(name) + "\"");
    return index;
}

// Keeps an absent time absent instead of formatting a default one; lastUsedAt and expiresAt are
// the nullable dates that rely on this.
std::optional<std::string> dateOrNull(const std::optional<Timestamp>& time) {
    if (!time) return std::nullopt;
    return formatDateText(*time);
}

}  // namespace

// Sets no id, since insert() fills it in. The UUID is made anew on each call, so storing the same
// draft twice does not collide on the UNIQUE uuid column.
ClipRecord ClipRecord::fromDraft(const ClipDraft& draft) {
    ClipRecord record;
    record.uuid = makeUuidString();
    record.kind = std::string(rawValue(draft.kind));
    record.sourceBundleID = draft.sourceBundleID;
    record.sourceAppName = draft.sourceAppName;
    record.capturedAt = draft.capturedAt;
    record.byteSize = draft.byteSize();
    return record;
}

// Values are matched to columns by position alone: the column list, the thirteen placeholders and
// the bindAll arguments must change together and stay in the same order. An absent id lets SQLite
// assign one; an id already set is used as it is, so inserting the same record twice breaks the
// primary key and throws.
void insert(Connection& db, ClipRecord& record) {
    auto statement = db.prepare(
        "INSERT INTO clip (id, uuid, kind, sourceBundleID, sourceAppName, pinned, capturedAt, lastUsedAt, "
        "useCount, byteSize, expiresAt, containedSecret, collectionID) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)");
    statement.bindAll(record.id, record.uuid, record.kind, record.sourceBundleID, record.sourceAppName, record.pinned,
                      formatDateText(record.capturedAt), dateOrNull(record.lastUsedAt), record.useCount,
                      record.byteSize, dateOrNull(record.expiresAt), record.containedSecret, record.collectionID);
    statement.execute();
    // The last row id belongs to the connection, so it is read before anything else is inserted
    // through db. If execute() throws, the record keeps the id it had.
    record.id = db.lastInsertRowId();
}

// The clip has to be inserted first, because clipID refers to an id that its record receives only
// then. The default clipID of 0 is not an id that AUTOINCREMENT hands out.
void insert(Connection& db, RepresentationRecord& record) {
    auto statement = db.prepare(
        "INSERT INTO representation (id, clipID, uti, storage, inlineData, fileName, byteSize, isPrimary, itemIndex) "
        "VALUES (?,?,?,?,?,?,?,?,?)");
    statement.bindAll(record.id, record.clipID, record.uti, record.storage, record.inlineData, record.fileName,
                      record.byteSize, record.isPrimary, record.itemIndex);
    statement.execute();
    record.id = db.lastInsertRowId();
}

void insert(Connection& db, CollectionRecord& record) {
    auto statement = db.prepare("INSERT INTO collection (id, name, sortOrder) VALUES (?,?,?)");
    statement.bindAll(record.id, record.name, record.sortOrder);
    statement.execute();
    record.id = db.lastInsertRowId();
}

void insert(Connection& db, SnippetRecord& record) {
    auto statement = db.prepare("INSERT INTO snippet (id, keyword, title, body, createdAt) VALUES (?,?,?,?,?)");
    statement.bindAll(record.id, record.keyword, record.title, record.body, formatDateText(record.createdAt));
    statement.execute();
    record.id = db.lastInsertRowId();
}

// Positions follow the query, not the table: for "SELECT uuid, id, ..." uuid_ is 0 and id_ is 1.
// Extra columns are ignored, while a missing one throws with its name.
ClipRecordDecoder::ClipRecordDecoder(const Statement& s)
    : id_(requireColumn(s, "id")),
      uuid_(requireColumn(s, "uuid")),
      kind_(requireColumn(s, "kind")),
      sourceBundleID_(requireColumn(s, "sourceBundleID")),
      sourceAppName_(requireColumn(s, "sourceAppName")),
      pinned_(requireColumn(s, "pinned")),
      capturedAt_(requireColumn(s, "capturedAt")),
      lastUsedAt_(requireColumn(s, "lastUsedAt")),
      useCount_(requireColumn(s, "useCount")),
      byteSize_(requireColumn(s, "byteSize")),
      expiresAt_(requireColumn(s, "expiresAt")),
      containedSecret_(requireColumn(s, "containedSecret")),
      collectionID_(requireColumn(s, "collectionID")) {}

// The statement must have the same column layout as the one given to the constructor, because
// positions are not looked up again. Nullable columns are read through the optional accessors, NOT
// NULL columns through the plain ones.
ClipRecord ClipRecordDecoder::decode(const Statement& s) const {
    ClipRecord r;
    r.id = s.optionalInt64(id_);
    r.uuid = s.text(uuid_);
    r.kind = s.text(kind_);
    r.sourceBundleID = s.optionalText(sourceBundleID_);
    r.sourceAppName = s.optionalText(sourceAppName_);
    r.pinned = s.boolean(pinned_);
    r.capturedAt = s.date(capturedAt_);
    r.lastUsedAt = s.optionalDate(lastUsedAt_);
    r.useCount = s.int64(useCount_);
    r.byteSize = s.int64(byteSize_);
    r.expiresAt = s.optionalDate(expiresAt_);
    r.containedSecret = s.boolean(containedSecret_);
    r.collectionID = s.optionalInt64(collectionID_);
    return r;
}

RepresentationRecordDecoder::RepresentationRecordDecoder(const Statement& s)
    : id_(requireColumn(s, "id")),
      clipID_(requireColumn(s, "clipID")),
      uti_(requireColumn(s, "uti")),
      storage_(requireColumn(s, "storage")),
      inlineData_(requireColumn(s, "inlineData")),
      fileName_(requireColumn(s, "fileName")),
      byteSize_(requireColumn(s, "byteSize")),
      isPrimary_(requireColumn(s, "isPrimary")),
      itemIndex_(requireColumn(s, "itemIndex")) {}

// storage is handed on as the stored text; decoding does not compare it with which of inlineData
// and fileName is present.
RepresentationRecord RepresentationRecordDecoder::decode(const Statement& s) const {
    RepresentationRecord r;
    r.id = s.optionalInt64(id_);
    r.clipID = s.int64(clipID_);
    r.uti = s.text(uti_);
    r.storage = s.text(storage_);
    r.inlineData = s.optionalBlob(inlineData_);
    r.fileName = s.optionalText(fileName_);
    r.byteSize = s.int64(byteSize_);
    r.isPrimary = s.boolean(isPrimary_);
    r.itemIndex = s.int64(itemIndex_);
    return r;
}

SnippetRecordDecoder::SnippetRecordDecoder(const Statement& s)
    : id_(requireColumn(s, "id")),
      keyword_(requireColumn(s, "keyword")),
      title_(requireColumn(s, "title")),
      body_(requireColumn(s, "body")),
      createdAt_(requireColumn(s, "createdAt")) {}

SnippetRecord SnippetRecordDecoder::decode(const Statement& s) const {
    SnippetRecord r;
    r.id = s.optionalInt64(id_);
    r.keyword = s.text(keyword_);
    r.title = s.text(title_);
    r.body = s.text(body_);
    r.createdAt = s.date(createdAt_);
    return r;
}

std::vector<ClipRecord> fetchClipRecords(Statement& statement) {
    std::vector<ClipRecord> rows;
    // Built before the first step, so a query that lacks a column throws even when it would return
    // no rows. Parameters must already be bound by the caller.
    ClipRecordDecoder decoder(statement);
    while (statement.step()) rows.push_back(decoder.decode(statement));
    return rows;
}

// Rows keep the order the query gives them; nothing here sorts by itemIndex, so a caller that
// needs item order must ask for it in the SQL.
std::vector<RepresentationRecord> fetchRepresentationRecords(Statement& statement) {
    std::vector<RepresentationRecord> rows;
    RepresentationRecordDecoder decoder(statement);
    while (statement.step()) rows.push_back(decoder.decode(statement));
    return rows;
}

std::vector<SnippetRecord> fetchSnippetRecords(Statement& statement) {
    std::vector<SnippetRecord> rows;
    SnippetRecordDecoder decoder(statement);
    while (statement.step()) rows.push_back(decoder.decode(statement));
    return rows;
}

std::optional<std::string> clipUuid(Connection& db, std::int64_t id) {
    auto select = db.prepare("SELECT uuid FROM clip WHERE id = ?");
    select.bindAll(id);
    if (!select.step()) return std::nullopt;
    // The uuid column is NOT NULL, so an empty result comes from the missing row above, not from a
    // stored NULL.
    return select.optionalText(0);
}

bool deleteSnippetRecord(Connection& db, std::int64_t id) {
    db.prepare("DELETE FROM snippet WHERE id = ?").bindAll(id).execute();
    // The count refers to the latest change on this connection, so it is read straight after the
    // delete. As id is the primary key, it is 0 or 1.
    return db.changes() > 0;
}

}  // namespace tovra
