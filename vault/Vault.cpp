#include "vault/Vault.h"

#include <sys/stat.h>

#include <stdexcept>

#include "core/Payload.h"
#include "core/PosixFile.h"
#include "database/EncryptedDatabase.h"
#include "vault/Uuid.h"
#include "vault/VaultSchema.h"
#include "text/TextContent.h"

namespace tovra {

Vault::Vault(const std::filesystem::path& directory, SymmetricKey dek, std::shared_ptr<BlobFileWriter> writer,
             SecretPreviewMasker masker)
    : blobsDirectory_(directory / "blobs"),
      databasePath_(directory / "vault.sqlite"),
      dek_(std::move(dek)),
      writer_(writer ? std::move(writer) : std::make_shared<AtomicBlobFileWriter>()),
      masker_(std::move(masker)) {
    // Private whatever the umask; folders of an earlier version that were not are made so
    // (where that fails, the folder serves as it is).
    for (const auto& folder : {directory, blobsDirectory_}) {
        posix::createDirectories(folder, posix::privateFolderMode);
        try {
            posix::restrictMode(folder, posix::privateFolderMode);
        } catch (const std::filesystem::filesystem_error&) {
        }
    }
    Bytes rawKey = dek_.rawData();
    std::optional<EncryptedDatabase> database;
    try {
        database.emplace(databasePath_, rawKey);
    } catch (...) {
        secureWipe(rawKey);
        throw;
    }
    secureWipe(rawKey);
    database->sanityCheck();
    dbPool_ = database->dbPool();
    struct stat opened {};
    if (::stat(databasePath_.c_str(), &opened) == 0) {
        databaseDevice_ = opened.st_dev;
        databaseInode_ = opened.st_ino;
    }
    makeVaultMigrator().migrate(*dbPool_);
    enableFullTextSecureDelete(*dbPool_);
}

void Vault::makePayloadFilesPrivate() const noexcept {
    auto restrict = [](const std::filesystem::path& path, mode_t mode) {
        try {
            posix::restrictMode(path, mode);
        } catch (const std::exception&) {
        }
    };
    std::error_code error;
    for (const auto& folder : std::filesystem::directory_iterator(blobsDirectory_, error)) {
        std::error_code probe;
        if (folder.is_symlink(probe) || !folder.is_directory(probe)) {
            restrict(folder.path(), posix::privateFileMode);
            continue;
        }
        restrict(folder.path(), posix::privateFolderMode);
        for (const auto& file : std::filesystem::directory_iterator(folder.path(), probe)) {
            std::error_code kind;
            restrict(file.path(), file.is_directory(kind) && !file.is_symlink(kind) ? posix::privateFolderMode
                                                                                   : posix::privateFileMode);
        }
    }
}

std::optional<std::string> Vault::searchableText(std::string_view uti, const Bytes& data) {
    return tovra::searchableText(uti, data);
}

std::int64_t Vault::insert(const ClipDraft& draft, bool containedSecret, std::optional<Timestamp> expiresAt) {
    // The payload folder of a clip whose row never committed is removed again: nothing lists
    // it, and on a full disk it holds the very space the next copy needs. Only once a reader
    // confirms that no row names it (a commit can fail after its record reached the log).
    requireFilesInPlace();
    std::string payloadFolder;
    try {
        return insertRows(draft, containedSecret, expiresAt, payloadFolder);
    } catch (...) {
        if (!payloadFolder.empty()) {
            bool named = true;
            try {
                named = dbPool_->read([&](Connection& db) { return isReferencedClipUuid(db, payloadFolder); });
            } catch (const std::exception&) {
                // Unknown: kept, for the next start's sweep to move aside.
            }
            if (!named) removeClipFolder(payloadFolder);
        }
        throw;
    }
}

void Vault::requireFilesInPlace() const {
    // An open database takes rows still after its file was moved, replaced or deleted, into a
    // file no later start opens, and payload files would go to the folder now at the path: a
    // copy reported stored would be lost.
    struct stat now {};
    if (::stat(databasePath_.c_str(), &now) != 0 || now.st_dev != databaseDevice_ || now.st_ino != databaseInode_) {
        throw std::runtime_error("the vault's files were moved, replaced or deleted while Tovra was running");
    }
}

std::int64_t Vault::insertRows(const ClipDraft& draft, bool containedSecret, std::optional<Timestamp> expiresAt,
                               std::string& payloadFolder) {
    return dbPool_->write([&](Connection& db) {
        ClipRecord clip = ClipRecord::fromDraft(draft);
        clip.containedSecret = containedSecret;
        clip.expiresAt = expiresAt;
        tovra::insert(db, clip);
        const std::int64_t clipID = *clip.id;

        // The full-text row joins the texts with spaces. A plain text is used where it lies
        // and the row is bound without a copy, so a large copy is not duplicated here.
        std::vector<std::string> converted;
        std::vector<std::string_view> texts;
        converted.reserve(draft.representations.size());
        const auto& representations = draft.representations;
        for (std::size_t i = 0; i < representations.size(); ++i) {
            const Representation& representation = representations[i];
            const Bytes& bytes = representation.payload().data();
            RepresentationRecord row;
            row.clipID = clipID;
            row.uti = representation.uti();
            row.byteSize = static_cast<std::int64_t>(bytes.size());
            row.isPrimary = i == 0;
            row.itemIndex = representation.itemIndex();
            if (row.byteSize > inlinePayloadThreshold) {
                std::string fileName = makeUuidString() + ".enc";
                auto folder = blobsDirectory_ / clip.uuid;
                payloadFolder = clip.uuid;
                posix::createDirectories(folder, posix::privateFolderMode);
                writer_->write(folder / fileName, blobCipher_.seal(bytes, dek_));
                row.storage = "file";
                row.fileName = std::move(fileName);
            } else {
                row.storage = "inline";
                row.inlineData = bytes;
            }
            tovra::insert(db, row);
            const std::string_view raw(reinterpret_cast<const char*>(bytes.data()), bytes.size());
            if (isPlainTextType(row.uti)) {
                if (isValidUtf8(raw)) texts.push_back(raw);  // its searchable text is its bytes
            } else if (auto text = tovra::searchableText(row.uti, bytes)) {
                converted.push_back(std::move(*text));
                texts.push_back(converted.back());
            }
        }
        std::string joined;
        std::string_view fullText;
        if (texts.size() == 1) {
            fullText = texts.front();
        } else if (texts.size() > 1) {
            std::size_t size = texts.size() - 1;
            for (std::string_view text : texts) size += text.size();
            joined.reserve(size);
            for (std::size_t i = 0; i < texts.size(); ++i) {
                if (i > 0) joined.push_back(' ');
                joined += texts[i];
            }
            fullText = joined;
        }
        // Indexing is bounded like the preview: a huge copy of unique tokens (Base64, say)
        // would otherwise cost seconds per megabyte and hundreds of megabytes of index in
        // memory. Search finds what lies in the first fullTextLimit bytes.
        if (fullText.size() > fullTextLimit) {
            std::size_t cut = fullTextLimit;
            while (cut > 0 && (static_cast<unsigned char>(fullText[cut]) & 0xC0) == 0x80) --cut;
            fullText = fullText.substr(0, cut);
        }
        if (!fullText.empty()) {
            auto statement = db.prepare("INSERT INTO clip_fts (rowid, text) VALUES (?, ?)");
            statement.bind(1, clipID);
            statement.bindUnowned(2, fullText);
            statement.execute();
        }
        return clipID;
    });
}

}  // namespace tovra
