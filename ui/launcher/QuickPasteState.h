#pragma once
#include <QFuture>
#include <QObject>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>
#include <vector>

#include "core/Clip.h"
#include "controller/FollowingReads.h"
#include "controller/NewestRead.h"
#include "ui/chrome/RepeatClickGuard.h"
#include "core/SmartCategory.h"
#include "ui/launcher/LauncherText.h"

namespace tovra {

class ClipboardController;

// Everything the launcher knows between opening and closing: the query, the category, the
// results and snippets, the selection and the action palette, with the operations behind
// the keys. The widgets draw it and forward input to it. Main thread only.
class QuickPasteState final : public QObject {
    Q_OBJECT
public:
    // A new text's answer shows this many clips (a screenful) as soon as they are read, ahead
    // of the rest.
    static constexpr std::size_t firstScreenClips = 12;

    struct Hooks {
        std::function<void()> onClose;                  // closes the launcher (the panel's hide)
        std::function<void(const Clip&)> showQuickLook;  // opens the Quick Look preview
    };

    QuickPasteState(ClipboardController& controller, Hooks hooks, QObject* parent = nullptr);
    ~QuickPasteState() override;

    // First refresh and the snippet load of an opening; called as the view goes on screen
    // (again after each reset()).
    void appear();
    // Back to how an opening starts: empty query, all categories, no rows, the first row
    // selected, the palette closed; answers and loads still on their way are dropped and
    // nothing is read until the next appear(). Called when the launcher closes.
    void reset();

    // ---- state
    const QString& query() const { return query_; }
    std::optional<SmartCategory> category() const { return category_; }
    const QUuid& requestID() const { return reads_.token(); }
    const std::vector<Clip>& results() const { return results_; }
    // Whether the last search's answer is still held beside the rows (none once closed).
    bool holdsLastAnswer() const { return reads_.read().resultCount() > 0; }
    int selection() const { return selection_; }
    // Whether the last selection change glides there: only the arrow keys move it with
    // motion; a category change, a click or a refresh puts it in place.
    bool selectionGlides() const { return selectionGlides_; }
    bool showPalette() const { return showPalette_; }
    int paletteIndex() const { return paletteIndex_; }
    const std::optional<Clip>& paletteClip() const { return paletteClip_; }
    const std::vector<Snippet>& snippets() const { return snippets_; }
    bool searchFocused() const { return searchFocused_; }
    // Whether this opening's first list has been answered (until then no rows mean "not yet",
    // not "none").
    bool answered() const { return answered_; }
    // Whether the newest text's whole answer is still on its way (its first screenful may be
    // on the list already).
    bool searching() const { return searching_; }

    // ---- derived
    bool snippetMode() const { return query_.startsWith(u';'); }
    std::vector<Snippet> matchingSnippets() const;
    std::optional<Clip> selectedClip() const;
    QString refreshKey() const;
    int rowCount() const;
    std::vector<LauncherText::PaletteRow> paletteActions() const;

    // ---- input
    // A new query or category reruns the search (the previous one's answer is dropped).
    void setQuery(const QString& query);
    void chooseCategory(std::optional<SmartCategory> category);
    // The launcher's key table; true when the key was consumed. Ctrl alone (no other modifier)
    // stands for the command shortcuts, Ctrl+Delete deletes the selected clip; keypad Enter
    // counts as Return; auto-repeated presses never delete.
    bool handleKey(int key, Qt::KeyboardModifiers modifiers, bool autoRepeat);
    // A click on a row: selects it and pastes it.
    void clickRow(int index);
    // A click on a palette row runs it without moving the highlight.
    void clickPaletteRow(int index);

    // ---- operations
    void refresh();
    void moveSelection(int step);
    void cycleCategory(int step);
    void quickPick(int index);
    void pasteSelected();
    void deleteSelected();
    void quickLookSelected();
    void togglePinSelected();
    void openPalette();
    void movePalette(int step);
    void runPalette();
    void closePalette();
    // Closes the whole launcher (Escape without the palette, the toggle shortcut).
    void closeLauncher() { close(); }

signals:
    void queryChanged();
    void categoryChanged();
    void listChanged();       // results, snippets or mode
    void selectionChanged();  // the index moved (scroll it into view)
    void paletteChanged();
    void searchFocusChanged();

private:
    enum class Keep { index, clipID };
    void startRefresh(Keep keep);
    void search(const QUuid& token, Keep keep);
    // Shows `clips` (before the category's filter) as the answer to the current text.
    void apply(std::vector<Clip> clips, Keep keep);
    // Adds the clips just stored to the search's answer; false when it must be read again (a
    // search on its way may have been read before they were stored).
    bool addStored(const std::vector<Clip>& stored);
    void setSelection(int selection, bool glides = false);
    void setSearchFocused(bool focused);
    void runPaletteRow(const LauncherText::PaletteRow& row, const Clip& clip);
    void lockClosed();
    // Return or a quick pick pressed before the search for the text typed has answered: the
    // list on screen is another text's, and none of its rows is what the user asked for. The
    // launcher closes at once (what is typed next goes to the program in front, as after any
    // pick), and `row` of the answer for the text as it stands is pasted once it comes.
    void pickFromAnswer(int row, bool clampToLast);
    // A search for the text typed is on its way, and the list on screen answers another text.
    bool searchingAnotherText() const;
    bool actOnKey(int key, Qt::KeyboardModifiers held, bool autoRepeat);
    // Acts on the keys held back for the answer that just landed.
    void replayWaitingKeys();
    void close();

    ClipboardController& controller_;
    Hooks hooks_;
    QString query_;
    std::optional<SmartCategory> category_;
    std::vector<Clip> results_;
    // The last answer applied before its category kept only its kinds (empty without a
    // category: the results are the answer), and the search it answered.
    std::vector<Clip> answer_;
    std::string answeredQuery_;
    int selection_ = 0;
    bool selectionGlides_ = false;
    bool showPalette_ = false;
    int paletteIndex_ = 0;
    std::optional<Clip> paletteClip_;
    std::vector<Snippet> snippets_;
    struct WaitingKey {
        int key;
        Qt::KeyboardModifiers held;
        bool autoRepeat;
    };
    std::vector<WaitingKey> waitingKeys_;  // pressed before the answer for the text typed
    RepeatClickGuard clickGuard_;          // a palette row's click, and the list's after it
    bool searchFocused_ = false;
    bool appeared_ = false;
    bool answered_ = false;
    bool searching_ = false;
    std::uint64_t opening_ = 0;        // counts resets: a load of an earlier opening is dropped
    NewestRead<std::vector<Clip>> reads_;  // the newest search, stopped when another replaces it
    // The refreshes that follow the vault's changes while the launcher is up.
    FollowingReads following_{this, [this] {
        if (appeared_) startRefresh(Keep::clipID);
    }};
};

}  // namespace tovra
