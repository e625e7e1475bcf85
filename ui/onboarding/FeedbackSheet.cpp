/*
 * Shows a feedback form as a thin view over a model that holds the state. User input goes from the
 * widgets into the model's setters, and the model's changed() comes back to sync(), which writes
 * the state into the widgets. Closing takes a similar detour: buttons, Escape and the window
 * manager ask the model, and only its dismissRequested() runs dismiss(), which closes and deletes
 * the sheet. Form and thank-you view are both built up front and swapped by visibility.
 */
#include "ui/onboarding/FeedbackSheet.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include <buildvalues/BuildValues.h>

#include "ui/chrome/FrostedSurface.h"
#include "ui/chrome/Theme.h"
#include "ui/chrome/ViewText.h"
#include "ui/onboarding/FeedbackSpinner.h"
#include "ui/onboarding/SurfaceWidgets.h"

namespace tovra {
namespace {

// A segmented picker: checkable buttons in a row, one exclusive group, with its label before it.
QWidget* segmented(const QString& label, const QStringList& titles, QButtonGroup* group) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addWidget(surface::text(label, surface::callout, QFont::Normal, Theme::primaryText()));
    auto* segments = new QHBoxLayout;
    segments->setSpacing(0);
    // The position in `titles` becomes the button's id in the group, and the callers turn that id
    // back into a kind or a rating, so the order of the titles matters.
    for (int i = 0; i < titles.size(); ++i) {
        auto* button = new QPushButton(titles[i]);
        button->setCheckable(true);
        button->setAutoDefault(false);
        // Only the outer ends are rounded, so the row reads as one control: of three titles, 0
        // gets the left corners, 1 none and 2 the right ones.
        const char* corners = i == 0 ? "border-top-left-radius: 6px; border-bottom-left-radius: 6px;"
                              : i == titles.size() - 1 ? "border-top-right-radius: 6px; border-bottom-right-radius: 6px;"
                                                       : "";
        button->setStyleSheet(QStringLiteral("QPushButton { background: rgba(255,255,255,0.08); color: #e8e8e8; border: none;"
                                             " padding: 4px 10px; font-size: 12px; %1 }"
                                             "QPushButton:checked { background: rgb(217,246,157); color: #1b2410; }")
                                  .arg(QString::fromLatin1(corners)));
        group->addButton(button, i);
        segments->addWidget(button);
    }
    layout->addLayout(segments);
    layout->addStretch(1);
    row->setAccessibleName(label);
    return row;
}

}  // namespace

FeedbackSheet::FeedbackSheet(FeedbackTransport& transport, AccessibilityPreferences& preferences,
                             WindowSystem& windowSystem, QWidget* parent)
    : FeedbackSheet(transport, preferences, windowSystem, viewText(build::supportEmail), parent) {}

// The model is built before the body runs, since the widgets below take their first texts from it
// and their handlers call into it.
FeedbackSheet::FeedbackSheet(FeedbackTransport& transport, AccessibilityPreferences& preferences,
                             WindowSystem& windowSystem, QString supportEmail, QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      // The build is this program's bundle: its version is the one a report names.
      model_(transport, std::move(supportEmail), viewText(build::applicationVersion)) {
    // Set before the sheet is shown: Qt applies a changed modality to a visible window only after
    // it is hidden and shown again.
    setWindowModality(Qt::WindowModal);
    setWindowTitle(QStringLiteral("Feedback"));
    FrostedSurface* backdrop = surface::frostedWindow(*this, QSize(470, 540), preferences, windowSystem);
    auto* layout = new QVBoxLayout(backdrop);
    // Leaves 414 × 484 of the 470 × 540 panel. With the attribution link showing, two gaps of 20
    // leave 444 pixels of height for the header, the form and the link together.
    layout->setContentsMargins(28, 28, 28, 28);
    layout->setSpacing(20);

    auto* header = new QHBoxLayout;
    header->addWidget(surface::text(QString::fromUtf8(FeedbackSheetModel::headerText), surface::caption, QFont::DemiBold,
                                    Theme::secondaryText()));
    header->addStretch(1);
    close_ = surface::borderlessButton(QString::fromUtf8(FeedbackSheetModel::closeTitle));
    close_->setObjectName(QStringLiteral("close"));
    // Asks the model instead of calling close(), so the model can still turn the request down.
    connect(close_, &QPushButton::clicked, this, [this] { model_.requestDismiss(); });
    header->addWidget(close_);
    layout->addLayout(header);

    form_ = buildForm();
    thanks_ = buildThanks();
    // Both views get the same stretch, but a hidden widget takes no room in a layout, so the
    // visible one has the space to itself.
    layout->addWidget(form_, 1);
    layout->addWidget(thanks_, 1);

    attribution_ = surface::linkButton(model_.attributionText());
    attribution_->setObjectName(QStringLiteral("attribution"));
    // The address is read at the click, not when the link is built, so it follows the model.
    connect(attribution_, &QPushButton::clicked, this,
            [this] { QDesktopServices::openUrl(QUrl(model_.attributionUrl())); });
    layout->addWidget(attribution_, 0, Qt::AlignLeft);

    connect(&model_, &FeedbackSheetModel::changed, this, &FeedbackSheet::sync);
    connect(&model_, &FeedbackSheetModel::dismissRequested, this, &FeedbackSheet::dismiss);
    // Gives the widgets their first state; without it both views would appear together and no
    // segment would be checked. It uses nearly every widget pointer, so it must stay after the
    // last one is created.
    sync();
}

FeedbackSheet::~FeedbackSheet() = default;

QWidget* FeedbackSheet::buildForm() {
    auto* form = new QWidget;
    auto* layout = new QVBoxLayout(form);
    layout->setContentsMargins(0, 0, 0, 0);
    // Tighter than the sheet's own spacing: with a failure message showing, every item must
    // still fit the fixed frame.
    layout->setSpacing(12);
    layout->addWidget(surface::text(QString::fromUtf8(FeedbackSheetModel::formTitle), surface::largeTitle, QFont::Medium,
                                    Theme::primaryText()));

    kinds_ = new QButtonGroup(this);
    QStringList kindLabels;
    for (const auto& kind : FeedbackSheetModel::kinds) kindLabels << QString::fromUtf8(kind.label);
    layout->addWidget(segmented(QString::fromUtf8(FeedbackSheetModel::kindPickerLabel), kindLabels, kinds_));
    // idClicked comes from user clicks only, not from setChecked(), so sync() can check a segment
    // without calling back into the model. The id indexes `kinds` directly because the labels were
    // added in that same order.
    connect(kinds_, &QButtonGroup::idClicked, this,
            [this](int id) { model_.setKind(QString::fromUtf8(FeedbackSheetModel::kinds[static_cast<std::size_t>(id)].rawValue)); });

    message_ = new QPlainTextEdit;
    message_->setObjectName(QStringLiteral("message"));
    message_->setAccessibleName(QString::fromUtf8(FeedbackSheetModel::messageAccessibilityLabel));
    message_->setFixedHeight(115);
    message_->setStyleSheet(QStringLiteral("QPlainTextEdit { background: rgba(255,255,255,0.10); border: none;"
                                           " border-radius: 12px; padding: 8px; font-size: 13px; color: #f0f0f0; }"));
    // Also fires when sync() replaces the text, so the model then gets its own value back.
    connect(message_, &QPlainTextEdit::textChanged, this, [this] { model_.setMessage(message_->toPlainText()); });
    layout->addWidget(message_);

    email_ = new QLineEdit;
    email_->setObjectName(QStringLiteral("email"));
    email_->setPlaceholderText(QString::fromUtf8(FeedbackSheetModel::emailPlaceholder));
    email_->setStyleSheet(QStringLiteral("QLineEdit { background: rgba(255,255,255,0.06); border: 1px solid rgba(255,255,255,0.16);"
                                         " border-radius: 6px; padding: 5px 7px; font-size: 13px; color: #f0f0f0; }"
                                         "QLineEdit:focus { border-color: rgba(217,246,157,0.7); }"));
    connect(email_, &QLineEdit::textChanged, this, [this](const QString& text) { model_.setEmail(text); });
    layout->addWidget(email_);

    ratings_ = new QButtonGroup(this);
    layout->addWidget(segmented(QString::fromUtf8(FeedbackSheetModel::ratingPickerLabel), FeedbackSheetModel::ratingLabels(),
                                ratings_));
    // The id is the rating itself: the first segment passes 0, which a report treats as no rating,
    // and the fourth passes 3.
    connect(ratings_, &QButtonGroup::idClicked, this, [this](int id) { model_.setRating(id); });

    QLabel* note = surface::text(QString::fromUtf8(FeedbackSheetModel::privacyNote), surface::caption, QFont::Normal,
                                 Theme::secondaryText());
    note->setWordWrap(true);
    layout->addWidget(note);

    // Starts empty and is filled by sync(). While hidden it takes no height, so the rows below
    // move down only when there is a failure to show.
    error_ = surface::text(QString(), surface::callout, QFont::Normal, QColor(255, 105, 97));
    error_->setObjectName(QStringLiteral("error"));
    error_->setWordWrap(true);
    layout->addWidget(error_);

    auto* sendRow = new QHBoxLayout;
    sendRow->addStretch(1);
    progress_ = new FeedbackSpinner;
    sendRow->addWidget(progress_, 0, Qt::AlignVCenter);
    send_ = surface::prominentButton(QString::fromUtf8(FeedbackSheetModel::sendTitle));
    send_->setObjectName(QStringLiteral("send"));
    connect(send_, &QPushButton::clicked, this, [this] { model_.submit(); });
    sendRow->addWidget(send_, 0, Qt::AlignVCenter);
    layout->addLayout(sendRow);
    // Takes up the spare height, keeping the rows together at the top whether or not the error
    // shows.
    layout->addStretch(1);
    return form;
}

QWidget* FeedbackSheet::buildThanks() {
    auto* thanks = new QWidget;
    auto* layout = new QVBoxLayout(thanks);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(20);
    // Together with the stretch after the texts, this centres the symbol and the two lines in the
    // space above "Done", which stays at the bottom.
    layout->addStretch(1);
    layout->addWidget(surface::symbol(QString::fromUtf8(FeedbackSheetModel::thanksSymbol), 44, Theme::accent()));
    layout->addWidget(surface::text(QString::fromUtf8(FeedbackSheetModel::thanksTitle), surface::largeTitle, QFont::Medium,
                                    Theme::primaryText()));
    layout->addWidget(surface::text(QString::fromUtf8(FeedbackSheetModel::thanksDetail), surface::body, QFont::Normal,
                                    Theme::secondaryText()));
    layout->addStretch(1);
    done_ = surface::prominentButton(QString::fromUtf8(FeedbackSheetModel::doneTitle));
    done_->setObjectName(QStringLiteral("done"));
    connect(done_, &QPushButton::clicked, this, [this] { model_.requestDismiss(); });
    layout->addWidget(done_, 0, Qt::AlignLeft);
    return thanks;
}

// Rewrites every model-driven widget on each change instead of tracking what changed, so it must
// be harmless to run repeatedly, even from inside a text edit's own signal. A new widget that
// depends on the model is updated here.
void FeedbackSheet::sync() {
    const bool sent = model_.sent();
    form_->setVisible(!sent);
    thanks_->setVisible(sent);
    close_->setEnabled(model_.canDismiss());

    // Checking one button unchecks the others in its exclusive group. A kind that matches no entry
    // leaves the selection as it was.
    for (std::size_t i = 0; i < FeedbackSheetModel::kinds.size(); ++i)
        if (model_.kind() == QString::fromUtf8(FeedbackSheetModel::kinds[i].rawValue))
            kinds_->button(static_cast<int>(i))->setChecked(true);
    // button() returns null for an id the group does not have, in which case the selection stays.
    if (QAbstractButton* rating = ratings_->button(model_.rating())) rating->setChecked(true);
    // A delivered report empties the fields whatever they hold.
    if (message_->toPlainText() != model_.message()) message_->setPlainText(model_.message());
    // Both fields are written only when they differ. Rewriting them on every keystroke would move
    // the cursor while the user types and, in the message, clear the undo history; the comparison
    // also ends the round trip through textChanged.
    if (email_->text() != model_.email()) email_->setText(model_.email());

    error_->setVisible(model_.error().has_value());
    error_->setText(model_.error().value_or(QString()));
    progress_->setVisible(model_.sending());
    send_->setText(model_.sendButtonTitle());
    send_->setEnabled(model_.sendEnabled());
    attribution_->setText(model_.attributionText());
    attribution_->setVisible(model_.showAttribution());
}

void FeedbackSheet::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Show events come again when the sheet is hidden and shown or restored from minimised, so the
    // flag lets the model start once, and not at all for a sheet that is never shown.
    if (started_) return;
    started_ = true;
    model_.start();
}

void FeedbackSheet::dismiss() {
    // Must be set before close(), which delivers the close event before it returns: closeEvent()
    // would otherwise refuse it and send another request to the model.
    dismissing_ = true;
    close();
    emit dismissed();
    // Deferred because this runs inside a signal of model_, a member of the sheet, and often
    // inside a child button's click; deleting at once would destroy objects still in use.
    // Receivers of dismissed() called directly still find the sheet alive.
    deleteLater();
}

void FeedbackSheet::closeEvent(QCloseEvent* event) {
    if (dismissing_) {
        event->accept();
        return;
    }
    // The window manager's close asks like "Close" does, and is refused while sending.
    event->ignore();
    // If the model agrees, dismiss() follows through its signal; if not, the ignored event leaves
    // the sheet open.
    model_.requestDismiss();
}

void FeedbackSheet::keyPressEvent(QKeyEvent* event) {
    // The sheet is a plain QWidget, without QDialog's built-in handling of Escape, so the key is
    // routed to the model here.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        model_.requestDismiss();
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace tovra
