/*
 * Gives the vault tests a vault in a temporary folder, short builders for the clips they store,
 * and readers that look at its tables with plain SQL. A test builds representations, wraps them in
 * a draft and inserts it through vault(), then checks the rows through the same connection pool.
 * reopen() swaps the vault for a new one on the same folder and key, which is how a test puts in
 * its own blob writer.
 */
#pragma once
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/ClipDraft.h"
#include "crypto/SymmetricKey.h"
#include "tests/support/TempDir.h"
#include "tests/support/VaultTestSupport.h"
#include "vault/Vault.h"

namespace tovra::test {

// Writes through the real writer, but the Nth write (1-based) fails like a full disk.
class FailingBlobWriter final : public BlobFileWriter {
public:
    // Counting starts at 1, so a value of 0 makes no write fail.
    explicit FailingBlobWriter(int failingWrite) : failingWrite_(failingWrite) {}
    void write(const std::filesystem::path& destination, const Bytes& contents) override {
        // Only the Nth write fails, and before it touches the disk. With 2, the first file is
        // written, the second throws and a third would be written again.
        if (++writes_ == failingWrite_) {
            throw std::filesystem::filesystem_error("cannot write blob file", destination,
                                                    std::make_error_code(std::errc::no_space_on_device));
        }
        real_.write(destination, contents);
    }

private:
    int failingWrite_;
    std::atomic<int> writes_{0};
    AtomicBlobFileWriter real_;
};

inline Representation rep(const std::string& uti, const Bytes& data, std::int64_t item = 0) {
    return Representation(uti, Payload::classify(data), item);
}
inline Representation text(const std::string& value, std::int64_t item = 0) {
    return rep("public.utf8-plain-text", bytesOf(value), item);
}

// Whole seconds since the epoch; tests that need finer times add a duration to the result.
inline Timestamp at(std::int64_t secondsSinceEpoch) {
    return Timestamp(std::chrono::seconds(secondsSinceEpoch));
}

// The default time is fixed, so results do not depend on the clock of the machine.
inline ClipDraft draft(std::vector<Representation> reps, ClipKind kind = ClipKind::text, Timestamp when = at(1'700'000'000),
                       std::optional<std::string> bundle = std::nullopt, std::optional<std::string> app = std::nullopt) {
    return ClipDraft(kind, std::move(reps), std::move(bundle), std::move(app), when, false);
}

class VaultTest : public ::testing::Test {
protected:
    // reopen() uses the folder and the key, so it is called in the body, once every member has
    // been built.
    VaultTest() : key_(keyBytes()) { reopen(); }

    void reopen(std::shared_ptr<BlobFileWriter> writer = nullptr, Vault::SecretPreviewMasker masker = nullptr) {
        // The old vault is closed before the new one opens the same files. References taken from
        // vault() earlier are dead after this.
        vault_.reset();
        vault_ = std::make_unique<Vault>(dir_.path(), key_, std::move(writer), std::move(masker));
    }

    // Gives -1 both when there is no row and when the value is NULL; a query that must tell them
    // apart needs coalesce.
    std::int64_t scalar(const std::string& sql) {
        return vault_->dbPool()->read([&](Connection& c) {
            auto s = c.prepare(sql);
            return s.step() ? s.optionalInt64(0).value_or(-1) : -1;
        });
    }

    std::vector<RepresentationRecord> rows(std::int64_t clipID) {
        return vault_->dbPool()->read([&](Connection& c) {
            auto s = c.prepare("SELECT * FROM representation WHERE clipID = ? ORDER BY id");
            s.bindAll(clipID);
            return fetchRepresentationRecords(s);
        });
    }

    // An unknown clip gives an empty string, and a path joined with that is the blobs folder
    // itself, so ask only for clips that still exist.
    std::string uuidOf(std::int64_t clipID) {
        return vault_->dbPool()->read([&](Connection& c) {
            auto s = c.prepare("SELECT uuid FROM clip WHERE id = ?");
            s.bindAll(clipID);
            return s.step() ? s.text(0) : std::string();
        });
    }

    // Empty both when the index has no row for the clip and when the row's text is NULL.
    std::optional<std::string> ftsText(std::int64_t clipID) {
        return vault_->dbPool()->read([&](Connection& c) {
            auto s = c.prepare("SELECT text FROM clip_fts WHERE rowid = ?");
            s.bindAll(clipID);
            return s.step() ? s.optionalText(0) : std::nullopt;
        });
    }

    Vault& vault() { return *vault_; }

    // The order matters: members are destroyed from last to first, so the vault closes its files
    // before the folder is removed.
    TempDir dir_;
    SymmetricKey key_;
    std::unique_ptr<Vault> vault_;
};

}  // namespace tovra::test
