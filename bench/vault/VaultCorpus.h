#pragma once
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "core/ClipDraft.h"
#include "vault/Vault.h"

namespace tovra::bench {

// Deterministic generator of realistic clips: prose, code, links, rich text with an HTML
// companion, file URLs, small inline images and some large images stored as sealed files.
// A few rare marker words make selective searches possible.
class VaultCorpus {
public:
    explicit VaultCorpus(std::uint32_t seed = 42);

    ClipDraft next(Timestamp capturedAt);
    // Fills the vault with `count` clips one insert at a time, then pins about 1% of them
    // and files about 3% into five collections.
    void fill(Vault& vault, int count);

    // Texts of about `bytes` bytes of the corpus's prose: a plain text that holds an access key
    // near its start and every word of the queries below (so that every search lists it), the
    // same without the key, an HTML page and an RTF document.
    std::string secretText(std::size_t bytes);
    std::string queriedText(std::size_t bytes);
    std::string htmlPage(std::size_t bytes);
    std::string rtfDocument(std::size_t bytes);

    // Words that appear in a small share of clips (selective) and in most (broad).
    static const std::vector<std::string>& selectiveQueries();
    static const std::vector<std::string>& broadQueries();
    // The first source application's bundle id, present in ~1/20 of clips.
    static std::string sampleBundleID() { return "com.example.app0"; }

private:
    std::string textOfQueries(std::string text, std::size_t bytes);
    std::string words(int count);
    std::string codeSnippet();
    std::string link();
    int uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }

    std::mt19937 rng_;
    std::vector<std::string> vocabulary_;
};

}  // namespace tovra::bench
