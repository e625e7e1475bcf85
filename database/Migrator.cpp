#include "database/Migrator.h"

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

}  // namespace

void Migrator::registerMigration(std::string identifier, Migration migration) {
    migrations_.emplace_back(std::move(identifier), std::move(migration));
}

void Migrator::migrate(DatabasePool& pool) const {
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
