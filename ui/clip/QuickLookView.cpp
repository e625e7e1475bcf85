/*
 * Builds a fixed-size panel for one clip: a replaceable content box above a footer that stays. The
 * constructor draws what is known at once through rebuild(), and the first showEvent() starts
 * load(), whose asynchronous results land in image_ and failed_, colorFormats_ or text_. content()
 * derives the state to show from the clip and those members, so they must be set before rebuild()
 * runs; a full text goes straight into the live text view instead. Closing and pasting are left to
 * the owner's callbacks.
 */
#include "ui/clip/QuickLookView.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "controller/ClipboardController.h"
#include "ui/chrome/ClipFormat.h"
#include "ui/chrome/FrostedSurface.h"
#include "ui/chrome/PressableButtonStyle.h"
#include "ui/chrome/SymbolIcon.h"
#include "ui/chrome/Theme.h"
#include "ui/clip/AppIconCache.h"
#include "ui/clip/ClipMedia.h"
#include "ui/clip/ClipTextView.h"
#include "ui/clip/ClipViewContext.h"
#include "ui/clip/ClipViewPieces.h"
#include "ui/clip/ClipViewText.h"
#include "ui/clip/PreparedText.h"
#include "ui/clip/SourceBadge.h"

namespace tovra {
namespace {

// A little over the 564 that the panel's width of 600 leaves between side margins of 18.
constexpr int pictureSize = 580;
using ClipViewText::KindGroup;

// The colour is written as #AARRGGBB, because plain name() would drop its alpha.
QString separator() {
    return QStringLiteral("<span style=\"color:%1\"> \u00B7 </span>").arg(quaternaryColor().name(QColor::HexArgb));
}

}  // namespace

// The clip is copied, but the context is kept by reference and must outlive the panel. Both
// callbacks are called without a check, so neither may be empty.
QuickLookView::QuickLookView(ClipViewContext& context, const Clip& clip, std::function<void()> onClose,
                             std::function<void()> onPaste, QWidget* parent)
    : QWidget(parent), context_(context), clip_(clip), onClose_(std::move(onClose)), onPaste_(std::move(onPaste)) {
    setFixedSize(600, 480);
    // The panel takes the keyboard focus itself, and its buttons refuse it, so that after a click
    // on one of them Escape and Return still reach keyPressEvent().
    setFocusPolicy(Qt::StrongFocus);
    auto* surface = new FrostedSurface(context_.accessibility, context_.windowSystem, this);
    surface->setCornerRadius(18);
    surface->setGeometry(rect());
    auto* column = new QVBoxLayout(surface);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // A layout of its own lets rebuild() swap the content without touching the divider or footer.
    // Its stretch of 1 gives it the height those two leave over.
    contentLayout_ = new QVBoxLayout;
    contentLayout_->setContentsMargins(0, 0, 0, 0);
    column->addLayout(contentLayout_, 1);
    column->addWidget(makeDivider(0.5, surface));

    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(16, 11, 16, 11);
    footer->setSpacing(9);
    auto* badge = new SourceBadgeWidget(context_.appIcons, 18, surface);
    badge->setClip(clip_);
    footer->addWidget(badge);
    footer_ = new QLabel(surface);
    footer_->setTextFormat(Qt::RichText);
    QFont small = footer_->font();
    small.setPixelSize(12);
    footer_->setFont(small);
    footer->addWidget(footer_);
    footer->addStretch();
    closeButton_ = new QPushButton(QStringLiteral("Close"), surface);
    closeButton_->setFlat(true);
    closeButton_->setFont(small);
    closeButton_->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; padding: 4px 6px; }")
                                    .arg(secondaryColor().name(QColor::HexArgb)));
    closeButton_->setFocusPolicy(Qt::NoFocus);
    footer->addWidget(closeButton_);
    copyButton_ = new QPushButton(SymbolIcon::icon(QStringLiteral("square.on.square"), Theme::onAccent(), 12),
                                  QStringLiteral("Copy"), surface);
    copyButton_->setToolTip(QStringLiteral("Copy to clipboard (press \u23CE to paste instead)"));
    copyButton_->setFocusPolicy(Qt::NoFocus);
    copyButton_->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; font-weight: 600; border: none; border-radius: 13px; padding: 6px 13px;"
                       " background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 %2, stop:0.5 %3, stop:1 %4); }")
            .arg(Theme::onAccent().name(), Theme::accentSoft().name(), Theme::accent().name(),
                 Theme::accentDeep().name()));
    PressableButtonStyle::attach(*copyButton_, context_.accessibility);
    footer->addWidget(copyButton_);
    column->addLayout(footer);

    connect(closeButton_, &QPushButton::clicked, this, [this] { onClose_(); });
    // The copy is requested first: onClose_() may dispose of the panel, and clip_ with it.
    connect(copyButton_, &QPushButton::clicked, this, [this] {
        context_.controller.copyToClipboard(clip_);
        onClose_();
    });
    // The signal comes for unlocking too, which is ignored. On a lock the members are emptied
    // before onClose_(), since the panel may be gone after that call.
    connect(&context_.controller, &ClipboardController::isUnlockedChanged, this, [this] {
        if (context_.controller.isUnlocked()) return;
        image_.reset();
        text_.clear();
        onClose_();
    });
    // An icon can be found after the badge was first painted, so each find repaints it. qOverload
    // picks the update() without arguments, and whatever the signal carries is dropped.
    connect(&context_.appIcons, &AppIconCache::iconFound, badge, qOverload<>(&QWidget::update));

    // The list must not be empty, as parts[0] is read unchecked. Parts are escaped because a name
    // holding "<" or "&" would otherwise be read as markup. Colour and part go into one arg()
    // call, so a "%1" inside a part stays plain text.
    QStringList parts = ClipViewText::footerParts(clip_, Timestamp::clock::now());
    QString html = QStringLiteral("<span style=\"color:%1\">%2</span>")
                       .arg(secondaryColor().name(QColor::HexArgb), parts[0].toHtmlEscaped());
    for (qsizetype i = 1; i < parts.size(); ++i) {
        html += separator() + QStringLiteral("<span style=\"color:%1\">%2</span>")
                                  .arg(tertiaryColor().name(QColor::HexArgb), parts[i].toHtmlEscaped());
    }
    footer_->setText(html);
    rebuild();
}

// The flag is set on the first show and never cleared, so hiding and showing the panel again
// neither loads twice nor retries a failed load.
void QuickLookView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (loadStarted_) return;
    loadStarted_ = true;
    load();
}

// The age is worked out at the moment of the call, while the label keeps the one from
// construction; on a panel left open the two can differ.
QString QuickLookView::footerText() const {
    return ClipViewText::footerParts(clip_, Timestamp::clock::now()).join(QStringLiteral(" \u00B7 "));
}

// The secret check comes first and so overrides the kind. For pictures, neither image_ nor failed_
// being set means that the answer is still awaited.
QuickLookView::Content QuickLookView::content() const {
    if (clip_.containedSecret) return Content::secret;
    switch (ClipViewText::groupOf(clip_.kind)) {
    case KindGroup::picture: return image_ ? Content::picture : failed_ ? Content::unavailable : Content::loading;
    case KindGroup::color: return Content::color;
    case KindGroup::text: return Content::text;
    }
    return Content::text;
}

// Each continuation has `this` as its context, so it runs on the panel's thread and is dropped if
// the panel is destroyed first. That is what makes using the members there valid.
void QuickLookView::load() {
    if (clip_.containedSecret) return;  // its content never reaches this panel
    switch (ClipViewText::groupOf(clip_.kind)) {
    case KindGroup::picture:
        context_.media.picture(clip_, pictureSize).then(this, [this](ClipMedia::Picture picture) {
            image_ = std::move(picture.image);
            // Taken from image_ after the move, as picture.image no longer tells. undecodable_
            // must also be set before rebuild(), which picks the message by it.
            failed_ = !image_;
            undecodable_ = picture.undecodable;
            ClipMedia::tracePicture(QStringLiteral("quicklook"), clip_.id, !failed_);
            rebuild();
        });
        return;
    case KindGroup::color:
        context_.controller.loadData(clip_).then(this, [this](std::optional<Bytes> bytes) {
            // Without data the swatch stays grey and no rows appear.
            if (!bytes) return;
            colorFormats_ = ClipColorParser::formats(
                QByteArray(reinterpret_cast<const char*>(bytes->data()), static_cast<qsizetype>(bytes->size())));
            rebuild();
        });
        return;
    case KindGroup::text:
        preparedFullText(context_, clip_).then(this, [this](ShownText shown) {
            if (shown.text.text.isEmpty()) return;  // the preview stays
            // Must be read before `shown` is moved into the view. plain() removes the breaks added
            // for display: with the default limits, a line of 1,500 characters is shown as two
            // paragraphs but is one line in text_.
            text_ = shown.text.plain();
            if (textView_) textView_->setText(std::move(shown));
        });
        return;
    }
}

// The old box leaves the layout at once but is deleted only from the event loop, so an event still
// being handled in it can finish. textView_ pointed into that box and is cleared first;
// buildContent() sets it again only for text.
void QuickLookView::rebuild() {
    if (content_) {
        contentLayout_->removeWidget(content_);
        content_->deleteLater();
    }
    textView_ = nullptr;
    content_ = buildContent();
    contentLayout_->addWidget(content_);
}

// Makes one row as a button with labels laid out on top of it. A click copies the whole value,
// even where the label shows it shortened, and leaves the panel open.
QPushButton* QuickLookView::colorRow(const QString& label, const QString& value, QWidget* parent) {
    auto* button = new QPushButton(parent);
    button->setFixedWidth(340);
    button->setToolTip(QStringLiteral("Copy ") + label);
    button->setFocusPolicy(Qt::NoFocus);
    // Also the mark by which colorRows() tells these buttons from others.
    button->setProperty("colorValue", value);
    button->setStyleSheet(QStringLiteral("QPushButton { background: rgba(255,255,255,13); border: 1px solid "
                                         "rgba(255,255,255,20); border-radius: 9px; }"));
    auto* row = new QHBoxLayout(button);
    row->setContentsMargins(12, 7, 12, 7);
    row->setSpacing(10);
    auto* name = makeLabel(label, 11, QFont::DemiBold, secondaryColor(), false, false, button);
    name->setFixedWidth(54);
    // Without this the label would take the mouse events, and clicks on it would miss the button;
    // the same holds for the value and the icon.
    name->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(name);
    auto* text = makeLabel(value, 12, QFont::Normal, Theme::primaryText(), false, true, button);
    // The width left for the value: 340 less margins of 24, the name's 54, two gaps of 10, the
    // extra 8 and the icon's 11, which is 223. Changing a size in this row means changing it here
    // too.
    text->setText(text->fontMetrics().elidedText(value, Qt::ElideRight, 340 - 24 - 54 - 10 - 8 - 10 - 11));
    text->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(text, 1);
    row->addSpacing(8);
    auto* icon = new QLabel(button);
    icon->setPixmap(SymbolIcon::pixmap(QStringLiteral("doc.on.doc"), 11, tertiaryColor(), devicePixelRatioF()));
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(icon);
    // A push button sizes itself by its own text and icon, not by a layout inside it, so the
    // height is set by hand: the text plus margins of 7 above and below.
    button->setMinimumHeight(text->sizeHint().height() + 14);
    PressableButtonStyle::attach(*button, context_.accessibility);
    connect(button, &QPushButton::clicked, this, [this, value] { context_.controller.copyText(value.toStdString()); });
    return button;
}

// Searches only the current content_, so rows of a replaced box awaiting deletion are not found.
// The order is that of creation in buildContent().
QList<QPushButton*> QuickLookView::colorRows() const {
    QList<QPushButton*> rows;
    if (!content_) return rows;
    for (QPushButton* button : content_->findChildren<QPushButton*>()) {
        if (button->property("colorValue").isValid()) rows << button;
    }
    return rows;
}

// Returns a box without a parent; rebuild() puts it into the layout, which takes it over.
QWidget* QuickLookView::buildContent() {
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(18, 18, 18, 18);
    const QString preview = QString::fromStdString(clip_.preview);
    switch (content()) {
    case Content::secret: column->addWidget(makeSensitiveCard(preview, 14, box)); break;
    // image_ is certain to be set here, as content() answers picture only then. The height is 399:
    // the panel's 480 less two margins of 18 and 45 kept for what lies below.
    case Content::picture: column->addWidget(new PictureView(*image_, 480 - 36 - 45, 0, box)); break;
    case Content::unavailable:
        column->addWidget(makeUnavailable(symbolName(clip_.kind), QStringLiteral("Preview unavailable"),
                                          undecodable_ ? QStringLiteral("This picture can\u2019t be shown. You can "
                                                                        "still copy it.")
                                                       : QStringLiteral("The original file may have moved. You can "
                                                                        "still copy its saved reference."),
                                          box));
        break;
    case Content::loading: column->addWidget(new SpinnerView(24, box), 0, Qt::AlignCenter); break;
    case Content::color: {
        column->setSpacing(14);
        column->addStretch();
        // Until the formats arrive the swatch is a faint grey, alpha 77 of 255 or about 30 %.
        QColor fill = colorFormats_ ? colorFormats_->color : QColor(128, 128, 128, 77);
        auto* swatch = new SwatchView(fill, 18, QColor(255, 255, 255, 38), box);
        swatch->setFixedSize(220, 120);
        column->addWidget(swatch, 0, Qt::AlignHCenter);
        if (colorFormats_) {
            auto* rows = new QVBoxLayout;
            rows->setSpacing(6);
            rows->addWidget(colorRow(QStringLiteral("HEX"), colorFormats_->hex, box), 0, Qt::AlignHCenter);
            rows->addWidget(colorRow(QStringLiteral("RGB"), colorFormats_->rgb, box), 0, Qt::AlignHCenter);
            rows->addWidget(colorRow(QStringLiteral("HSL"), colorFormats_->hsl, box), 0, Qt::AlignHCenter);
            rows->addWidget(colorRow(QStringLiteral("SwiftUI"), colorFormats_->code, box), 0, Qt::AlignHCenter);
            column->addLayout(rows);
        }
        column->addStretch();
        break;
    }
    case Content::text: {
        // Clear of the rounded corners at the top.
        column->setContentsMargins(0, 10, 4, 0);
        textView_ = new ClipTextView(14, clip_.kind == ClipKind::code, box);
        // Padding inside the view, rather than margins around it, keeps the scroll bar near the
        // panel's edge while the text starts 20 from the left.
        textView_->setPadding(QMargins(20, 10, 20, 20));
        // The bar has its room from the start, so lines do not wrap anew when a longer full text
        // replaces the preview.
        textView_->area().setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        textView_->setText(PreparedText::from(preview));
        column->addWidget(textView_);
        break;
    }
    }
    return box;
}

// Nothing touches the panel after a callback, which may have closed it. Return does not call
// onClose_(), so closing after a paste is up to onPaste_(). Other keys go to the base class, which
// lets the parent have them.
void QuickLookView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        onClose_();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        onPaste_();
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace tovra
