#include "ui/launcher/QuickPasteState.h"

#include <algorithm>
#include <utility>

#include "controller/ClipboardController.h"
#include "core/ClipOrder.h"
#include "text/TextContent.h"

namespace tovra {

QuickPasteState::QuickPasteState(ClipboardController& controller, Hooks hooks, QObject* parent)
    : QObject(parent), controller_(controller), hooks_(std::move(hooks)) {
    // Copies the listed search finds join it; a search that runs is left to land, and the list
    // is refreshed once more after it.
    // Nothing is read while the launcher is closed: the next opening shows the newest clips.
    connect(&controller_, &ClipboardController::recentClipsChanged, this, [this] {
        if (!appeared_) return;
        const ClipboardController::ClipChanges& changes = controller_.announcedChanges();
        if (changes.onlyStored() && addStored(changes.stored)) return;
        following_.changed();
    });
    connect(&controller_, &ClipboardController::isUnlockedChanged, this, [this] {
        if (!controller_.isUnlocked()) lockClosed();
    });
}

QuickPasteState::~QuickPasteState() = default;

void QuickPasteState::appear() {
    if (appeared_) return;
    appeared_ = true;
    setSearchFocused(true);
    refresh();
    controller_.loadSnippets().then(this, [this, opening = opening_](std::vector<Snippet> snippets) {
        if (opening != opening_) return;
        snippets_ = std::move(snippets);
        if (snippetMode()) setSelection(std::min(selection_, std::max(rowCount() - 1, 0)));
        emit listChanged();
    });
}

void QuickPasteState::reset() {
    ++opening_;
    appeared_ = false;
    answered_ = false;
    // Every answer still on its way is stale now; the running read is stopped, and the last
    // one's answer (a copy of every clip it found) is let go of with the rows.
    reads_.forget();
    following_.forget();
    searching_ = false;
    waitingKeys_.clear();
    query_.clear();
    category_.reset();
    results_ = {};
    answer_ = {};
    answeredQuery_.clear();
    snippets_ = {};
    selection_ = 0;
    selectionGlides_ = false;
    showPalette_ = false;
    paletteIndex_ = 0;
    paletteClip_.reset();
    searchFocused_ = false;
    emit queryChanged();
    emit categoryChanged();
    emit paletteChanged();
    emit listChanged();
    emit selectionChanged();
    emit searchFocusChanged();
}

std::vector<Snippet> QuickPasteState::matchingSnippets() const {
    return LauncherText::matchingSnippets(snippets_, query_);
}

std::optional<Clip> QuickPasteState::selectedClip() const {
    if (snippetMode() || selection_ < 0 || selection_ >= static_cast<int>(results_.size())) return std::nullopt;
    return results_[static_cast<std::size_t>(selection_)];
}

QString QuickPasteState::refreshKey() const {
    return query_ + u'|' + (category_ ? QString::fromUtf8(rawValue(*category_).data()) : QStringLiteral("all"));
}

int QuickPasteState::rowCount() const {
    return snippetMode() ? static_cast<int>(LauncherText::matchingSnippetPositions(snippets_, query_).size())
                         : static_cast<int>(results_.size());
}

std::vector<LauncherText::PaletteRow> QuickPasteState::paletteActions() const {
    return paletteClip_ ? LauncherText::paletteRows(*paletteClip_) : std::vector<LauncherText::PaletteRow>{};
}

void QuickPasteState::setQuery(const QString& query) {
    if (query == query_) return;
    const bool wasSnippets = snippetMode();
    query_ = query;
    emit queryChanged();
    if (wasSnippets != snippetMode()) emit listChanged();
    refresh();
}

void QuickPasteState::chooseCategory(std::optional<SmartCategory> category) {
    const bool changed = category != category_;
    category_ = category;
    setSelection(0);
    if (!changed) return;
    emit categoryChanged();
    refresh();
}

namespace {
// The commands for the highlighted clip: Quick Look, the palette, pin, delete.
bool isClipCommand(int key, Qt::KeyboardModifiers held) {
    return held == Qt::ControlModifier &&
           (key == Qt::Key_Y || key == Qt::Key_K || key == Qt::Key_P || key == Qt::Key_Delete);
}
// The keys for the list, whatever the field holds: the clip commands, the quick picks, the
// moves and Return.
bool actsOnTheList(int key, Qt::KeyboardModifiers held) {
    if (isClipCommand(key, held)) return true;
    if (held == Qt::ControlModifier) return key >= Qt::Key_1 && key <= Qt::Key_9;
    return held == Qt::NoModifier && (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Return ||
                                      key == Qt::Key_Enter);
}
}  // namespace

bool QuickPasteState::handleKey(int key, Qt::KeyboardModifiers modifiers, bool autoRepeat) {
    const Qt::KeyboardModifiers held = modifiers & ~Qt::KeypadModifier;
    // A command for the highlighted clip (Quick Look, the palette, pin, delete) pressed before
    // the search for the text typed has answered would act on a row of another text's list:
    // it waits for the answer, and so does every key for the list after it, in order. Return
    // and the quick picks alone pick from the answer on their own.
    // Escape takes back what waits (the palette that would have opened) and closes nothing.
    if (key == Qt::Key_Escape && !waitingKeys_.empty()) {
        waitingKeys_.clear();
        return true;
    }
    if (searchingAnotherText() && !showPalette_ && actsOnTheList(key, held) &&
        (isClipCommand(key, held) || !waitingKeys_.empty())) {
        waitingKeys_.push_back({key, held, autoRepeat});
        return true;
    }
    return actOnKey(key, held, autoRepeat);
}

void QuickPasteState::replayWaitingKeys() {
    const std::uint64_t opening = opening_;
    for (const WaitingKey& key : std::exchange(waitingKeys_, {})) {
        if (opening != opening_) return;  // a key before it closed the launcher
        actOnKey(key.key, key.held, key.autoRepeat);
    }
}

bool QuickPasteState::actOnKey(int key, Qt::KeyboardModifiers held, bool autoRepeat) {
    // Exactly Ctrl: with Super or Alt added the key is another program-wide shortcut (Ctrl+Super+1
    // pastes the second newest clip), never a row of this list.
    if (held == Qt::ControlModifier) {
        if (key >= Qt::Key_1 && key <= Qt::Key_9) {
            quickPick(key - Qt::Key_1);
            return true;
        }
        switch (key) {
        case Qt::Key_Y: quickLookSelected(); return true;
        case Qt::Key_K: openPalette(); return true;
        case Qt::Key_P: togglePinSelected(); return true;
        case Qt::Key_Delete:
            // Ctrl+Backspace stays the field's "delete the previous word". A held key's
            // repeats never delete one clip after another.
            if (!autoRepeat) deleteSelected();
            return true;
        default: break;
        }
    }
    switch (key) {
    case Qt::Key_Down:
        showPalette_ ? movePalette(+1) : moveSelection(+1);
        return true;
    case Qt::Key_Up:
        showPalette_ ? movePalette(-1) : moveSelection(-1);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        showPalette_ ? runPalette() : pasteSelected();
        return true;
    case Qt::Key_Left:
    case Qt::Key_Right:
        if (held != Qt::NoModifier || !query_.isEmpty() || showPalette_) return false;
        cycleCategory(key == Qt::Key_Left ? -1 : +1);
        return true;
    case Qt::Key_Backspace:
        if (held != Qt::NoModifier || !query_.isEmpty() || showPalette_) return false;
        if (!autoRepeat) deleteSelected();
        return true;
    case Qt::Key_Escape:
        showPalette_ ? closePalette() : close();
        return true;
    default:
        return false;
    }
}

void QuickPasteState::clickRow(int index) {
    // The second click of a double click on a palette row falls through the closing palette.
    if (index < 0 || index >= rowCount() || clickGuard_.repeats()) return;
    setSelection(index);
    pasteSelected();
}

void QuickPasteState::clickPaletteRow(int index) {
    const auto rows = paletteActions();
    if (!paletteClip_ || index < 0 || index >= static_cast<int>(rows.size()) || !clickGuard_.admit()) return;
    runPaletteRow(rows[static_cast<std::size_t>(index)], *paletteClip_);
}

void QuickPasteState::refresh() {
    startRefresh(Keep::index);
}

namespace {
// Whether the vault answers `query` with the newest clips: it trims the query the same way.
bool asksForTheNewest(const QString& query) { return trimmedView(query.toStdString()).empty(); }
}  // namespace

void QuickPasteState::startRefresh(Keep keep) {
    // A search still running answers an older text: it is stopped on its reader (its answer
    // would be dropped by its token anyway), so the new one never waits behind it.
    const QUuid token = reads_.begin();
    // Only a search reads; every other list is at hand, and lists every change seen so far.
    following_.began(completedFuture());
    searching_ = false;
    if (snippetMode()) {
        setSelection(0);
        emit listChanged();
        return;
    }
    // The newest clips are the controller's own list, which it keeps current through every
    // capture and edit (and says so, which refreshes here): an opening shows them at once,
    // before its window is on screen, instead of reading the same 1,000 clips again. An
    // empty list (a new vault, or one still opening) is read all the same.
    if (asksForTheNewest(query_) && !controller_.recentClips().empty()) {
        apply(controller_.recentClips(), keep);
        return;
    }
    search(token, keep);
}

bool QuickPasteState::searchingAnotherText() const {
    return searching_ && !snippetMode() && !asksForTheNewest(query_);
}

void QuickPasteState::pickFromAnswer(int row, bool clampToLast) {
    ClipboardController& controller = controller_;
    const std::optional<SmartCategory> category = category_;
    QFuture<std::vector<Clip>> answer = controller.query(query_.toStdString(), std::nullopt);
    close();
    answer.then(&controller, [&controller, category, row, clampToLast](std::vector<Clip> clips) {
        if (category) clips = filter(clips, *category);
        if (clips.empty()) return;
        const int last = static_cast<int>(clips.size()) - 1;
        const int picked = clampToLast ? std::min(row, last) : row;
        if (picked >= 0 && picked <= last) controller.paste(clips[static_cast<std::size_t>(picked)]);
    });
}

void QuickPasteState::search(const QUuid& token, Keep keep) {
    // A new text or category paints the answer's first screenful while the rest is made; the
    // whole answer then extends it below, the same clips first. A refresh of the list on
    // screen only ever replaces it whole, so the highlighted clip is found again by its id.
    ClipboardController::ClipListHead head;
    if (keep == Keep::index) {
        head = {firstScreenClips, this, [this, token](std::vector<Clip> first) {
                    if (!reads_.isCurrent(token)) return;
                    const std::size_t shown = category_ ? filter(first, *category_).size() : first.size();
                    // Neither an empty state nor a highlight moved up for a moment.
                    if (shown == 0 || static_cast<std::size_t>(selection_) >= shown) return;
                    apply(std::move(first), Keep::index);
                }};
    }
    searching_ = true;
    QFuture<std::vector<Clip>> answer =
        reads_.wait(controller_.query(query_.toStdString(), std::nullopt, std::move(head)));
    following_.began(answer.then(this, [this, token, keep, text = query_.toStdString()](std::vector<Clip> clips) {
        if (!reads_.isCurrent(token)) return;
        searching_ = false;
        answeredQuery_ = text;
        apply(std::move(clips), keep);
        replayWaitingKeys();
    }));
}

bool QuickPasteState::addStored(const std::vector<Clip>& stored) {
    if (asksForTheNewest(query_) || snippetMode() || searching_ || following_.running() ||
        answeredQuery_ != query_.toStdString()) {
        return false;
    }
    std::vector<std::int64_t> ids;
    for (const Clip& clip : stored) ids.push_back(clip.id);
    // Only those the search finds join, where a read of it would list them.
    controller_.libraryClipsAmong(std::move(ids), answeredQuery_)
        .then(this, [this, token = reads_.token()](std::vector<Clip> found) {
            // A search begun since reads them itself.
            if (!reads_.isCurrent(token)) return;
            std::vector<Clip> all = category_ ? answer_ : results_;
            if (insertListed(all, found, ClipboardController::queryLimit)) apply(std::move(all), Keep::clipID);
        });
    return true;
}

void QuickPasteState::apply(std::vector<Clip> clips, Keep keep) {
    answered_ = true;
    // The clip highlighted when the answer lands, not when it was asked for: the user
    // may have moved on meanwhile.
    std::optional<std::int64_t> keptID;
    if (keep == Keep::clipID)
        if (const auto clip = selectedClip()) keptID = clip->id;
    if (category_) {
        answer_ = std::move(clips);
        results_ = filter(answer_, *category_);
    } else {
        answer_.clear();
        results_ = std::move(clips);
    }
    const int last = std::max(static_cast<int>(results_.size()) - 1, 0);
    int next = std::min(selection_, last);
    if (keptID) {
        const auto it = std::find_if(results_.begin(), results_.end(), [&](const Clip& c) { return c.id == *keptID; });
        if (it != results_.end()) next = static_cast<int>(it - results_.begin());
    }
    emit listChanged();
    setSelection(next);
}

void QuickPasteState::setSelection(int selection, bool glides) {
    if (selection == selection_) return;
    selection_ = selection;
    selectionGlides_ = glides;
    emit selectionChanged();
}

void QuickPasteState::setSearchFocused(bool focused) {
    if (focused == searchFocused_) return;
    searchFocused_ = focused;
    emit searchFocusChanged();
}

void QuickPasteState::moveSelection(int step) {
    const int count = rowCount();
    if (count == 0) return;
    setSelection(((selection_ + step) % count + count) % count, true);
}

void QuickPasteState::cycleCategory(int step) { chooseCategory(LauncherText::cycledCategory(category_, step)); }

void QuickPasteState::quickPick(int index) {
    if (showPalette_) return;
    if (searchingAnotherText()) {
        pickFromAnswer(index, false);
        return;
    }
    if (index < 0 || index >= rowCount()) return;
    setSelection(index);
    pasteSelected();
}

void QuickPasteState::pasteSelected() {
    // The launcher closes (and lets go of the keyboard) before the paste starts, so the
    // remembered application is in front when the keystroke arrives.
    if (snippetMode()) {
        const auto matches = LauncherText::matchingSnippetPositions(snippets_, query_);
        if (selection_ < 0 || selection_ >= static_cast<int>(matches.size())) return;
        const Snippet snippet = snippets_[matches[static_cast<std::size_t>(selection_)]];
        ClipboardController& controller = controller_;
        close();
        controller.pasteSnippet(snippet);
        return;
    }
    if (searchingAnotherText()) {
        pickFromAnswer(selection_, true);
        return;
    }
    const auto clip = selectedClip();
    if (!clip) return;
    ClipboardController& controller = controller_;
    close();
    controller.paste(*clip);
}

void QuickPasteState::deleteSelected() {
    if (showPalette_) return;
    if (const auto clip = selectedClip()) controller_.deleteClip(*clip);
}

void QuickPasteState::quickLookSelected() {
    if (showPalette_) return;
    if (const auto clip = selectedClip(); clip && hooks_.showQuickLook) hooks_.showQuickLook(*clip);
}

void QuickPasteState::togglePinSelected() {
    if (const auto clip = selectedClip()) controller_.togglePin(*clip);
}

void QuickPasteState::openPalette() {
    if (showPalette_) return;
    const auto clip = selectedClip();
    if (!clip) return;
    paletteClip_ = clip;
    paletteIndex_ = 0;
    setSearchFocused(false);
    showPalette_ = true;
    emit paletteChanged();
}

void QuickPasteState::movePalette(int step) {
    if (!paletteClip_) return;
    const int count = static_cast<int>(paletteActions().size());
    if (count == 0) return;
    paletteIndex_ = ((paletteIndex_ + step) % count + count) % count;
    emit paletteChanged();
}

void QuickPasteState::runPalette() {
    if (!paletteClip_) return;
    const auto rows = paletteActions();
    if (paletteIndex_ < 0 || paletteIndex_ >= static_cast<int>(rows.size())) return;
    runPaletteRow(rows[static_cast<std::size_t>(paletteIndex_)], *paletteClip_);
}

void QuickPasteState::closePalette() {
    showPalette_ = false;
    emit paletteChanged();
    setSearchFocused(true);
}

void QuickPasteState::runPaletteRow(const LauncherText::PaletteRow& row, const Clip& target) {
    using LauncherText::PaletteCommand;
    const Clip clip = target;  // the state may be gone once the launcher closed
    ClipboardController& controller = controller_;
    switch (row.command) {
    case PaletteCommand::paste: close(); controller.paste(clip); break;
    case PaletteCommand::pastePlain: close(); controller.pastePlain(clip); break;
    case PaletteCommand::copy: controller.copyToClipboard(clip); closePalette(); break;
    case PaletteCommand::quickLook:
        closePalette();
        if (hooks_.showQuickLook) hooks_.showQuickLook(clip);
        break;
    case PaletteCommand::togglePin: controller.togglePin(clip); closePalette(); break;
    case PaletteCommand::transform: close(); controller.pasteTransformed(clip, *row.transform); break;
    case PaletteCommand::remove: controller.deleteClip(clip); closePalette(); break;
    }
}

void QuickPasteState::lockClosed() {
    searching_ = false;
    waitingKeys_.clear();
    results_.clear();
    answer_.clear();
    answeredQuery_.clear();
    snippets_.clear();
    paletteClip_.reset();
    showPalette_ = false;
    emit listChanged();
    emit paletteChanged();
    close();
}

void QuickPasteState::close() {
    if (hooks_.onClose) hooks_.onClose();
}

}  // namespace tovra
