#pragma once
#include <filesystem>
#include <string>

#include <sys/types.h>

namespace tovra {

// One running copy per data folder. The copy that runs holds an exclusive lock on
// "tovra.lock" in the folder for its whole life (the kernel releases it however the process
// ends), so every first-run key and every write of the vault happens under it. The runtime
// folder's lock (SingleInstance) only finds the running copy to hand over to: two copies
// whose runtime folders differ (a desktop session's and an ssh session's, su, cron) meet
// here. Plain POSIX; the lock file holds the process id of the copy that runs.
class DataFolderLock final {
public:
    enum class Claim {
        held,           // this process runs on the folder
        heldElsewhere,  // another copy runs on it; holder() tells which
        failed,         // the folder or its lock file could not be used; see errorString()
    };

    explicit DataFolderLock(std::filesystem::path folder);
    ~DataFolderLock();
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;

    // Creates the folder (0700) when it is missing and tries the lock once, without waiting.
    Claim claim();
    // The process id the running copy wrote into the lock file, 0 when it is not known (yet).
    pid_t holder() const;
    const std::string& errorString() const { return error_; }
    std::filesystem::path lockPath() const { return folder_ / "tovra.lock"; }

private:
    std::filesystem::path folder_;
    int fd_ = -1;
    std::string error_;
};

}  // namespace tovra
