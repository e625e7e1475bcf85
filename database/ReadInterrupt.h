#pragma once
#include <mutex>

struct sqlite3;

namespace tovra {

// Lets one thread stop a read that another runs: a search nobody waits for any more gives
// its reader back at once instead of finishing. interrupt() makes the read's current
// statement fail with SQLITE_INTERRUPT, and every later check of the read (and a read that
// starts after it) throw that error too, as a DatabaseError; the read's transaction rolls
// back as for any failure. An interrupt that comes after the read ended does nothing.
//
// Thread-safety: interrupt() and interrupted() may be called from any thread at any time;
// the pool attaches the reader connection only while the read's body runs, so the
// connection is never touched after it went back to the pool.
class ReadInterrupt {
public:
    ReadInterrupt() = default;
    ReadInterrupt(const ReadInterrupt&) = delete;
    ReadInterrupt& operator=(const ReadInterrupt&) = delete;

    void interrupt();
    bool interrupted() const;
    // Throws SQLITE_INTERRUPT when interrupt() was called: for the points between
    // statements, where SQLite itself would not notice.
    void throwIfInterrupted() const;

    // For the pool: the connection a read runs on, from before its first statement until
    // after its last. attach() throws when the read was interrupted before it began.
    void attach(sqlite3* connection);
    void detach();

private:
    mutable std::mutex mutex_;
    sqlite3* connection_ = nullptr;
    bool interrupted_ = false;
};

}  // namespace tovra
