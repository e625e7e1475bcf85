// Snippets: the vault's snippet table for the surfaces, and pasting a snippet with its
// placeholders filled in.
#include <unicode/datefmt.h>
#include <unicode/unistr.h>

#include <QPointer>

#include <memory>

#include "controller/ClipboardController.h"
#include "platform/Pasteboard.h"

namespace tovra {

namespace {

void replaceAll(std::string& text, std::string_view placeholder, const std::string& value) {
    std::string out;
    out.reserve(text.size());
    std::size_t from = 0;
    for (std::size_t at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, from)) {
        out.append(text, from, at - from);
        out += value;
        from = at + placeholder.size();
    }
    out.append(text, from, std::string::npos);
    text = std::move(out);
}

// The instant in the default locale and time zone, as the given ICU styles print it.
std::string formatted(Timestamp now, icu::DateFormat::EStyle dateStyle, icu::DateFormat::EStyle timeStyle) {
    std::unique_ptr<icu::DateFormat> format(icu::DateFormat::createDateTimeInstance(dateStyle, timeStyle));
    if (!format) return {};
    const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
    icu::UnicodeString text;
    format->format(static_cast<UDate>(millis), text);
    std::string out;
    text.toUTF8String(out);
    return out;
}

// The plain text on the clipboard, or the empty text when it has none.
std::string plainTextOf(const PasteboardContent& items) {
    if (!items) return {};
    for (const PasteboardItem& item : *items) {
        for (const PasteboardEntry& entry : item) {
            if (entry.uti == PasteAction::plainTextType) return std::string(entry.data.begin(), entry.data.end());
        }
    }
    return {};
}

constexpr std::string_view kClipboardPlaceholder = "{clipboard}";

}  // namespace

std::string ClipboardController::expandPlaceholders(const std::string& body, Timestamp now,
                                                    const std::string& clipboard) {
    std::string text = body;
    replaceAll(text, "{date}", formatted(now, icu::DateFormat::kMedium, icu::DateFormat::kNone));
    replaceAll(text, "{time}", formatted(now, icu::DateFormat::kNone, icu::DateFormat::kShort));
    replaceAll(text, kClipboardPlaceholder, clipboard);
    return text;
}

QFuture<std::vector<Snippet>> ClipboardController::loadSnippets() {
    return readVault<std::vector<Snippet>>(pools_.utility, [](const Vault& vault) { return vault.snippets(); });
}

QFuture<void> ClipboardController::createSnippet(const std::string& keyword, const std::string& title,
                                                 const std::string& body) {
    return editVault(pools_.utility, false,
                     [keyword, title, body](Vault& vault) { vault.createSnippet(keyword, title, body); });
}

QFuture<void> ClipboardController::updateSnippet(std::int64_t id, const std::string& keyword,
                                                 const std::string& title, const std::string& body) {
    return editVault(pools_.utility, false,
                     [id, keyword, title, body](Vault& vault) { vault.updateSnippet(id, keyword, title, body); });
}

QFuture<void> ClipboardController::deleteSnippet(std::int64_t id) {
    return editVault(pools_.utility, false, [id](Vault& vault) { vault.deleteSnippet(id); });
}

void ClipboardController::pasteSnippet(const Snippet& snippet) {
    if (!isUnlocked_) return;
    const Timestamp now = deps_.clock.now();
    if (snippet.body.find(kClipboardPlaceholder) == std::string::npos) {
        writeText(expandPlaceholders(snippet.body, now, {}));
        deliverPaste(QStringLiteral("Pasted snippet"));
        return;
    }
    // Another program's clipboard is never transferred on the main thread: the text comes from
    // the pasteboard's own reader, once it has the latest copy. It is read before the snippet
    // replaces it.
    const QUuid generation = generation_;
    const QPointer<ClipboardController> self(this);
    deps_.pasteboard.whenRead([self, generation, body = snippet.body, now](PasteboardContent items) {
        if (!self || !self->isCurrent(generation)) return;
        self->writeText(expandPlaceholders(body, now, plainTextOf(items)));
        self->deliverPaste(QStringLiteral("Pasted snippet"));
    });
}

}  // namespace tovra
