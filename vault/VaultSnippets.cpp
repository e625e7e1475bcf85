/*
 * Lists, creates, edits and deletes the vault's snippets, each call going through the pool as a
 * single read or write and the listing handing back plain copies of the rows.
 */
#include <chrono>

#include "vault/Vault.h"

namespace tovra {

std::vector<Snippet> Vault::snippets() const {
    auto records = dbPool_->read([](Connection& db) {
        // NOCASE folds ASCII letters only, so "Sig" and "sig" compare equal and their relative
        // order is unspecified.
        auto statement = db.prepare("SELECT * FROM snippet ORDER BY keyword COLLATE NOCASE ASC");
        return fetchSnippetRecords(statement);
    });
    std::vector<Snippet> result;
    result.reserve(records.size());
    // Runs after the read has returned, so the connection is not held while the strings are moved
    // out.
    for (auto& r : records) {
        result.push_back(Snippet{*r.id, std::move(r.keyword), std::move(r.title), std::move(r.body), r.createdAt});
    }
    return result;
}

std::int64_t Vault::createSnippet(const std::string& keyword, const std::string& title, const std::string& body) {
    return dbPool_->write([&](Connection& db) {
        SnippetRecord record;
        record.keyword = keyword;
        record.title = title;
        record.body = body;
        record.createdAt = std::chrono::system_clock::now();
        // Must come before the return, which dereferences the id that the insert fills in.
        tovra::insert(db, record);
        return *record.id;
    });
}

void Vault::updateSnippet(std::int64_t id, const std::string& keyword, const std::string& title,
                          const std::string& body) {
    dbPool_->write([&](Connection& db) {
        // Leaves the creation time as it was; an id with no row matches nothing.
        db.prepare("UPDATE snippet SET keyword = ?, title = ?, body = ? WHERE id = ?")
            .bindAll(keyword, title, body, id)
            .execute();
    });
}

void Vault::deleteSnippet(std::int64_t id) {
    dbPool_->write([&](Connection& db) { deleteSnippetRecord(db, id); });
}

}  // namespace tovra
