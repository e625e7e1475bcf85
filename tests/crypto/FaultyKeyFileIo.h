#pragma once
// Real file operations with a switch that makes one chosen step fail, and a record of the
// temporary file's mode at the moment it is renamed into place.
#include <sys/stat.h>

#include <cerrno>
#include <system_error>

#include "crypto/KeyFileIo.h"

namespace tovra::test {

class FaultyKeyFileIo : public PosixKeyFileIo {
public:
    enum class Step { none, createDirectories, writeTemporary, rename, syncDirectory, removeFile };
    Step failAt = Step::none;
    std::optional<mode_t> modeAtRename;
    int renames = 0;

    void createDirectories(const std::filesystem::path& d, mode_t mode) override {
        check(Step::createDirectories, d);
        PosixKeyFileIo::createDirectories(d, mode);
    }
    std::filesystem::path writeTemporary(const std::filesystem::path& d, const std::string& stem, const Bytes& b,
                                         mode_t mode) override {
        check(Step::writeTemporary, d);
        return PosixKeyFileIo::writeTemporary(d, stem, b, mode);
    }
    void rename(const std::filesystem::path& from, const std::filesystem::path& to) override {
        struct stat st {};
        if (::stat(from.c_str(), &st) == 0) modeAtRename = st.st_mode & 07777;
        check(Step::rename, to);
        ++renames;
        PosixKeyFileIo::rename(from, to);
    }
    void syncDirectory(const std::filesystem::path& d) override {
        check(Step::syncDirectory, d);
        PosixKeyFileIo::syncDirectory(d);
    }
    bool removeFile(const std::filesystem::path& f) override {
        // Cleaning up a temporary file is allowed; the switch aims at key files.
        if (f.filename().string().front() != '.') check(Step::removeFile, f);
        return PosixKeyFileIo::removeFile(f);
    }

private:
    void check(Step step, const std::filesystem::path& p) const {
        if (failAt == step) {
            throw std::filesystem::filesystem_error("injected failure", p, std::make_error_code(std::errc::io_error));
        }
    }
};

}  // namespace tovra::test
