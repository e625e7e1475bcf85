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

#include "ui/chrome/SymbolIcon.h"
#include "ui/chrome/Theme.h"
#include "ui/settings/SettingsForm.h"
#include "ui/settings/SnippetsPresenter.h"

namespace tovra {
namespace {

namespace S = SnippetsPresenter;

QString qs(const std::string& text) { return QString::fromStdString(text); }
std::string ss(const QString& text) { return text.toStdString(); }

QToolButton* symbolButton(const QString& symbol, const QColor& tint, const QString& tip) {
    auto* button = new QToolButton;
    button->setAutoRaise(true);
    button->setIcon(SymbolIcon::icon(symbol, tint, 15));
    button->setToolTip(tip);
    return button;
}

}  // namespace

SnippetsSettings::SnippetsSettings(ClipboardController& controller, QWidget* parent)
    : QWidget(parent), controller_(controller) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* form = new SettingsForm(this);
    outer->addWidget(form);

    FormSection* list = form->addSection(QString::fromUtf8(S::listHeader));
    auto* rowsHolder = new QWidget;
    rows_ = new QVBoxLayout(rowsHolder);
    rows_->setContentsMargins(0, 0, 0, 0);
    rows_->setSpacing(6);
    list->addRow(rowsHolder);
    list->setFooter(QString::fromUtf8(S::listFooter));

    editor_ = form->addSection(QString::fromUtf8(S::newHeader));
    keyword_ = new QLineEdit;
    keyword_->setPlaceholderText(QString::fromUtf8(S::keywordPlaceholder));
    title_ = new QLineEdit;
    title_->setPlaceholderText(QString::fromUtf8(S::titlePlaceholder));
    body_ = new QPlainTextEdit;
    body_->setPlaceholderText(QString::fromUtf8(S::bodyPlaceholder));
    body_->setTabChangesFocus(true);
    editor_->addRow(keyword_);
    editor_->addRow(title_);
    editor_->addRow(body_);
    cancel_ = new QPushButton(QStringLiteral("Cancel"));
    commit_ = new QPushButton(QString::fromUtf8(S::addTitle));
    commit_->setDefault(false);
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
    buttons->addWidget(commit_);
    editor_->addRow(buttons);
    form->finish();

    connect(keyword_, &QLineEdit::textChanged, this, &SnippetsSettings::refreshEditor);
    connect(body_, &QPlainTextEdit::textChanged, this, [this] {
        refreshEditor();
        fitBody();
    });
    connect(cancel_, &QPushButton::clicked, this, &SnippetsSettings::clearEditor);
    connect(commit_, &QPushButton::clicked, this, [this] { save(); });
    connect(&controller_, &ClipboardController::isUnlockedChanged, this, [this] {
        if (!isVisible()) return;
        if (controller_.isUnlocked()) {
            reload(false);
        } else {
            setSnippets({});
            clearEditor();
        }
    });
    rebuildRows();
    refreshEditor();
    fitBody();
}

QString SnippetsSettings::editorHeader() const { return editor_->header()->text(); }

QStringList SnippetsSettings::shownKeywords() const {
    QStringList out;
    for (QLabel* label : findChildren<QLabel*>(QStringLiteral("snippetKeyword"))) out << label->text();
    return out;
}

void SnippetsSettings::load(const Snippet& snippet) {
    editingID_ = snippet.id;
    keyword_->setText(qs(snippet.keyword));
    title_->setText(qs(snippet.title));
    body_->setPlainText(qs(snippet.body));
    refreshEditor();
}

QFuture<void> SnippetsSettings::save() {
    // All four fields are read before anything is awaited.
    const std::optional<std::int64_t> id = editingID_;
    const std::optional<S::Normalised> texts = S::normalise(keyword_->text(), body_->toPlainText());
    const QString title = title_->text();
    if (!texts) return completedFuture();
    QFuture<void> stored = id ? controller_.updateSnippet(*id, ss(texts->keyword), ss(title), ss(texts->body))
                              : controller_.createSnippet(ss(texts->keyword), ss(title), ss(texts->body));
    Completion<void> done;
    stored.then(this, [this, done] {
        clearEditor();
        reload(false).then(this, [done] { done.finish(); });
    });
    return done.future();
}

QFuture<void> SnippetsSettings::remove(std::int64_t id) {
    Completion<void> done;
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
    rebuildRows();
    emit listReloaded();
}

void SnippetsSettings::clearEditor() {
    editingID_.reset();
    keyword_->clear();
    title_->clear();
    body_->clear();
    refreshEditor();
}

void SnippetsSettings::rebuildRows() {
    clearLayout(rows_);
    if (snippets_.empty()) {
        rows_->addWidget(captionLabel(QString::fromUtf8(S::emptyText)));
        return;
    }
    for (const Snippet& snippet : snippets_) {
        auto* row = new QWidget;
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(10);
        auto* column = new QVBoxLayout;
        column->setSpacing(1);
        auto* keyword = calloutLabel(S::keywordLine(qs(snippet.keyword)), nullptr, false);
        keyword->setObjectName(QStringLiteral("snippetKeyword"));
        QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        mono.setPointSizeF(keyword->font().pointSizeF());
        mono.setWeight(QFont::DemiBold);
        keyword->setFont(mono);
        setCaptionColor(keyword, Theme::accent());
        auto* second = captionLabel(S::secondLine(qs(snippet.title), qs(snippet.body)));
        second->setWordWrap(false);
        second->setMinimumWidth(0);
        second->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        column->addWidget(keyword);
        column->addWidget(second);
        layout->addLayout(column, 1);
        auto* edit = symbolButton(QStringLiteral("pencil"), Theme::secondaryText(), QStringLiteral("Edit"));
        auto* trash = symbolButton(QStringLiteral("trash"), Theme::danger(), QStringLiteral("Delete"));
        layout->addWidget(edit);
        layout->addWidget(trash);
        rows_->addWidget(row);
        const Snippet copy = snippet;
        connect(edit, &QToolButton::clicked, this, [this, copy] { load(copy); });
        connect(trash, &QToolButton::clicked, this, [this, id = snippet.id] { remove(id); });
    }
}

void SnippetsSettings::refreshEditor() {
    const bool editing = editingID_.has_value();
    editor_->header()->setText(QString::fromUtf8(editing ? S::editHeader : S::newHeader));
    cancel_->setVisible(editing);
    commit_->setText(QString::fromUtf8(editing ? S::saveTitle : S::addTitle));
    commit_->setEnabled(S::commitEnabled(keyword_->text(), body_->toPlainText()));
}

void SnippetsSettings::fitBody() {
    // Grows with its content from 3 to 8 lines, then scrolls.
    const int lines = std::clamp(int(body_->document()->size().height()), 3, 8);
    const int height = lines * body_->fontMetrics().lineSpacing() + 2 * int(body_->document()->documentMargin()) +
                       2 * body_->frameWidth() + 4;
    body_->setFixedHeight(height);
}

}  // namespace tovra
