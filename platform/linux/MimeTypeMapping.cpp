/*
 * Translates between the type names that programs offer on the Linux clipboard and the UTI-named
 * entries of PasteboardItem. For reading, targetsToRead picks and orders the offers worth
 * fetching, readTargets fetches them through a callback within one byte budget, and
 * itemsFromTargets builds the items, converting text and splitting file lists. For writing,
 * mimeDataForItems goes the other way. Nothing is remembered between calls; both directions share
 * the table and the URI line parser. An offer that was not fetched can still show up by its type,
 * with empty data.
 */
#include "platform/linux/MimeTypeMapping.h"

#include "core/AsciiText.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <set>

namespace tovra {
namespace {

constexpr std::string_view kPlainTextUti = "public.utf8-plain-text";
constexpr std::string_view kFileUrlUti = "public.file-url";
constexpr std::string_view kUrlUti = "public.url";
constexpr std::string_view kUriList = "text/uri-list";
constexpr std::string_view kGnomeCopiedFiles = "x-special/gnome-copied-files";

struct MimePair {
    std::string_view uti;
    std::string_view mime;
};

// Read direction; the first MIME type of a UTI is also the one written.
constexpr std::array<MimePair, 11> kTable{{
    {"public.html", "text/html"},
    {"public.rtf", "text/rtf"},
    {"public.rtf", "application/rtf"},
    {"public.png", "image/png"},
    {"public.jpeg", "image/jpeg"},
    {"public.tiff", "image/tiff"},
    {"com.compuserve.gif", "image/gif"},
    {"public.svg-image", "image/svg+xml"},
    {"com.adobe.pdf", "application/pdf"},
    {"app.tovra.self", "application/x-tovra-self"},
    {"app.tovra.clip", "application/x-tovra-clip"},
}};

// The table's picture formats, in the order one of them is preferred.
constexpr std::array<std::string_view, 4> kPictureFormats{"image/png", "image/tiff", "image/jpeg", "image/gif"};

std::optional<std::size_t> pictureRank(std::string_view mime) {
    const std::string l = asciiLowercased(mime);
    const auto it = std::find(kPictureFormats.begin(), kPictureFormats.end(), l);
    if (it == kPictureFormats.end()) return std::nullopt;
    return static_cast<std::size_t>(it - kPictureFormats.begin());
}

// Rank of a plain-text flavour, lower is better; absent for anything else.
std::optional<int> plainTextRank(std::string_view name) {
    if (name == "UTF8_STRING") return 1;
    if (name == "STRING") return 3;
    if (name == "TEXT") return 4;
    // Case and spaces vary between programs: "text/plain; charset=UTF-8" becomes
    // "text/plain;charset=utf-8" and ranks 0. Text with another charset gets no rank and is
    // treated as a type of its own. The X11 names above are compared exactly.
    std::string l = asciiLowercased(name);
    l.erase(std::remove(l.begin(), l.end(), ' '), l.end());
    if (l == "text/plain;charset=utf-8" || l == "text/plain;charset=utf8") return 0;
    if (l == "text/plain") return 2;
    return std::nullopt;
}

// A picture format outside the table (BMP, ICO, XPM, ...), under image/ or one of the names
// toolkits also give the ICO and ANI formats.
bool isPictureConversion(std::string_view name) {
    const std::string l = asciiLowercased(name);
    return l.starts_with("image/") || l == "application/ico" || l == "text/ico" || l == "application/x-navi-animation";
}

bool isProtocolTarget(std::string_view name) {
    static const std::set<std::string_view> protocol{
        "TARGETS", "MULTIPLE", "TIMESTAMP", "SAVE_TARGETS", "DELETE", "INSERT_SELECTION",
        "INSERT_PROPERTY", "INCR", "ATOM_PAIR", "LENGTH", "COMPOUND_TEXT"};
    if (protocol.contains(name)) return true;
    if (name.starts_with("application/x-qt-")) return true;
    // Other X11 atoms ("PIXMAP", "_NET_WM_ICON", ...) name no data type of ours.
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    });
}

// The best plain-text flavour on offer, if any.
std::optional<std::string> bestPlainText(const std::vector<std::string>& offered) {
    std::optional<std::string> best;
    int bestRank = 100;
    for (const std::string& name : offered) {
        // Strictly lower, so of two names with the same rank the one offered first is kept.
        if (auto rank = plainTextRank(name); rank && *rank < bestRank) {
            bestRank = *rank;
            best = name;
        }
    }
    return best;
}

// Writes one code point as one to four UTF-8 bytes: 0xE9 gives 0xC0 | 3 and 0x80 | 0x29, that is
// C3 A9. Surrogates must not be passed in; htmlToUtf8 joins or replaces them first.
void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

Bytes latin1ToUtf8(const Bytes& in) {
    std::string out;
    for (std::uint8_t b : in) appendUtf8(out, b);
    return Bytes(out.begin(), out.end());
}

// Some browsers offer HTML as UTF-16 with a byte-order mark; the engines expect UTF-8.
Bytes htmlToUtf8(const Bytes& in) {
    if (in.size() < 2) return in;
    const bool le = in[0] == 0xFF && in[1] == 0xFE;
    const bool be = in[0] == 0xFE && in[1] == 0xFF;
    if (!le && !be) return in;
    std::string out;
    auto unit = [&](size_t i) -> char16_t {
        return le ? static_cast<char16_t>(in[i] | (in[i + 1] << 8)) : static_cast<char16_t>((in[i] << 8) | in[i + 1]);
    };
    // Starts after the byte-order mark and stops before an odd last byte, which is dropped.
    for (size_t i = 2; i + 1 < in.size(); i += 2) {
        char32_t cp = unit(i);
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 3 < in.size()) {
            const char16_t low = unit(i + 2);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                // Joins a surrogate pair: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
                // 0x1F600, and the extra step skips the low half. A half without its partner
                // becomes U+FFFD, and the unit after it is still read on its own.
                cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                i += 2;
            } else {
                cp = 0xFFFD;
            }
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;
        }
        if (cp == 0) continue;  // a trailing NUL some owners add
        appendUtf8(out, cp);
    }
    return Bytes(out.begin(), out.end());
}

// The URI lines of a uri-list (comments and blank lines dropped, CR stripped).
std::vector<std::string> uriLines(const Bytes& data, bool skipFirstLine) {
    std::vector<std::string> lines;
    std::string line;
    bool first = true;
    auto flush = [&] {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\0')) line.pop_back();
        // The first line of x-special/gnome-copied-files is the verb, copy or cut, and not a URI.
        const bool skip = first && skipFirstLine;
        first = false;
        if (!skip && !line.empty() && line[0] != '#') lines.push_back(line);
        line.clear();
    };
    for (std::uint8_t b : data) {
        if (b == '\n') flush();
        else line += static_cast<char>(b);
    }
    flush();
    return lines;
}

bool isFileUri(std::string_view uri) { return asciiLowercased(uri.substr(0, 5)) == "file:"; }

// Every line of a file list becomes an item of its own, which costs far more to hold than the
// line's bytes: a list of millions of one-letter lines would fit the byte limit and fill the
// memory. Each line is charged what holding it costs, about this much.
constexpr std::size_t kHeldBytesPerListLine = 256;

// What the data of `name` costs to hold once it is items, measured against the byte limit.
std::size_t heldSize(std::string_view name, const Bytes& data) {
    if (name != kUriList && name != kGnomeCopiedFiles) return data.size();
    // A million lines of one letter and a newline are 2,000,000 bytes but cost 2,000,000 +
    // 1,000,001 * 256 = 258,000,256. Comment and blank lines are counted too, so the estimate
    // leans high.
    const auto lines = static_cast<std::size_t>(std::count(data.begin(), data.end(), std::uint8_t('\n'))) + 1;
    return data.size() + lines * kHeldBytesPerListLine;
}

Bytes toBytes(std::string_view text) { return Bytes(text.begin(), text.end()); }

}  // namespace

std::optional<std::string> MimeTypeMapping::utiForMime(std::string_view mime) {
    // Has to come before the protocol test, which would reject UTF8_STRING, STRING and TEXT for
    // their capital letters.
    if (plainTextRank(mime)) return std::string(kPlainTextUti);
    if (mime == passwordHintTarget) return std::string(concealedType);
    if (isProtocolTarget(mime)) return std::nullopt;
    const std::string l = asciiLowercased(mime);
    for (const MimePair& pair : kTable)
        if (l == pair.mime) return std::string(pair.uti);
    // A type outside the table keeps its own name, in its original case, so that mimeForUti can
    // give it back when writing.
    return std::string(mime);
}

std::string MimeTypeMapping::mimeForUti(std::string_view uti) {
    // The first match wins, so public.rtf gives text/rtf. Plain text is not in the table;
    // mimeDataForItems deals with it before it gets here.
    for (const MimePair& pair : kTable)
        if (uti == pair.uti) return std::string(pair.mime);
    return std::string(uti);
}

bool MimeTypeMapping::isCaptureMarker(std::string_view mime) {
    static constexpr std::array<std::string_view, 5> markers{
        "org.nspasteboard.ConcealedType", "org.nspasteboard.TransientType", "org.nspasteboard.AutoGeneratedType",
        "com.agilebits.onepassword", "app.tovra.self"};
    // Compared by UTI, so application/x-tovra-self is recognised through app.tovra.self, which the
    // table maps it to.
    const std::optional<std::string> uti = utiForMime(mime);
    return uti && std::find(markers.begin(), markers.end(), *uti) != markers.end();
}

bool MimeTypeMapping::isPictureFormat(std::string_view mime) { return pictureRank(mime).has_value(); }

bool MimeTypeMapping::isKnownType(std::string_view mime) {
    if (plainTextRank(mime) || mime == kUriList || mime == kGnomeCopiedFiles || isCaptureMarker(mime)) return true;
    const std::string l = asciiLowercased(mime);
    return std::any_of(kTable.begin(), kTable.end(), [&](const MimePair& pair) { return l == pair.mime; });
}

// Returns a subset of offered, without duplicates, in the order to read it: the password hint,
// then text, file lists and the table's types, then the rest. The order matters because
// readTargets spends one budget along it, so what comes last is the first to go without.
std::vector<std::string> MimeTypeMapping::targetsToRead(const std::vector<std::string>& offered) {
    std::vector<std::string> important;
    std::vector<std::string> others;
    const std::optional<std::string> text = bestPlainText(offered);
    const bool hasUriList = std::find(offered.begin(), offered.end(), kUriList) != offered.end();
    const bool hasPicture = std::any_of(offered.begin(), offered.end(), [](const std::string& n) { return isPictureFormat(n); });
    std::vector<std::string> pictures;
    std::optional<std::size_t> picturesAt;
    std::set<std::string> seenUtis;
    std::set<std::string> seenNames;
    bool keptConversion = false;
    for (const std::string& name : offered) {
        if (!seenNames.insert(name).second) continue;
        if (plainTextRank(name)) {
            if (name == text) important.push_back(name);
            continue;
        }
        if (name == kUriList || name == passwordHintTarget) {
            important.push_back(name);
            continue;
        }
        if (name == kGnomeCopiedFiles) {
            // Read only when no uri-list is offered; itemsFromTargets makes the same choice.
            if (!hasUriList) important.push_back(name);
            continue;
        }
        const std::optional<std::string> uti = utiForMime(name);
        // One offer per UTI: text/rtf and application/rtf both give public.rtf, and only the one
        // offered first is read.
        if (!uti || !seenUtis.insert(*uti).second) continue;
        if (isPictureFormat(name)) {
            // Remembers where the first picture stood among the important types, so that the
            // sorted pictures go back in there as a block. With html, jpeg, png and rtf offered,
            // picturesAt is 1 and the result is html, png, jpeg, rtf.
            if (!picturesAt) picturesAt = important.size();
            pictures.push_back(name);
            continue;
        }
        const bool inTable = std::any_of(kTable.begin(), kTable.end(), [&](const MimePair& p) { return p.uti == *uti; });
        // The same picture converted to yet another format: kept once, and only when no
        // format of the table carries it.
        if (!inTable && isPictureConversion(name)) {
            // image/bmp is left out when image/png is offered too, whereas image/svg+xml is in the
            // table and does not get here.
            if (hasPicture || keptConversion) continue;
            keptConversion = true;
        }
        (inTable ? important : others).push_back(name);
    }
    std::stable_sort(pictures.begin(), pictures.end(),
                     [](const std::string& a, const std::string& b) { return *pictureRank(a) < *pictureRank(b); });
    if (picturesAt)
        important.insert(important.begin() + static_cast<std::ptrdiff_t>(*picturesAt), pictures.begin(), pictures.end());
    // The password manager's hint decides whether the change is captured at all: read it first.
    std::stable_partition(important.begin(), important.end(), [](const std::string& n) { return n == passwordHintTarget; });
    important.insert(important.end(), others.begin(), others.end());
    return important;
}

// Returns an entry for each offered name, in the offered order, whether it was read or not; data
// stays absent for what was skipped, failed or too large. Once stopped returns true, what was read
// until then is returned.
std::vector<OfferedTarget> MimeTypeMapping::readTargets(const std::vector<std::string>& offered, std::size_t maxBytes,
                                                        const ReadTarget& read, const std::function<bool()>& stopped) {
    std::vector<OfferedTarget> targets;
    for (const std::string& name : offered) targets.push_back(OfferedTarget{name, std::nullopt});
    std::size_t budget = maxBytes;
    bool havePicture = false;
    for (const std::string& name : targetsToRead(offered)) {
        if (stopped && stopped()) break;
        const bool picture = isPictureFormat(name);
        // Pictures come best first and the others are fallbacks: the next one is tried only if
        // those before it gave no bytes or could not be had.
        if (picture && havePicture) continue;
        std::optional<Bytes> data = read(name, budget, picture);
        if (!data) continue;
        // The name is always found, as targetsToRead picks from offered; if it was offered twice,
        // the first entry gets the data.
        OfferedTarget& target = *std::find_if(targets.begin(), targets.end(),
                                              [&](const OfferedTarget& offeredTarget) { return offeredTarget.name == name; });
        const std::size_t cost = heldSize(name, *data);
        if (cost > budget) {
            // A file list cheap to send can be costly to hold: it goes as if too large to read.
            target.overLimit = true;
            continue;
        }
        budget -= cost;
        havePicture = havePicture || (picture && !data->empty());
        target.data = std::move(data);
    }
    return targets;
}

void MimeTypeMapping::markOverLimit(std::vector<OfferedTarget>& targets, const std::vector<std::string>& names) {
    for (OfferedTarget& target : targets)
        target.overLimit = target.overLimit || std::find(names.begin(), names.end(), target.name) != names.end();
}

// Puts the types into one first item, in the offered order, and each further line of a file list
// into an item of its own: three files and a text give three items, the first with file 1 and the
// text. The targets are taken by value so that large data can be moved, not copied.
std::vector<PasteboardItem> MimeTypeMapping::itemsFromTargets(std::vector<OfferedTarget> offered) {
    std::vector<std::string> names;
    for (const OfferedTarget& t : offered) names.push_back(t.name);
    const std::optional<std::string> text = bestPlainText(names);
    const bool hasUriList = std::find(names.begin(), names.end(), kUriList) != names.end();

    PasteboardItem first;
    std::vector<PasteboardItem> extra;
    std::set<std::string> seenUtis;
    bool urisPlaced = false;

    for (OfferedTarget& target : offered) {
        const std::string& name = target.name;
        const bool isUris = name == kUriList || (name == kGnomeCopiedFiles && !hasUriList);
        if (isUris) {
            if (urisPlaced) continue;
            urisPlaced = true;
            const std::vector<std::string> lines =
                target.data ? uriLines(*target.data, name == kGnomeCopiedFiles) : std::vector<std::string>{};
            if (lines.empty()) {
                // A file list whose data could not be read is still a file list: its type stays,
                // without data, like any other type listed without data.
                if (seenUtis.insert(std::string(kFileUrlUti)).second)
                    first.push_back(PasteboardEntry{std::string(kFileUrlUti), Bytes{}});
                continue;
            }
            for (size_t i = 0; i < lines.size(); ++i) {
                PasteboardEntry entry{std::string(isFileUri(lines[i]) ? kFileUrlUti : kUrlUti), toBytes(lines[i])};
                if (i == 0) {
                    seenUtis.insert(entry.uti);
                    first.push_back(std::move(entry));
                } else {
                    extra.push_back({std::move(entry)});
                }
            }
            continue;
        }
        // Reached only by the GNOME list when a uri-list is offered as well.
        if (name == kUriList || name == kGnomeCopiedFiles) continue;
        if (plainTextRank(name) && name != text) continue;

        const std::optional<std::string> uti = utiForMime(name);
        if (!uti || !seenUtis.insert(*uti).second) continue;
        // A type that was not read keeps its place with empty data, so its name can still be seen.
        Bytes data = target.data ? std::move(*target.data) : Bytes{};
        // X11 defines STRING as Latin-1, while the plain-text UTI it is stored under promises
        // UTF-8.
        if (name == "STRING") data = latin1ToUtf8(data);
        if (*uti == "public.html") data = htmlToUtf8(data);
        first.push_back(PasteboardEntry{*uti, std::move(data)});
    }

    std::vector<PasteboardItem> items;
    // No usable type gives an empty list and not a list with one empty item;
    // LinuxPasteboard::ownerless relies on that.
    if (first.empty() && extra.empty()) return items;
    items.push_back(std::move(first));
    for (PasteboardItem& item : extra) items.push_back(std::move(item));
    return items;
}

std::vector<std::pair<std::string, Bytes>> MimeTypeMapping::mimeDataForItems(const std::vector<PasteboardItem>& items) {
    std::vector<std::pair<std::string, Bytes>> out;
    std::set<std::string> written;
    std::vector<std::string> uris;
    std::vector<std::string> fileUris;
    size_t uriListPosition = std::string::npos;

    auto put = [&](std::string mime, const Bytes& data) {
        // The first entry for a MIME type wins and the same type in a later item is dropped, as
        // the clipboard holds one value per type.
        if (written.insert(mime).second) out.emplace_back(std::move(mime), data);
    };
    for (const PasteboardItem& item : items) {
        for (const PasteboardEntry& entry : item) {
            if (entry.uti == kFileUrlUti || entry.uti == kUrlUti) {
                // The URIs of all items end up in one list, placed where the first of them stood,
                // so a file that comes before its text stays ahead of it.
                if (uriListPosition == std::string::npos) uriListPosition = out.size();
                for (const std::string& line : uriLines(entry.data, false)) {
                    uris.push_back(line);
                    if (entry.uti == kFileUrlUti) fileUris.push_back(line);
                }
                continue;
            }
            if (entry.uti == kPlainTextUti) {
                put("text/plain", entry.data);
                continue;
            }
            // mimeForUti would give text/rtf alone; this way programs that ask for application/rtf
            // are served as well.
            if (entry.uti == "public.rtf") {
                put("text/rtf", entry.data);
                put("application/rtf", entry.data);
                continue;
            }
            put(mimeForUti(entry.uti), entry.data);
        }
    }
    if (!uris.empty()) {
        std::string list;
        for (const std::string& uri : uris) list += uri + "\r\n";
        std::vector<std::pair<std::string, Bytes>> uriPairs{{std::string(kUriList), toBytes(list)}};
        if (!fileUris.empty()) {
            std::string copied = "copy";
            // The mirror of what uriLines reads with skipFirstLine: two files give the lines copy,
            // first URI, second URI, with no newline at the end. Entries of type public.url stay
            // out, and without a file URL there is no such list.
            for (const std::string& uri : fileUris) copied += "\n" + uri;
            uriPairs.emplace_back(std::string(kGnomeCopiedFiles), toBytes(copied));
        }
        out.insert(out.begin() + static_cast<std::ptrdiff_t>(std::min(uriListPosition, out.size())),
                   uriPairs.begin(), uriPairs.end());
    }
    return out;
}

}  // namespace tovra
