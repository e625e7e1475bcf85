#include "database/Migrator.h"

#include <algorithm>
#include <set>

namespace tovra {
namespace {

constexpr const char* createBookkeeping =
    "CREATE TABLE IF NOT EXISTS tovra_migrations (identifier TEXT NOT NULL PRIMARY KEY)";

std::vector<std::string> recorded(Connection& db) {
    std::vector<std::string> names;
    auto statement = db.prepare("SELECT identifier FROM tovra_migrations ORDER BY rowid");
    while (statement.step()) names.push_back(statement.text(0));
    return names;
}

// The names recorded, read on a reader: nothing when the bookkeeping table is not there yet.
std::vector<std::string> recordedOnReader(DatabasePool& pool) {
    return pool.read([](Connection& db) {
        auto table = db.prepare("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'tovra_migrations'");
        if (!table.step()) return std::vector<std::string>{};
        return recorded(db);
    });
}

}  // namespace

void Migrator::registerMigration(std::string identifier, Migration migration) {
    migrations_.emplace_back(std::move(identifier), std::move(migration));
}

void Migrator::migrate(DatabasePool& pool) const {
    // Read first: a vault that needs nothing is opened without the write lock, which a write
    // still running on another connection to the file (a store of the vault before a lock)
    // may hold for as long as it takes.
    const auto known = recordedOnReader(pool);
    const std::set<std::string> recordedNames(known.begin(), known.end());
    if (std::all_of(migrations_.begin(), migrations_.end(),
                    [&](const auto& entry) { return recordedNames.count(entry.first) > 0; })) {
        return;
    }
    auto applied = pool.write([](Connection& db) {
        db.execute(createBookkeeping);
        auto names = recorded(db);
        return std::set<std::string>(names.begin(), names.end());
    });
    for (const auto& entry : migrations_) {
        // Named references, not a structured binding: clang 14 cannot capture bindings.
        const auto& identifier = entry.first;
        const auto& migration = entry.second;
        if (applied.count(identifier)) continue;
        pool.write([&](Connection& db) {
            migration(db);
            db.prepare("INSERT INTO tovra_migrations (identifier) VALUES (?)").bindAll(identifier).execute();
        });
    }
}

std::vector<std::string> Migrator::appliedIdentifiers(DatabasePool& pool) {
    return pool.write([](Connection& db) {
        db.execute(createBookkeeping);
        return recorded(db);
    });
}

}  // namespace tovra
