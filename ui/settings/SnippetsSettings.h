#pragma once
#include <QFuture>
#include <QWidget>

#include <optional>
#include <vector>

#include "controller/ClipboardController.h"
#include "ui/settings/ExactPlainTextEdit.h"
#include "ui/chrome/RepeatClickGuard.h"
#include "ui/settings/KeyedRows.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace tovra {

class AccessibilityPreferences;
class FormSection;
class LockedView;
class Settings;

// The Snippets tab: the stored snippets as a list, an editor below it that makes a new
// snippet or changes the one loaded into it, and deletion from the list. A lock empties the
// list and the editor.
class SnippetsSettings : public QWidget {
    Q_OBJECT
public:
    // `settings`: the launcher's shortcut the empty list names; `preferences` (may be null):
    // how the locked view's Unlock button moves.
    SnippetsSettings(ClipboardController& controller, Settings& settings,
                     const AccessibilityPreferences* preferences = nullptr, QWidget* parent = nullptr);

    const std::vector<Snippet>& snippets() const { return snippets_; }
    std::optional<std::int64_t> editingID() const { return editingID_; }
    QLineEdit* keywordField() const { return keyword_; }
    QLineEdit* titleField() const { return title_; }
    ExactPlainTextEdit* bodyField() const { return body_; }
    QPushButton* commitButton() const { return commit_; }
    QPushButton* cancelButton() const { return cancel_; }
    // Beside the commit button while the vault is locked: why it can't be pressed.
    QLabel* lockedNote() const { return lockedNote_; }
    QString editorHeader() const;
    // The list's empty state, and what shows instead while the vault is locked.
    QLabel* emptyLabel() const { return empty_; }
    LockedView* lockedView() const { return locked_; }
    // The rows' first lines as shown, in order.
    QStringList shownKeywords() const;
    // The row of a listed snippet (null when not listed) and its edit and delete buttons.
    QWidget* row(std::int64_t id) const { return rows_.row(id); }
    QToolButton* editButton(std::int64_t id) const;
    QToolButton* deleteButton(std::int64_t id) const;

    // Opens a snippet in the editor.
    void load(const Snippet& snippet);
    // Stores the editor's snippet; the future ends when the list was reloaded (or nothing
    // was stored).
    QFuture<void> save();
    QFuture<void> remove(std::int64_t id);

signals:
    // The list was replaced by a finished load.
    void listReloaded();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    RepeatClickGuard clickGuard_;  // the rows' remove buttons
    QFuture<void> reload(bool boundToAppearance);
    void setSnippets(std::vector<Snippet> snippets);
    void clearEditor();
    void syncRows();
    void loadByID(std::int64_t id);
    void refreshEditor();
    void fitBody();

    ClipboardController& controller_;
    Settings& settings_;
    std::vector<Snippet> snippets_;
    std::optional<std::int64_t> editingID_;
    // Bumped when the tab goes away: a load started by its showing then applies nothing.
    std::uint64_t appearance_ = 0;

    QLabel* empty_;
    LockedView* locked_;
    KeyedRows<std::int64_t> rows_{6};
    FormSection* editor_;
    QLineEdit* keyword_;
    QLineEdit* title_;
    ExactPlainTextEdit* body_;
    QPushButton* cancel_;
    QPushButton* commit_;
    QLabel* lockedNote_;
};

}  // namespace tovra
