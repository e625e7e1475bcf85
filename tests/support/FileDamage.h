#pragma once
// Damage done to a stored file by hand. A byte is inverted rather than overwritten with a fixed
// value: a sealed file's bytes look random, so any fixed value is already there one time in 256,
// and the file would then be left as it was.
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace tovra::test {

inline void flipByte(const std::filesystem::path& file, std::streamoff offset) {
    std::fstream io(file, std::ios::in | std::ios::out | std::ios::binary);
    io.seekg(offset);
    const int original = io.get();
    if (!io) throw std::runtime_error("no byte to flip in " + file.string());
    io.seekp(offset);
    io.put(static_cast<char>(~original));
    if (!io.flush()) throw std::runtime_error("cannot flip a byte of " + file.string());
}

}  // namespace tovra::test
