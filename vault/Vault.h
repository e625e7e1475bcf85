#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/Clip.h"
#include "core/ClipDraft.h"
#include "core/ClipFilters.h"
#include "core/Types.h"
#include "crypto/BlobCipher.h"
#include "crypto/SymmetricKey.h"
#include "vault/BlobFileWriter.h"
#include "database/DatabasePool.h"
#include "vault/PreviewCache.h"
#include "vault/VaultRecords.h"

namespace tovra {

// One pasteboard type's bytes as read back from the vault.
struct TypedBytes {
    std::string uti;
    Bytes data;
    friend bool operator==(const TypedBytes&, const TypedBytes&) = default;
};

// The first bytes of a text, and whether they are all of it.
struct TextPrefix {
    std::string text;
    bool complete = true;
    friend bool operator==(const TextPrefix&, const TextPrefix&) = default;
};

struct ClipCounts {
    std::int64_t total = 0;
    std::int64_t secrets = 0;
    friend bool operator==(const ClipCounts&, const ClipCounts&) = default;
};

// The open clip store: the SQLCipher database under <dir>/vault.sqlite and the sealed
// payload files under <dir>/blobs/<clip uuid>/<uuid>.enc, both under the one data key.
//
// Thread-safety: keeps no mutable state of its own; every operation may be called from any
// thread and blocks until done. Each change is one write transaction (writes are serialised
// by the pool), each query one read (a snapshot). Errors pass through unchanged:
// DatabaseError / RowDecodingError from the database, std::filesystem::filesystem_error from
// files, CryptoAuthenticationError / CryptoPlatformError from the blob cipher. The vault never
// deletes, recreates or rekeys a database it cannot open. No close operation: destroying
// the object closes the connections and wipes its copy of the key.
class Vault final {
public:
    class ReadScope;
    // What a list shows of a clip that held a secret in place of its preview, worked out inside
    // the list's read (reading through `read` only) from the clip with its own preview.
    // `lasting` is false for a stand-in made because the clip's text could not be read then: it
    // is not kept, and the next list tries again.
    struct MaskedPreview {
        std::string text;
        bool lasting = true;
        std::optional<std::string> linkHost;  // the host a masked link's card names
    };
    using SecretPreviewMasker = std::function<MaskedPreview(const Clip& clip, const ReadScope& read)>;

    // Opens (creating folders and database when missing), checks the key and migrates.
    // `writer` writes blob files; the default is AtomicBlobFileWriter. With a `masker`, every
    // list gives the clips that held a secret its masked preview; without one, their own.
    Vault(const std::filesystem::path& directory, SymmetricKey dek,
          std::shared_ptr<BlobFileWriter> writer = nullptr, SecretPreviewMasker masker = nullptr);
    Vault(const Vault&) = delete;
    Vault& operator=(const Vault&) = delete;

    const std::filesystem::path& blobsDirectory() const { return blobsDirectory_; }
    const std::shared_ptr<DatabasePool>& dbPool() const { return dbPool_; }

    // ---- insertion
    // The full-text row of a clip holds at most this many bytes of its text (cut at a
    // character boundary).
    static constexpr std::size_t fullTextLimit = std::size_t{4} << 20;

    // Stores the draft as one clip (row, representation rows inline or as files over 65,536
    // bytes, full-text row) in one transaction; returns the new row id. On failure nothing of
    // the draft stays, in the database or in the blobs folder. Refused (std::runtime_error)
    // once the vault's files were moved, replaced or deleted while it is open.
    std::int64_t insert(const ClipDraft& draft, bool containedSecret, std::optional<Timestamp> expiresAt);
    // The text of one representation for the full-text index and previews, or nothing.
    static std::optional<std::string> searchableText(std::string_view uti, const Bytes& data);

    // ---- queries (each one read)
    // The payload reads open to a callback that runs inside a read (a list's head): they go
    // through that read's own connection and snapshot. The read holds its reader meanwhile,
    // and asking the pool for a second one could wait for ever once every reader is held so.
    // Valid only during the callback.
    class ReadScope {
    public:
        // As Vault::primaryTextPrefix.
        std::optional<TextPrefix> primaryTextPrefix(std::int64_t clipID, std::size_t maxBytes) const;

    private:
        friend class Vault;
        ReadScope(const Vault& vault, Connection& db) : vault_(vault), db_(db) {}
        const Vault& vault_;
        Connection& db_;
    };

    // The head of a list, handed over before the rest is made, so that a surface can paint
    // its first screen meanwhile: `deliver` gets the first `count` clips of the list, on the
    // reading thread and inside the read, once it is known that more follow (a list of at
    // most `count` clips is only returned). The list returned is the whole list all the same.
    // What `deliver` reads of the vault it reads through the ReadScope it is given.
    struct ListHead {
        std::size_t count = 0;
        std::function<void(const std::vector<Clip>&, const ReadScope&)> deliver;
    };

    // `interrupt` (may be null) stops a list nobody waits for any more: the call then throws
    // a DatabaseError with SQLITE_INTERRUPT. `head` (may be null): see ListHead.
    std::vector<Clip> recent(const ClipFilters& filters, std::int64_t limit, ReadInterrupt* interrupt = nullptr,
                             const ListHead* head = nullptr) const;
    // recent() with no filter, read without keeping its pages (DatabasePool::readPassing): for
    // the first list after opening, when no page is cached yet and every page read is
    // decrypted. A large clip table is walked as `ranges` ranges of ids at once, each on a
    // reader of its own (0: one per core up to four, one for a small table).
    // Each range is a snapshot of its own: a change made meanwhile may be missed, and shows
    // with the next list.
    std::vector<Clip> recentPassing(std::int64_t limit, int ranges = 0) const;
    // Prefix search over the full text, or a match of the source application's name. Any
    // query text is safe: it never reaches FTS5 as syntax.
    std::vector<Clip> search(std::string_view query, const ClipFilters& filters, std::int64_t limit,
                             ReadInterrupt* interrupt = nullptr, const ListHead* head = nullptr) const;
    // The clips among `ids` that search(query, ClipFilters::none, …) lists, in the list's
    // order (for a blank query every one the vault holds): whether clips just stored belong to
    // a list on screen, read by id instead of walking the table.
    std::vector<Clip> clipsAmong(const std::vector<std::int64_t>& ids, std::string_view query = {}) const;
    std::int64_t count() const;
    ClipCounts counts() const;
    std::vector<SourceSummary> sources() const;
    // A list works out each clip's preview on the first read and keeps those that cost more
    // than reading a small row (see PreviewCache); a clip's later lists take the kept one.
    // Deletions forget theirs. Forgets them all (the vault is being locked); lists under way
    // keep nothing they worked out.
    void dropPreviews() const { previews_.clear(); }
    // How many previews are kept.
    std::size_t keptPreviews() const { return previews_.size(); }
    // The preview text of a clip: 280 grapheme clusters of its best inline text, else its
    // file names, else a label for its kind.
    static std::string preview(const ClipRecord& record, const std::vector<RepresentationRecord>& reps);
    // The FTS5 prefix pattern of a query (tokens split like FTS5's "ascii" tokenizer, each
    // followed by "*"); nothing when the query has no token.
    static std::optional<std::string> prefixPattern(std::string_view query);

    // ---- pins, deletion, collections, retention, wipe
    void setPinned(std::int64_t id, bool pinned);
    void setPinnedMany(const std::vector<std::int64_t>& ids, bool pinned);
    // The deletes (deleteClip, deleteMany, sweepExpired, clearHistory, panicWipe) work on a
    // full disk too: one that finds it full removes the payload files of what it deletes
    // first, checkpoints and cuts the write-ahead log, and tries once more (clearHistory and
    // panicWipe then a few clips per write, so they need little room at a time).
    void deleteClip(std::int64_t id);
    // `stop`, asked before each clip, ends the loop early (the program ends): the clips deleted
    // so far stay deleted, the rest are untouched.
    void deleteMany(const std::vector<std::int64_t>& ids, const std::function<bool()>& stop = {});
    std::int64_t createCollection(const std::string& name);
    void renameCollection(std::int64_t id, const std::string& name);
    void deleteCollection(std::int64_t id);
    std::vector<Collection> collections() const;
    void assign(std::int64_t clipID, std::optional<std::int64_t> toCollection);
    // assign() for several clips in one write, all or none: a collection that no longer exists
    // throws and files nothing.
    void assignMany(const std::vector<std::int64_t>& clipIDs, std::optional<std::int64_t> toCollection);
    // Deletes unpinned clips whose expiry is strictly before `now`, one write each; returns
    // their ids. `stop`, asked before each clip, ends it early (the program ends): the clips
    // deleted so far stay deleted.
    std::vector<std::int64_t> sweepExpired(Timestamp now, const std::function<bool()>& stop = {});
    // Deletes every clip (pinned too) and empties the blobs folder; keeps collections and
    // snippets. Throws the folder's error after the database was cleared.
    void clearHistory();
    // Deletes every clip row, compacts the file and recreates an empty blobs folder.
    void panicWipe();
    // Moves the payload folders (named like a clip's uuid) that no clip row names into
    // `<aside()>/blobs/`, `aside` asked once, for the first of them: what an insert that failed
    // or was cut off left behind, and also the payloads of clips whose rows a lost log or an
    // older copy of the database no longer holds, which the key still opens; so none is
    // deleted. Runs inside a write transaction, which holds the database file's write lock
    // against every connection to it: an insert in progress, through this vault or through
    // another one open on the same folder (the vault of before a lock, whose stores go on),
    // makes its folder and files inside its own transaction, so the sweep either waits for it
    // or runs before it began; its folder is never taken. Anything else in the blobs folder
    // stays. Returns how many were moved; a folder that cannot be moved stays where it is, a
    // listing error, a folder `aside` cannot make or a write lock not had throws.
    std::int64_t setAsideUnreferencedBlobFolders(const std::function<std::filesystem::path()>& aside);
    // Gives the payload folders (0700) and files (0600) an earlier version made under the
    // umask their private modes. Opening fixes the vault folder, the blobs folder and the
    // database files; this walk is kept apart so that opening does not wait for it. Errors
    // are ignored.
    void makePayloadFilesPrivate() const noexcept;
    // Reads every page once when the pool found a write-ahead log beside the file, and lets
    // the log be copied into the file only when all of them read (a log that is another
    // file's fails); nothing otherwise. Errors are ignored: the log then stays a log.
    void checkLeftLog() const noexcept;

    // Gives back the memory of the page caches of connections not in use (see
    // DatabasePool::releaseIdleMemory).
    void releaseIdleMemory() const { dbPool_->releaseIdleMemory(); }

    // ---- payload reads (each one read)
    std::optional<TypedBytes> primaryRepresentation(std::int64_t clipID) const;
    // The searchable text of the primary representation (as searchableText), at most its
    // first maxBytes bytes cut at a character boundary; absent when it has none. A large plain
    // text is read from the start of its full-text row, so the cost follows maxBytes, not the
    // clip's size.
    std::optional<TextPrefix> primaryTextPrefix(std::int64_t clipID, std::size_t maxBytes) const;
    std::vector<TypedBytes> allRepresentations(std::int64_t clipID) const;
    std::vector<std::vector<TypedBytes>> pasteboardItems(std::int64_t clipID) const;

    // ---- snippets
    std::vector<Snippet> snippets() const;
    std::int64_t createSnippet(const std::string& keyword, const std::string& title, const std::string& body);
    void updateSnippet(std::int64_t id, const std::string& keyword, const std::string& title, const std::string& body);
    void deleteSnippet(std::int64_t id);

private:
    // The Clip values of a list's rows, in order, each with its preview; the representation
    // rows of all of them are read with one statement inside the same read. Takes the
    // records' strings.
    // `epoch`: the preview cache's, taken before the read began.
    std::vector<Clip> makeClips(std::vector<ClipRecord>& records, Connection& db, const ReadInterrupt* interrupt,
                                std::uint64_t epoch) const;
    std::vector<Clip> fetchClips(Statement& statement, Connection& db, const ReadInterrupt* interrupt,
                                 const ListHead* head, std::uint64_t epoch) const;
    std::optional<TextPrefix> primaryTextPrefix(Connection& db, std::int64_t clipID, std::size_t maxBytes) const;
    // Inside a write transaction: removes the entries of the blobs folder that no clip row
    // names; a removal error reaches the caller.
    void removeUnreferencedEntries(Connection& db) const;
    // Inside a write transaction: the entries of the blobs folder that no clip row names, only
    // folders named like a clip's uuid when `onlyClipFolders`.
    std::vector<std::filesystem::path> unreferencedEntries(Connection& db, bool onlyClipFolders) const;
    Bytes readBlob(const std::string& clipUuid, const RepresentationRecord& row) const;
    void removeClipFolder(const std::string& uuid) const noexcept;
    // insert()'s transaction; `payloadFolder` names the clip's folder once it may exist.
    std::int64_t insertRows(const ClipDraft& draft, bool containedSecret, std::optional<Timestamp> expiresAt,
                            std::string& payloadFolder);
    // Empties the blobs folder; errors are ignored.
    void removeAllPayloads() const noexcept;
    // Deletes every clip a few at a time, checkpointing the log after each step: on a disk
    // with little room, each step uses again the room the one before took, where one write
    // deleting them all would need a log as large as their pages.
    void deleteEveryClipInSteps();
    std::optional<std::string> deleteInTransaction(Connection& db, std::int64_t id);
    // The uuid of a clip that may go, asked inside the write that deletes it; nothing leaves it.
    using ClipGoing = std::function<std::optional<std::string>(Connection&)>;
    // Deletes clip `id` when `going` names it (making room on a full disk first), then its
    // payload folder; returns the uuid of what was deleted.
    std::optional<std::string> deleteOne(std::int64_t id, const ClipGoing& going);
    // Whether a clip row has this uuid (a blob folder's name).
    static bool isReferencedClipUuid(Connection& db, const std::string& name);

    // Throws unless the database file at the vault's path is still the one open.
    void requireFilesInPlace() const;

    std::shared_ptr<DatabasePool> dbPool_;
    std::filesystem::path blobsDirectory_;
    std::filesystem::path databasePath_;
    // The open database file's device and inode, as found when it was opened.
    std::uint64_t databaseDevice_ = 0;
    std::uint64_t databaseInode_ = 0;
    SymmetricKey dek_;
    BlobCipher blobCipher_;
    std::shared_ptr<BlobFileWriter> writer_;
    SecretPreviewMasker masker_;
    // Lists are const reads, yet keep what they worked out.
    mutable PreviewCache previews_;
};

}  // namespace tovra
