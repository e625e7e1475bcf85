/*
 * Carries a stop request from one thread to a read on another through a flag and a connection
 * pointer, both guarded by one mutex. Nothing clears the flag, so an interrupted object refuses
 * every later attach.
 */
#include "database/ReadInterrupt.h"

#include <sqlite3.h>

#include "database/DatabaseError.h"

namespace tovra {

void ReadInterrupt::interrupt() {
    std::lock_guard lock(mutex_);
    interrupted_ = true;
    // Under the lock: the pool detaches before the connection serves anyone else.
    if (connection_) sqlite3_interrupt(connection_);
}

bool ReadInterrupt::interrupted() const {
    std::lock_guard lock(mutex_);
    return interrupted_;
}

void ReadInterrupt::throwIfInterrupted() const {
    if (interrupted()) throw DatabaseError(SQLITE_INTERRUPT, sqlite3_errstr(SQLITE_INTERRUPT));
}

void ReadInterrupt::attach(sqlite3* connection) {
    std::lock_guard lock(mutex_);
    // Tested under the lock that guards the pointer, so no interrupt slips between check and
    // attachment.
    if (interrupted_) throw DatabaseError(SQLITE_INTERRUPT, sqlite3_errstr(SQLITE_INTERRUPT));
    connection_ = connection;
}

void ReadInterrupt::detach() {
    std::lock_guard lock(mutex_);
    connection_ = nullptr;
}

}  // namespace tovra
