#pragma once
#include <functional>
#include <string>
#include <vector>

#include "database/Connection.h"
#include "database/DatabasePool.h"

namespace tovra {

// Runs named migrations once each, in registration order, recording each applied name in
// its own table ("tovra_migrations") inside the same database. Each migration commits
// together with its record; a failing one rolls back alone and its error is thrown, leaving
// earlier ones applied. Not thread-safe while registering; migrate() runs on the pool's
// writer.
class Migrator {
public:
    using Migration = std::function<void(Connection&)>;

    void registerMigration(std::string identifier, Migration migration);
    // Applies every registered migration not yet recorded. Takes the writer only when one is
    // due: the records are read on a reader first.
    void migrate(DatabasePool& pool) const;
    // The identifiers recorded as applied, in the order they were applied.
    static std::vector<std::string> appliedIdentifiers(DatabasePool& pool);

private:
    std::vector<std::pair<std::string, Migration>> migrations_;
};

}  // namespace tovra
