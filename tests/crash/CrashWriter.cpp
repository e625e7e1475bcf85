// Child of the crash-consistency test: opens the vault and inserts clips (most with sealed
// payload files) until it is killed. After each committed insert it writes one byte 'I' to
// standard output, after opening one byte 'R', so the parent knows what was acknowledged.
//
// Usage: tovra_crash_writer <vault folder> <64 hex digits of the key> <seed>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <random>
#include <string>
#include <vector>

#include "core/ClipDraft.h"
#include "crypto/SymmetricKey.h"
#include "vault/Vault.h"

namespace {

using tovra::Bytes;

Bytes fromHex(const std::string& hex) {
    Bytes out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        out.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    }
    return out;
}

void signal(char byte) {
    if (::write(STDOUT_FILENO, &byte, 1) != 1) std::_Exit(3);
}

Bytes noise(std::mt19937_64& rng, std::size_t size) {
    Bytes out(size);
    for (auto& b : out) b = static_cast<std::uint8_t>(rng());
    return out;
}

tovra::Representation rep(const std::string& uti, Bytes data) {
    return tovra::Representation(uti, tovra::Payload::classify(std::move(data)), 0);
}

tovra::ClipDraft makeDraft(std::mt19937_64& rng, const std::string& tag, int index) {
    const std::string words = "crash " + tag + " clip" + std::to_string(index) + " w" + std::to_string(rng() % 1000);
    std::vector<tovra::Representation> reps;
    std::uniform_int_distribution<std::size_t> blobSize(tovra::inlinePayloadThreshold + 1, 3 * tovra::inlinePayloadThreshold);
    switch (rng() % 4) {
    case 0:  // an image with a file name: one sealed file, one inline text
        reps.push_back(rep("public.png", noise(rng, blobSize(rng))));
        reps.push_back(rep("public.utf8-plain-text", Bytes(words.begin(), words.end())));
        break;
    case 1: {  // a long text: its own bytes are sealed, and they feed the full-text row
        std::string longText;
        while (longText.size() <= static_cast<std::size_t>(tovra::inlinePayloadThreshold)) longText += words + ' ';
        reps.push_back(rep("public.utf8-plain-text", Bytes(longText.begin(), longText.end())));
        reps.push_back(rep("public.tiff", noise(rng, blobSize(rng))));
        break;
    }
    case 2:  // no text at all: no full-text row
        reps.push_back(rep("public.png", noise(rng, blobSize(rng))));
        break;
    default:  // small text only
        reps.push_back(rep("public.utf8-plain-text", Bytes(words.begin(), words.end())));
        break;
    }
    return tovra::ClipDraft(tovra::ClipKind::text, std::move(reps), std::string("org.example.crash"),
                            std::string("Crash"), std::chrono::system_clock::now(), false);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <vault folder> <hex key> <seed>\n", argv[0]);
        return 2;
    }
    try {
        tovra::Vault vault(argv[1], tovra::SymmetricKey(fromHex(argv[2])));
        signal('R');
        std::mt19937_64 rng(std::stoull(argv[3]));
        for (int i = 0;; ++i) {
            vault.insert(makeDraft(rng, argv[3], i), false, std::nullopt);
            signal('I');
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "crash writer: %s\n", error.what());
        return 1;
    }
}
