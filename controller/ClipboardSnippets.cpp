// Snippets: the vault's snippet table for the surfaces, and pasting a snippet with its
// placeholders filled in.
#include <unicode/datefmt.h>
#include <unicode/unistr.h>

#include <QPointer>

#include <algorithm>
#include <memory>
#include <optional>

#include "capture/UnicodeText.h"
#include "controller/ClipboardController.h"
#include "controller/ToastCenter.h"
#include "platform/Pasteboard.h"

namespace tovra {

namespace {

// Replaces every `placeholder` in `text`; false (the text left as it was) when that would make
// it grow beyond `limit`. A text already longer may stay so: a later placeholder may shorten it.
bool replaceAll(std::string& text, std::string_view placeholder, const std::string& value, std::size_t limit) {
    limit = std::max(limit, text.size());
    std::string out;
    out.reserve(text.size());
    std::size_t from = 0;
    for (std::size_t at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, from)) {
        if (out.size() + (at - from) + value.size() > limit) return false;
        out.append(text, from, at - from);
        out += value;
        from = at + placeholder.size();
    }
    if (out.size() + (text.size() - from) > limit) return false;
    out.append(text, from, std::string::npos);
    text = std::move(out);
    return true;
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

// The plain text on the clipboard, or the empty text when it has none; absent when the
// reader left it out for its size (it has no data then, and the content says so). Bytes that
// are not UTF-8 are no text: written back they would be offered as UTF-8 text.
std::optional<std::string> plainTextOf(const PasteboardContent& items, bool leftOutOverLimit) {
    if (!items) return std::string();
    for (const PasteboardItem& item : *items) {
        for (const PasteboardEntry& entry : item) {
            if (entry.uti != PasteAction::plainTextType) continue;
            if (entry.data.empty() && leftOutOverLimit) return std::nullopt;
            std::string text(entry.data.begin(), entry.data.end());
            if (!unicode::isValidUtf8(text)) return std::string();
            return text;
        }
    }
    return std::string();
}

constexpr std::string_view kClipboardPlaceholder = "{clipboard}";

}  // namespace

std::optional<std::string> ClipboardController::expandPlaceholders(const std::string& body, Timestamp now,
                                                                   const std::string& clipboard, std::size_t limit) {
    std::string text = body;
    if (!replaceAll(text, "{date}", formatted(now, icu::DateFormat::kMedium, icu::DateFormat::kNone), limit) ||
        !replaceAll(text, "{time}", formatted(now, icu::DateFormat::kNone, icu::DateFormat::kShort), limit) ||
        !replaceAll(text, kClipboardPlaceholder, clipboard, limit) || text.size() > limit)
        return std::nullopt;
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
    const QUuid generation = generation_;
    inPasteTurn(generation, [this, generation, body = snippet.body, now](PasteTurns::Turn turn) {
        if (body.find(kClipboardPlaceholder) == std::string::npos) {
            afterPendingCopy([this, generation, turn, text = expandPlaceholders(body, now, {})] {
                if (isCurrent(generation)) pasteExpanded(text, turn);
            });
            return;
        }
        // Another program's clipboard is never transferred on the main thread: the text comes
        // from the pasteboard's own reader, once it has the latest copy. It is read (and that
        // copy captured) before the snippet replaces it.
        const QPointer<ClipboardController> self(this);
        deps_.pasteboard.whenRead([self, generation, body, now, turn](PasteboardContent items) {
            if (!self || !self->isCurrent(generation)) return;
            self->engine_->takeUnseenChange();
            const std::optional<std::string> clipboard =
                plainTextOf(items, self->deps_.pasteboard.leftOutOverLimit().has_value());
            self->pasteExpanded(clipboard ? expandPlaceholders(body, now, *clipboard) : std::nullopt, turn);
        });
    });
}

void ClipboardController::pasteExpanded(const std::optional<std::string>& text, PasteTurns::Turn turn) {
    if (!text) {
        // The clipboard stays as it was: nothing was written.
        deps_.toasts.show(QStringLiteral("Couldn\u2019t paste snippet \u2014 its text would be larger than %1 MB")
                              .arg(maxSnippetTextBytes >> 20),
                          ToastSymbol::failure);
        return;
    }
    writeText(*text);
    deliverPaste(QStringLiteral("Pasted snippet"), std::move(turn));
}

}  // namespace tovra
