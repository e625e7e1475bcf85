/*
 * Lists the stored snippets above an editor that creates or changes one. Finished loads and the
 * lock handler replace the list through setSnippets(), which brings the rows in line by snippet
 * id. The editor's mode hangs on editingID_: with an id a save updates that snippet, without one
 * it creates a new one, and either way the editor is cleared and the list loaded again. Locking
 * empties both halves; after an unlock, a visible tab loads at once and a hidden one when it is
 * next shown.
 */
#include "ui/settings/SnippetsSettings.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "controller/Settings.h"
#include "controller/ShortcutBindings.h"
#include "ui/chrome/LockedView.h"
#include "ui/chrome/SymbolIcon.h"
#include "ui/chrome/Theme.h"
#include "ui/settings/SettingsForm.h"
#include "ui/settings/SnippetsPresenter.h"

namespace tovra {
namespace {

namespace S = SnippetsPresenter;

// Snippet texts are held as UTF-8 in std::string; both conversions use that encoding.
QString qs(const std::string& text) { return QString::fromStdString(text); }
std::string ss(const QString& text) { return text.toStdString(); }

// Made without a parent; adding it to the row's layout gives it one, and the row then owns it.
QToolButton* symbolButton(const QString& symbol, const QColor& tint, const QString& tip) {
    auto* button = new QToolButton;
    button->setAutoRaise(true);
    button->setIcon(SymbolIcon::icon(symbol, tint, 15));
    button->setToolTip(tip);
    return button;
}

}  // namespace

SnippetsSettings::SnippetsSettings(ClipboardController& controller, Settings& settings,
                                   const AccessibilityPreferences* preferences, QWidget* parent)
    : QWidget(parent), controller_(controller), settings_(settings) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* form = new SettingsForm(this);
    outer->addWidget(form);

    FormSection* list = form->addSection(QString::fromUtf8(S::listHeader));
    // The holder stacks the empty note, the locked view and the rows; syncRows() picks what shows
    // by visibility.
    auto* rowsHolder = new QWidget;
    auto* rowsLayout = new QVBoxLayout(rowsHolder);
    rowsLayout->setContentsMargins(0, 0, 0, 0);
    rowsLayout->setSpacing(6);
    empty_ = captionLabel(S::emptyText(ShortcutBindings::keysText(settings_, ShortcutName::quickPaste)));
    rowsLayout->addWidget(empty_);
    // While the vault is locked the list is no empty list: the popover's words and its Unlock.
    locked_ = new LockedView(preferences,
                             LockedView::Look{.markSize = 0, .titlePixels = 13, .textPixels = 11, .spacing = 6,
                                              .margins = {0, 4, 0, 4}, .buttonWidth = 160});
    locked_->follow(controller_);
    rowsLayout->addWidget(locked_);
    rowsLayout->addWidget(rows_.column());
    list->addRow(rowsHolder);
    list->setFooter(QString::fromUtf8(S::listFooter));

    editor_ = form->addSection(QString::fromUtf8(S::newHeader));
    keyword_ = new QLineEdit;
    keyword_->setPlaceholderText(QString::fromUtf8(S::keywordPlaceholder));
    title_ = new QLineEdit;
    title_->setPlaceholderText(QString::fromUtf8(S::titlePlaceholder));
    body_ = new ExactPlainTextEdit;
    body_->setPlaceholderText(QString::fromUtf8(S::bodyPlaceholder));
    body_->setTabChangesFocus(true);
    editor_->addRow(keyword_);
    editor_->addRow(title_);
    editor_->addRow(body_);
    cancel_ = new QPushButton(QStringLiteral("Cancel"));
    commit_ = new QPushButton(QString::fromUtf8(S::addTitle));
    commit_->setDefault(false);
    // A dialog presses an auto-default button when Return is typed in a line edit; with both flags
    // off, this button is not pressed that way.
    commit_->setAutoDefault(false);
    // Prominent while it can be pressed; the disabled look stays the palette's own grey.
    QPalette prominent = commit_->palette();
    for (const auto group : {QPalette::Active, QPalette::Inactive}) {
        prominent.setColor(group, QPalette::Button, Theme::accent());
        prominent.setColor(group, QPalette::ButtonText, Theme::onAccent());
    }
    commit_->setPalette(prominent);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cancel_);
    buttons->addStretch(1);
    // Why the commit button can't be pressed while the vault is locked: a snippet saved then
    // would go nowhere.
    lockedNote_ = captionLabel(QString::fromUtf8(S::lockedNote));
    buttons->addWidget(lockedNote_);
    buttons->addWidget(commit_);
    editor_->addRow(buttons);
    form->finish();

    // The title is not watched: it may be empty and has no say in whether the commit button is
    // enabled.
    connect(keyword_, &QLineEdit::textChanged, this, &SnippetsSettings::refreshEditor);
    connect(body_, &QPlainTextEdit::textChanged, this, [this] {
        refreshEditor();
        fitBody();
    });
    connect(cancel_, &QPushButton::clicked, this, &SnippetsSettings::clearEditor);
    connect(commit_, &QPushButton::clicked, this, [this] { save(); });
    connect(&settings_, &Settings::changed, this, [this](const QString& key) {
        if (ShortcutBindings::isBindingKey(key))
            empty_->setText(S::emptyText(ShortcutBindings::keysText(settings_, ShortcutName::quickPaste)));
    });
    connect(&controller_, &ClipboardController::isUnlockedChanged, this, [this] {
        if (!controller_.isUnlocked()) {
            // Also while another tab is shown: nothing of the vault stays in the editor once
            // it is locked or wiped.
            setSnippets({});
            clearEditor();
            return;
        }
        // The list is still empty at this point; this swaps the locked view for the empty note
        // until a load brings the rows.
        syncRows();
        refreshEditor();
        if (isVisible()) reload(false);
    });
    // Nothing is loaded yet: these calls settle visibility, button state and height. The first
    // load comes from showEvent() or an unlock.
    syncRows();
    refreshEditor();
    fitBody();
}

QString SnippetsSettings::editorHeader() const { return editor_->header()->text(); }

QStringList SnippetsSettings::shownKeywords() const {
    QStringList out;
    for (const Snippet& snippet : snippets_) {
        if (QWidget* shown = rows_.row(snippet.id)) out << shown->findChild<QLabel*>(QStringLiteral("snippetKeyword"))->text();
    }
    return out;
}

QToolButton* SnippetsSettings::editButton(std::int64_t id) const {
    QWidget* shown = rows_.row(id);
    return shown ? shown->findChild<QToolButton*>(QStringLiteral("editSnippet")) : nullptr;
}

QToolButton* SnippetsSettings::deleteButton(std::int64_t id) const {
    QWidget* shown = rows_.row(id);
    return shown ? shown->findChild<QToolButton*>(QStringLiteral("deleteSnippet")) : nullptr;
}

void SnippetsSettings::loadByID(std::int64_t id) {
    // The snippet as the list holds it now, not as it was when the row was made.
    const auto it = std::find_if(snippets_.begin(), snippets_.end(), [id](const Snippet& s) { return s.id == id; });
    // An id that has left the list since the click is ignored, and the editor keeps what it holds.
    if (it != snippets_.end()) load(*it);
}

void SnippetsSettings::load(const Snippet& snippet) {
    // Set before the texts: changing the keyword runs refreshEditor() at once through textChanged,
    // and it must already see the editing mode.
    editingID_ = snippet.id;
    keyword_->setText(qs(snippet.keyword));
    title_->setText(qs(snippet.title));
    body_->setExactText(qs(snippet.body));
    // Needed although the fields signal their changes: a keyword equal to the one already there
    // emits nothing, and the header and Cancel would then depend on the body alone.
    refreshEditor();
}

QFuture<void> SnippetsSettings::save() {
    // Nothing to store it in: the typed snippet stays in the editor.
    if (!controller_.isUnlocked()) return completedFuture();
    // All four fields are read before anything is awaited.
    const std::optional<std::int64_t> id = editingID_;
    const std::optional<S::Normalised> texts = S::normalise(keyword_->text(), body_->exactText());
    const QString title = title_->text();
    // Stricter than the button's test. A keyword of ";" enables the button, but removing the
    // semicolon leaves nothing, so the save ends here with the fields as typed. A keyword of "
    // ;sig " passes and is stored as "sig".
    if (!texts) return completedFuture();
    QFuture<void> stored = id ? controller_.updateSnippet(*id, ss(texts->keyword), ss(title), ss(texts->body))
                              : controller_.createSnippet(ss(texts->keyword), ss(title), ss(texts->body));
    Completion<void> done;
    // With this widget as context the continuation runs in its thread, and is dropped if the
    // widget is destroyed first. The editor is cleared after the store has finished, not when the
    // button is pressed.
    stored.then(this, [this, done] {
        clearEditor();
        // Not bound to the appearance, so the new list is applied even if the tab was hidden
        // meanwhile. The caller's future ends after that.
        reload(false).then(this, [done] { done.finish(); });
    });
    return done.future();
}

QFuture<void> SnippetsSettings::remove(std::int64_t id) {
    Completion<void> done;
    // The returned future covers the reload too, so a caller waiting on it finds the list already
    // replaced.
    controller_.deleteSnippet(id).then(this, [this, done] { reload(false).then(this, [done] { done.finish(); }); });
    return done.future();
}

void SnippetsSettings::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    reload(true);
}

void SnippetsSettings::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    ++appearance_;
}

// A load bound to the appearance remembers the counter at its start. Started at 4, it finds 5 if
// the tab was hidden before it finished, and its result is dropped; showing the tab again starts
// another. Loads after a save, a removal or an unlock pass false and are applied regardless.
QFuture<void> SnippetsSettings::reload(bool boundToAppearance) {
    const std::uint64_t appearance = appearance_;
    // No reload token: every finished load replaces the list, in the order loads finish.
    return controller_.loadSnippets().then(this, [this, boundToAppearance, appearance](std::vector<Snippet> snippets) {
        if (boundToAppearance && appearance != appearance_) return;
        setSnippets(std::move(snippets));
    });
}

void SnippetsSettings::setSnippets(std::vector<Snippet> snippets) {
    snippets_ = std::move(snippets);
    syncRows();
    emit listReloaded();
}

void SnippetsSettings::clearEditor() {
    editingID_.reset();
    keyword_->clear();
    title_->clear();
    body_->clear();
    refreshEditor();
}

// Rows are matched to snippets by id. One callback builds a row with blank labels, the other
// writes the texts, so the wording of a row can change without building it anew.
void SnippetsSettings::syncRows() {
    std::vector<std::int64_t> ids;
    for (const Snippet& snippet : snippets_) ids.push_back(snippet.id);
    // The search result is dereferenced unchecked, so the id must be in snippets_. The ids handed
    // to the rows are collected from that same list just above.
    const auto snippet = [this](std::int64_t id) -> const Snippet& {
        return *std::find_if(snippets_.begin(), snippets_.end(), [id](const Snippet& s) { return s.id == id; });
    };
    rows_.sync(
        ids,
        [this](std::int64_t id) {
            auto* row = new QWidget;
            auto* layout = new QHBoxLayout(row);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->setSpacing(10);
            auto* column = new QVBoxLayout;
            column->setSpacing(1);
            auto* keyword = calloutLabel(QString(), nullptr, false);
            keyword->setObjectName(QStringLiteral("snippetKeyword"));
            QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
            // The fixed-width family comes from the system, but the size is taken from the label
            // so that the keyword matches the other callout texts.
            mono.setPointSizeF(keyword->font().pointSizeF());
            mono.setWeight(QFont::DemiBold);
            keyword->setFont(mono);
            setCaptionColor(keyword, Theme::accent());
            // Cut at the row's end like the line below: a long keyword must not widen the form
            // past the window, its buttons out of reach.
            keyword->setMinimumWidth(0);
            keyword->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            auto* second = captionLabel(QString());
            second->setObjectName(QStringLiteral("snippetSecondLine"));
            second->setWordWrap(false);
            second->setMinimumWidth(0);
            second->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            column->addWidget(keyword);
            column->addWidget(second);
            // The stretch gives the text column the spare width, while the two buttons keep their
            // own size.
            layout->addLayout(column, 1);
            auto* edit = symbolButton(QStringLiteral("pencil"), Theme::secondaryText(), QStringLiteral("Edit"));
            edit->setObjectName(QStringLiteral("editSnippet"));
            auto* trash = symbolButton(QStringLiteral("trash"), Theme::danger(), QStringLiteral("Delete"));
            trash->setObjectName(QStringLiteral("deleteSnippet"));
            layout->addWidget(edit);
            layout->addWidget(trash);
            // Captures the id, not the snippet: replacing the list would leave a reference into
            // the old vector dangling.
            connect(edit, &QToolButton::clicked, this, [this, id] { loadByID(id); });
            // The rows below move up: a double click's second click would delete the next.
            connect(trash, &QToolButton::clicked, this, [this, id] {
                if (clickGuard_.admit()) remove(id);
            });
            return row;
        },
        [&snippet](QWidget* row, std::int64_t id) {
            const Snippet& shown = snippet(id);
            row->findChild<QLabel*>(QStringLiteral("snippetKeyword"))->setText(S::keywordLine(qs(shown.keyword)));
            row->findChild<QLabel*>(QStringLiteral("snippetSecondLine"))
                ->setText(S::secondLine(qs(shown.title), qs(shown.body)));
        });
    const bool locked = !controller_.isUnlocked();
    // An empty list has two readings: unlocked it means there are no snippets to show, locked that
    // they can't be read, and then the locked view takes the note's place.
    empty_->setVisible(snippets_.empty() && !locked);
    locked_->setVisible(locked);
    rows_.column()->setVisible(!snippets_.empty());
}

// Works out the whole editor state afresh from editingID_, the lock and the two required fields,
// so it can be called after a change to any of them, in any order.
void SnippetsSettings::refreshEditor() {
    const bool editing = editingID_.has_value();
    const bool unlocked = controller_.isUnlocked();
    const bool committable = unlocked && S::commitEnabled(keyword_->text(), body_->exactText());
    // A button going away under the keyboard focus hands it down the focus chain, to the first
    // row's Edit button, and the form scrolls up to it: after "Add Snippet" the next keys
    // would edit (or delete) another snippet. The focus goes back to the keyword instead.
    if ((commit_->hasFocus() && !committable) || (cancel_->hasFocus() && !editing))
        keyword_->setFocus(Qt::OtherFocusReason);
    // The calls from here on may hide or disable the focused button. They must follow the focus
    // test above, because a button that is hidden or disabled has already lost the focus.
    editor_->header()->setText(QString::fromUtf8(editing ? S::editHeader : S::newHeader));
    cancel_->setVisible(editing);
    commit_->setText(QString::fromUtf8(editing ? S::saveTitle : S::addTitle));
    commit_->setEnabled(committable);
    lockedNote_->setVisible(!unlocked);
}

void SnippetsSettings::fitBody() {
    // Grows with its content from 3 to 8 lines, then scrolls.
    const int lines = std::clamp(int(body_->document()->size().height()), 3, 8);
    // Turns lines into pixels. With 3 lines of 16, a document margin of 4 and a frame of 1, this
    // is 48 + 8 + 2 + 4 = 62.
    const int height = lines * body_->fontMetrics().lineSpacing() + 2 * int(body_->document()->documentMargin()) +
                       2 * body_->frameWidth() + 4;
    body_->setFixedHeight(height);
}

}  // namespace tovra
