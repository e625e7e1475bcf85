/*
 * Lays out the whole question in the constructor, from the symbol down to the buttons, and only
 * then measures it to fix the window's size. Both buttons end in QDialog's own slots, so the
 * answer travels through the dialog's result and the sheet stores none itself.
 */
#include "ui/onboarding/ConfirmationSheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/chrome/FrostedSurface.h"
#include "ui/chrome/Theme.h"
#include "ui/onboarding/SurfaceWidgets.h"

namespace tovra {

ConfirmationSheet::ConfirmationSheet(const QString& question, const QString& explanation, const QString& confirmTitle,
                                     AccessibilityPreferences& preferences, WindowSystem& windowSystem, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setWindowModality(Qt::WindowModal);
    setWindowTitle(question);
    // Sized below, once the texts are laid out at the sheet's width.
    FrostedSurface* backdrop = surface::frostedWindow(*this, QSize(width, 1), preferences, windowSystem);
    auto* layout = new QVBoxLayout(backdrop);
    layout->setContentsMargins(24, 24, 24, 20);
    layout->setSpacing(10);
    layout->addWidget(surface::symbol(QStringLiteral("trash"), 32, Theme::danger()));
    question_ = surface::text(question, surface::title2, QFont::DemiBold, Theme::primaryText());
    question_->setWordWrap(true);
    layout->addWidget(question_);
    QLabel* detail = surface::text(explanation, surface::body, QFont::Normal, Theme::secondaryText());
    detail->setWordWrap(true);
    layout->addWidget(detail);
    layout->addSpacing(8);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    buttons->addStretch(1);
    cancel_ = surface::borderlessButton(QStringLiteral("Cancel"));
    cancel_->setDefault(true);
    buttons->addWidget(cancel_);
    // Its style sheet is extended below, not replaced: setStyleSheet drops what was set before,
    // and the button's shape would go with it.
    confirm_ = surface::prominentButton(confirmTitle);
    // The destructive choice in the danger colour, shaped like every prominent button.
    confirm_->setStyleSheet(confirm_->styleSheet() + QStringLiteral("QPushButton { background: %1; color: white; }")
                                                         .arg(Theme::danger().name()));
    buttons->addWidget(confirm_);
    layout->addLayout(buttons);
    // finished() carries QDialog::Rejected (0) after Cancel and QDialog::Accepted (1) after the
    // destructive button.
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(confirm_, &QPushButton::clicked, this, &QDialog::accept);

    // Wrapped text grows taller as it gets narrower, so the height is asked for at exactly 380
    // pixels; a plain size hint could cut off the last lines. This has to follow the last widget
    // added, and it replaces the provisional height of 1 given to frostedWindow.
    setFixedSize(width, layout->hasHeightForWidth() ? layout->totalHeightForWidth(width) : layout->totalSizeHint().height());
}

QString ConfirmationSheet::question() const { return question_->text(); }

}  // namespace tovra
