/*
 * Generates clips from a seed and loads them into a vault. The constructor builds a vocabulary,
 * from which the text, code and link builders draw; next picks a kind and wraps their output in a
 * draft, and fill inserts such drafts, then pins some and files others in collections. The
 * builders of large bodies use the same prose but return plain strings for the caller to wrap.
 * Apart from the vocabulary, random choices come from the one generator rng_, so what a call
 * returns depends on the calls before it, and one extra draw changes whatever follows.
 */
#include "bench/vault/VaultCorpus.h"

#include <chrono>

namespace tovra::bench {
namespace {

// Must keep the words of broadQueries (the, an, to), or those searches lose their many matches.
const char* commonWords[] = {"the", "and", "of", "to", "in", "is", "that", "for", "it", "with", "as", "was", "on",
                             "be", "at", "by", "this", "have", "from", "or", "one", "had", "not", "but", "what",
                             "all", "were", "when", "we", "there", "can", "an", "your", "which", "their", "said",
                             "data", "meeting", "project", "report", "update", "please", "thanks", "today",
                             "tomorrow", "review", "budget", "release", "customer", "design", "server", "team"};

// No joining of these syllables can spell or begin with zephyrine, quartzel or obelon, so the
// pseudo-words never add matches to the selective searches.
const char* syllables[] = {"ka", "lo", "mi", "ren", "dor", "vel", "si", "tra", "qu", "ne", "bo", "lin", "fa",
                           "gor", "pe", "ul", "zan", "cri", "mo", "th", "est", "ar", "ion", "ple"};

Bytes bytesOf(const std::string& s) { return Bytes(s.begin(), s.end()); }

}  // namespace

// The 52 common words take indices 0 to 51 and the 4,000 pseudo-words follow. Other methods use
// fixed index ranges up to 3000, so the vocabulary must not shrink below that.
VaultCorpus::VaultCorpus(std::uint32_t seed) : rng_(seed) {
    for (const char* w : commonWords) vocabulary_.emplace_back(w);
    // Pseudo-words make a long-tailed vocabulary of a few thousand terms.
    std::mt19937 words(seed + 1);
    // Draws come from a generator of its own, so changing the number of pseudo-words does not use
    // up values of rng_.
    for (int i = 0; i < 4000; ++i) {
        std::string w;
        int parts = 2 + static_cast<int>(words() % 3);
        for (int p = 0; p < parts; ++p) w += syllables[words() % std::size(syllables)];
        vocabulary_.push_back(w);
    }
}

const std::vector<std::string>& VaultCorpus::selectiveQueries() {
    static const std::vector<std::string> queries = {"zephyrine", "zephyrine quartzel", "zephyrine quartzel obelon"};
    return queries;
}

const std::vector<std::string>& VaultCorpus::broadQueries() {
    static const std::vector<std::string> queries = {"the", "the an", "the an to"};
    return queries;
}

// Returns count words, plus up to three markers at the end. About one separator in 13 is a full
// stop with a line break.
std::string VaultCorpus::words(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        if (i) text += (uniform(0, 12) == 0) ? ".\n" : " ";
        // Common words carry half of the running text, as in real prose.
        if (uniform(0, 1) == 0) text += commonWords[uniform(0, static_cast<int>(std::size(commonWords)) - 1)];
        else text += vocabulary_[static_cast<size_t>(uniform(0, static_cast<int>(vocabulary_.size()) - 1))];
    }
    // Rare markers for selective searches: ~0.2%, ~0.1% and ~0.05% of clips.
    int marker = uniform(0, 1999);
    // One draw decides all three, so they nest: 0 adds all of them, 1 the first two, 2 and 3 only
    // the first. A text with obelon thus also matches the shorter queries. The draw is made per
    // call, so a body built from many calls has more chances.
    if (marker < 4) text += " zephyrine";
    if (marker < 2) text += " quartzel";
    if (marker < 1) text += " obelon";
    return text;
}

std::string VaultCorpus::secretText(std::size_t bytes) {
    return textOfQueries("Deploy notes: aws_access_key_id AKIAQW3RTZ8UV5XY2BND for the release. ", bytes);
}

std::string VaultCorpus::queriedText(std::size_t bytes) { return textOfQueries("Deploy notes for the release. ", bytes); }

// Puts the query words right after the opening text, before any filler, so they survive the final
// cut as long as bytes leaves room for both. The cut makes the length exact and may split a word.
std::string VaultCorpus::textOfQueries(std::string text, std::size_t bytes) {
    for (const auto& query : selectiveQueries()) text += query + " ";
    for (const auto& query : broadQueries()) text += query + " ";
    while (text.size() < bytes) text += words(40) + "\n";
    text.resize(bytes);
    return text;
}

std::string VaultCorpus::htmlPage(std::size_t bytes) {
    std::string page = "<html><head><style>body{font-family:sans-serif} p{margin:0}</style>"
                       "<script>var seen = 0;</script></head><body><h1>Meeting &amp; notes</h1>";
    // The size is tested before a paragraph is added, so the page ends up longer than bytes by up
    // to one paragraph and the closing tags.
    while (page.size() < bytes) {
        page += "<p class=\"para\"><span style=\"color:#333\">" + words(12) + "</span> <b>" + words(3) + "</b> <a href=\"" +
                link() + "\">" + words(2) + "</a>&nbsp;&lt;" + words(1) + "&gt;</p>\n";
    }
    return page + "</body></html>";
}

std::string VaultCorpus::rtfDocument(std::size_t bytes) {
    std::string document = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Helvetica;}}"
                           "{\\colortbl;\\red0\\green0\\blue0;}\\f0\\fs24 ";
    while (document.size() < bytes) {
        document += "{\\b " + words(3) + "} " + words(12) + " {\\i " + words(2) + "} caf\\'e9 \\u8212? " + words(4) +
                    "\\par\n";
    }
    return document + "}";
}

std::string VaultCorpus::codeSnippet() {
    // Starting at 100 skips the common words, so the function name is a pseudo-word.
    std::string name = vocabulary_[static_cast<size_t>(uniform(100, 1000))];
    std::string code = "func " + name + "(_ input: [String]) -> Int {\n";
    int lines = uniform(2, 25);
    for (int i = 0; i < lines; ++i) {
        code += "    let " + vocabulary_[static_cast<size_t>(uniform(0, 3000))] + " = input.map { $0." +
                vocabulary_[static_cast<size_t>(uniform(0, 3000))] + "(" + std::to_string(uniform(0, 999)) + ") }\n";
    }
    code += "    return " + std::to_string(uniform(0, 99)) + "\n}\n";
    return code;
}

std::string VaultCorpus::link() {
    // The host comes from 351 vocabulary entries and the path parts from 3,001, so hosts recur
    // across links far more than paths do.
    return "https://www." + vocabulary_[static_cast<size_t>(uniform(50, 400))] + ".com/" +
           vocabulary_[static_cast<size_t>(uniform(0, 3000))] + "/" + vocabulary_[static_cast<size_t>(uniform(0, 3000))] +
           "?id=" + std::to_string(uniform(1, 999999)) + "&utm_source=newsletter";
}

ClipDraft VaultCorpus::next(Timestamp capturedAt) {
    // 20 of the 22 values name an application, about 4.5% of clips each; the other two leave the
    // clip without a source, about 9%.
    int app = uniform(0, 21);
    std::optional<std::string> bundle, name;
    if (app < 20) {
        bundle = "com.example.app" + std::to_string(app);
        name = "Application " + std::to_string(app);
    }
    // Out of 1,000: 500 text, 150 code, 150 links, 100 rich text, 30 files, 8 colors, 7 email
    // addresses and 55 images. The branches test rising bounds, so their order matters.
    int roll = uniform(0, 999);
    std::vector<Representation> reps;
    ClipKind kind = ClipKind::text;
    auto plain = [](const std::string& text, std::int64_t item = 0) {
        return Representation("public.utf8-plain-text", Payload::classify(bytesOf(text)), item);
    };
    if (roll < 500) {
        // One text in ten may reach 600 words, the rest 80.
        reps.push_back(plain(words(uniform(3, uniform(0, 9) == 0 ? 600 : 80))));
    } else if (roll < 650) {
        kind = ClipKind::code;
        reps.push_back(plain(codeSnippet()));
    } else if (roll < 800) {
        kind = ClipKind::link;
        std::string url = link();
        reps.push_back(Representation("public.url", Payload::classify(bytesOf(url)), 0));
        reps.push_back(plain(url));
    } else if (roll < 900) {
        kind = ClipKind::richText;
        std::string text = words(uniform(5, 120));
        reps.push_back(Representation("public.html",
                                      Payload::classify(bytesOf("<html><head><style>p{}</style></head><body><p>" + text +
                                                                "</p></body></html>")),
                                      0));
        reps.push_back(plain(text));
    } else if (roll < 930) {
        kind = ClipKind::file;
        int files = uniform(1, 3);
        for (int f = 0; f < files; ++f) {
            // Each file gets its own item number f, while the two forms of a link or rich text
            // share item 0.
            reps.push_back(Representation(
                "public.file-url",
                Payload::classify(bytesOf("file:///home/user/Documents/" + vocabulary_[static_cast<size_t>(uniform(0, 3000))] +
                                          "%20" + std::to_string(f) + ".pdf")),
                f));
        }
    } else if (roll < 945) {
        // The kind and the text below must test the same bound, or a color would be labelled as
        // email.
        kind = roll < 938 ? ClipKind::color : ClipKind::email;
        reps.push_back(plain(roll < 938 ? "#3A7BD5" : "someone@example.com"));
    } else {
        kind = ClipKind::image;
        // One image in eleven is large enough to be stored as a sealed file.
        int size = roll < 950 ? uniform(70'000, 160'000) : uniform(2'000, 30'000);
        Bytes png(static_cast<size_t>(size));
        // Random bytes hardly compress, so the stored size stays near the drawn one. They are not
        // a decodable image.
        for (auto& b : png) b = static_cast<std::uint8_t>(rng_());
        reps.push_back(Representation("public.png", Payload::classify(std::move(png)), 0));
    }
    return ClipDraft(kind, std::move(reps), bundle, name, capturedAt, false);
}

void VaultCorpus::fill(Vault& vault, int count) {
    using namespace std::chrono;
    // A fixed start instead of the current time keeps capture times the same from run to run.
    Timestamp start = Timestamp(seconds(1'700'000'000));
    // About a year of copies, with bursts that share a capture time.
    auto step = milliseconds(365LL * 24 * 3600 * 1000 / std::max(count, 1));
    Timestamp time = start;
    std::vector<std::int64_t> ids;
    ids.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        // Nine clips in ten move the time on. With 10,000 clips a step is 31,536,000,000 / 10,000
        // = 3,153,600 ms, about 53 minutes.
        if (uniform(0, 9) != 0) time += step;
        ids.push_back(vault.insert(next(time), uniform(0, 99) == 0, std::nullopt));
    }
    std::vector<std::int64_t> pins;
    for (size_t i = 0; i < ids.size(); i += 100) pins.push_back(ids[i]);
    vault.setPinnedMany(pins, true);
    std::vector<std::int64_t> collections;
    for (int c = 0; c < 5; ++c) collections.push_back(vault.createCollection("Collection " + std::to_string(c)));
    // Takes clips 7, 40, 73, 106, 139 and so on. As 33 leaves 3 when divided by 5, these go to
    // collections 2, 0, 3, 1, 4 in turn, which fills the five evenly: 303 of 10,000 clips, about
    // 61 in each.
    for (size_t i = 7; i < ids.size(); i += 33) vault.assign(ids[i], collections[i % collections.size()]);
}

}  // namespace tovra::bench
