/*
 * Compares everything a vault stores about its clips and collects each mismatch as text instead of
 * stopping at the first. The database's own integrity checks run first, then the rows are read
 * into memory, each payload is loaded and measured, and the full-text rows and blob folders are
 * compared with what those payloads call for. Leftover folders and files are only counted, so the
 * caller decides how many are acceptable. A row that fails a step is skipped for the later ones,
 * which can lead to a second report about the same clip's text.
 */
#include "tests/crash/VaultConsistency.h"

#include <exception>
#include <filesystem>
#include <map>
#include <optional>
#include <set>

#include "crypto/BlobCipher.h"
#include "vault/BlobFileWriter.h"
#include "database/Connection.h"
#include "database/Statement.h"

namespace tovra::test {
namespace fs = std::filesystem;

namespace {

struct RepRow {
    std::int64_t clipID;
    std::string uti;
    std::string storage;
    // Which of the two optional fields is needed depends on storage: the data for "inline", the
    // file name for "file".
    std::optional<Bytes> inlineData;
    std::optional<std::string> fileName;
    std::int64_t byteSize;
};

void databaseChecks(const Vault& vault, ConsistencyReport& report) {
    vault.dbPool()->read([&](Connection& db) {
        // A sound database answers with the single row "ok"; other rows each describe a fault.
        auto integrity = db.prepare("PRAGMA integrity_check");
        while (integrity.step()) {
            const std::string line = integrity.text(0);
            if (line != "ok") report.problems.push_back("integrity_check: " + line);
        }
        auto pages = db.prepare("PRAGMA cipher_integrity_check");
        while (pages.step()) report.problems.push_back("cipher_integrity_check: " + pages.text(0));
    });
    try {
        // FTS5's own check compares its index with its stored rows; it runs as a write.
        vault.dbPool()->write([](Connection& db) {
            db.execute("INSERT INTO clip_fts (clip_fts) VALUES ('integrity-check')");
        });
    } catch (const std::exception& error) {
        report.problems.push_back(std::string("fts integrity-check: ") + error.what());
    }
}

}  // namespace

ConsistencyReport checkVault(const Vault& vault, const SymmetricKey& key) {
    ConsistencyReport report;
    databaseChecks(vault, report);

    std::map<std::int64_t, std::string> uuids;
    std::vector<RepRow> reps;
    std::map<std::int64_t, std::string> ftsRows;
    vault.dbPool()->read([&](Connection& db) {
        auto clips = db.prepare("SELECT id, uuid FROM clip");
        while (clips.step()) uuids[clips.int64(0)] = clips.text(1);
        // The order by id within a clip matters, because the texts are joined in this order and
        // compared with the stored row exactly.
        auto rows = db.prepare(
            "SELECT clipID, uti, storage, inlineData, fileName, byteSize FROM representation ORDER BY clipID, id");
        while (rows.step()) {
            reps.push_back(RepRow{rows.int64(0), rows.text(1), rows.text(2), rows.optionalBlob(3),
                                  rows.optionalText(4), rows.int64(5)});
        }
        auto fts = db.prepare("SELECT rowid, text FROM clip_fts");
        while (fts.step()) ftsRows[fts.int64(0)] = fts.text(1);
    });
    report.clips = static_cast<std::int64_t>(uuids.size());

    const BlobCipher cipher;
    std::map<std::int64_t, std::string> expectedText;  // built the way insertion joins texts
    std::map<std::string, std::set<std::string>> namedFiles;
    for (const RepRow& row : reps) {
        const auto owner = uuids.find(row.clipID);
        if (owner == uuids.end()) {
            report.problems.push_back("representation of missing clip " + std::to_string(row.clipID));
            continue;
        }
        std::optional<Bytes> bytes;
        if (row.storage == "inline") {
            // A missing value counts as empty and still has to match the recorded size below.
            bytes = row.inlineData.value_or(Bytes{});
        } else if (row.storage == "file") {
            ++report.sealedFiles;
            if (!row.fileName) {
                report.problems.push_back("file row without a name in clip " + owner->second);
                continue;
            }
            // Noted before the file is opened, so that one that cannot be decrypted is reported
            // once and not also counted as an orphan.
            namedFiles[owner->second].insert(*row.fileName);
            const fs::path path = vault.blobsDirectory() / owner->second / *row.fileName;
            try {
                // A missing, cut or altered file ends in an exception here, which becomes a
                // problem and lets the check go on.
                bytes = cipher.open(readWholeFile(path), key);
            } catch (const std::exception& error) {
                report.problems.push_back(path.string() + ": " + error.what());
                continue;
            }
        } else {
            report.problems.push_back("unknown storage '" + row.storage + "' in clip " + owner->second);
            continue;
        }
        if (static_cast<std::int64_t>(bytes->size()) != row.byteSize) {
            report.problems.push_back("size mismatch in clip " + owner->second);
        }
        if (auto text = Vault::searchableText(row.uti, *bytes)) {
            auto& joined = expectedText[row.clipID];
            // The space goes only between texts: "alpha" and "beta" give "alpha beta", with none
            // at either end.
            if (!joined.empty()) joined.push_back(' ');
            joined += *text;
        }
    }

    for (const auto& [id, uuid] : uuids) {
        const auto expected = expectedText.find(id);
        const auto actual = ftsRows.find(id);
        // Text that is present but empty counts as no text, so such a clip must have no full-text
        // row.
        const bool wantsRow = expected != expectedText.end() && !expected->second.empty();
        if (wantsRow && actual == ftsRows.end()) {
            report.problems.push_back("no full-text row for clip " + uuid);
        } else if (!wantsRow && actual != ftsRows.end()) {
            report.problems.push_back("full-text row for clip without text " + uuid);
        } else if (wantsRow && actual->second != expected->second) {
            // The first branch has ruled out a missing row, so actual can be read here.
            report.problems.push_back("full-text row differs from clip " + uuid);
        }
    }
    for (const auto& entry : ftsRows) {
        // The loop above starts from clips and cannot see a row whose clip is gone, so this one
        // goes the other way.
        if (!uuids.count(entry.first)) report.problems.push_back("full-text row " + std::to_string(entry.first) + " has no clip");
    }

    std::set<std::string> liveFolders;
    for (const auto& entry : uuids) liveFolders.insert(entry.second);
    std::error_code ec;
    // If the folder cannot be opened, ec is set and the loop body does not run; the error is
    // reported after it.
    for (const auto& folder : fs::directory_iterator(vault.blobsDirectory(), ec)) {
        const std::string name = folder.path().filename().string();
        // A stray plain file at this level is counted with the orphan folders.
        if (!folder.is_directory() || !liveFolders.count(name)) {
            ++report.orphanFolders;
            continue;
        }
        // A clip without sealed files gets an empty set here, so any file in its folder counts as
        // an orphan.
        const auto& named = namedFiles[name];
        for (const auto& file : fs::directory_iterator(folder.path())) {
            if (!named.count(file.path().filename().string())) ++report.orphanFiles;
        }
    }
    if (ec) report.problems.push_back("cannot list " + vault.blobsDirectory().string() + ": " + ec.message());
    return report;
}

}  // namespace tovra::test
