/*
 * Builds the detail pane for one clip: a preview card, an information list and a bar with pin,
 * copy and delete. setClip() stores the clip and, for a different one, clears the old state and
 * starts the load its kind needs. Results are stored in members and followed by changed(), which
 * rebuilds the card from what has arrived so far. Loads may finish after the clip has changed, so
 * each carries the token_ of its start, and a result with an old token is dropped. Locking runs
 * forgetClip(), which drops the clip and what was loaded for it.
 */
#include "ui/clip/ClipInspector.h"

#include <QEvent>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

#include "controller/Async.h"
#include "controller/ClipboardController.h"
#include "controller/Settings.h"
#include "ui/chrome/ClipFormat.h"
#include "ui/chrome/SymbolIcon.h"
#include "ui/chrome/Theme.h"
#include "ui/chrome/ViewText.h"
#include "ui/chrome/WrappingLabel.h"
#include "ui/clip/AppIconCache.h"
#include "ui/clip/ClipMedia.h"
#include "ui/clip/ClipTextView.h"
#include "ui/clip/ClipViewContext.h"
#include "ui/clip/ClipViewPieces.h"
#include "ui/clip/PictureDecoder.h"
#include "ui/clip/SourceBadge.h"
#include "ui/clip/WebsitePreviewLoader.h"

namespace tovra {
namespace {

constexpr int inspectorPictureSize = 640;
// A long text is as tall as the pane's visible height less this, so the start of the
// information list shows beneath it; never shorter than the card's least height.
constexpr int textReserve = 22 + 32 + 150;
// The card's minimum height of 200 less its margins of 16 above and below, so 168. It has to
// change together with those values in the constructor.
constexpr int leastTextHeight = 200 - 32;
using ClipViewText::KindGroup;

// The QByteArray constructor copies, so the result may outlive `bytes`.
QByteArray toBytes(const Bytes& bytes) {
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

}  // namespace

ClipInspector::ClipInspector(ClipViewContext& context, QWidget* parent) : QWidget(parent), context_(context) {
    // Remembered so that automaticPreviewsChanged() can tell a real change from a signal that
    // repeats the same value.
    automaticPreviews_ = context_.settings.richLinkPreviewsEnabled();
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    auto* scroll = new QScrollArea(this);
    scroll_ = scroll;
    scroll->setWidgetResizable(true);
    makeQuietScrollArea(*scroll);
    // The text's height follows the visible height, which is the viewport's and not the content's,
    // so the viewport is what eventFilter() watches.
    scroll->viewport()->installEventFilter(this);
    auto* content = new QWidget(scroll);
    content->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(22, 22, 22, 22);
    column->setSpacing(22);

    auto* card = roundedPanel(16, 0.045, 0.09, content);
    card->setMinimumHeight(200);
    cardLayout_ = new QVBoxLayout(card);
    cardLayout_->setContentsMargins(16, 16, 16, 16);
    column->addWidget(card);

    auto* heading = makeLabel(QStringLiteral("Information"), 13, QFont::DemiBold, Theme::primaryText(), false, false,
                              content);
    column->addWidget(heading);

    auto* information = new QWidget(content);
    auto* infoColumn = new QVBoxLayout(information);
    infoColumn->setContentsMargins(0, 0, 0, 0);
    infoColumn->setSpacing(0);
    auto* sourceRow = new QHBoxLayout;
    sourceRow->setContentsMargins(0, 10, 0, 10);
    sourceRow->setSpacing(6);
    sourceRow->addWidget(makeLabel(QStringLiteral("Source"), 12, QFont::Normal, secondaryColor(), false, false,
                                   information));
    sourceRow->addStretch();
    sourceBadge_ = new SourceBadgeWidget(context_.appIcons, 18, information);
    sourceRow->addWidget(sourceBadge_);
    // An application's name or ID comes from outside: a long one wraps rather than widen the pane.
    sourceName_ = makeWrappingLabel(QString(), 12, QFont::Normal, Theme::primaryText(), Qt::AlignRight, false, false,
                                    information);
    sourceName_->setObjectName(QStringLiteral("InspectorValue"));
    sourceRow->addWidget(sourceName_, 0, Qt::AlignVCenter);
    infoColumn->addLayout(sourceRow);
    infoColumn->addWidget(makeDivider(0.4, information));
    infoLayout_ = new QGridLayout;
    infoLayout_->setContentsMargins(0, 0, 0, 0);
    infoLayout_->setHorizontalSpacing(18);
    infoLayout_->setVerticalSpacing(0);
    infoColumn->addLayout(infoLayout_);
    column->addWidget(information);
    column->addStretch();
    scroll->setWidget(content);
    root->addWidget(scroll, 1);
    root->addWidget(makeDivider(0.4, this));

    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(16, 16, 16, 16);
    bar->setSpacing(12);
    pinButton_ = new QToolButton(this);
    pinButton_->setAutoRaise(true);
    pinButton_->setIconSize(QSize(18, 18));
    bar->addWidget(pinButton_);
    bar->addStretch();
    copyButton_ = new QPushButton(SymbolIcon::icon(QStringLiteral("doc.on.doc"), Theme::onAccent()),
                                  QStringLiteral("Copy"), this);
    copyButton_->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 7px;"
                                              " padding: 6px 14px; font-weight: 600; }"
                                              "QPushButton:pressed { background: %3; }")
                                   .arg(Theme::accent().name(), Theme::onAccent().name(), Theme::accentDeep().name()));
    bar->addWidget(copyButton_);
    deleteButton_ = new QToolButton(this);
    deleteButton_->setAutoRaise(true);
    deleteButton_->setIconSize(QSize(18, 18));
    deleteButton_->setIcon(SymbolIcon::icon(QStringLiteral("trash"), Theme::danger(), 18));
    deleteButton_->setToolTip(QStringLiteral("Delete clip"));
    bar->addWidget(deleteButton_);
    root->addLayout(bar);

    connect(pinButton_, &QToolButton::clicked, this, [this] {
        if (clip_) context_.controller.togglePin(*clip_);
    });
    connect(copyButton_, &QPushButton::clicked, this, [this] {
        if (clip_) context_.controller.copyToClipboard(*clip_);
    });
    connect(deleteButton_, &QToolButton::clicked, this, [this] {
        // A click that counts as a repeat of the last delete is dropped, since clip_ may by then
        // be the next clip. acted() comes before deleteClip() so the delete is on record even if
        // that call leads straight to setClip().
        if (!clip_ || lastDelete_.repeats()) return;
        lastDelete_.acted();
        context_.controller.deleteClip(*clip_);
    });
    // Only locking is handled. After an unlock the next setClip() loads again, because
    // forgetClip() left clip_ empty.
    connect(&context_.controller, &ClipboardController::isUnlockedChanged, this, [this] {
        if (!context_.controller.isUnlocked()) forgetClip();
    });
    connect(&context_.settings, &Settings::changed, this, [this](const QString& key) {
        if (key == QLatin1String("richLinkPreviewsEnabled")) automaticPreviewsChanged();
    });
    // An icon may be found after the badge was first painted, so the badge paints again. qOverload
    // picks the update() without arguments.
    connect(&context_.appIcons, &AppIconCache::iconFound, sourceBadge_, qOverload<>(&QWidget::update));
}

ClipInspector::~ClipInspector() {
    if (loader_) loader_->cancel();
}

// The same id keeps its loaded picture, text or website and refreshes only what the clip itself
// carries, such as the pinned state; another id starts over. resetState() has to run before
// load(): it moves the token that load() captures and would cancel what load() had begun.
void ClipInspector::setClip(const Clip& clip) {
    // After a lock even the same clip loads again: the lock threw away what it had.
    const bool sameClip = clip_ && clip_->id == clip.id;
    clip_ = clip;
    if (!sameClip) {
        // Another clip: nothing of the last one's state or loads may survive.
        resetState();
        load();
    }
    rebuild();
}

// Moving token_ makes results still on their way fail their check, and dropping pictureWanted_
// expires the weak pointer given to the picture load. Counting loads_ up makes rebuild() see a
// change even when the old and new clips have the same kind and preview. This clears state only;
// the widgets stay as they are until rebuild() or forgetClip() deals with them.
void ClipInspector::resetState() {
    ++token_;
    pictureWanted_.reset();
    ++loads_;
    if (loader_) loader_->cancel();
    loader_.reset();
    image_.reset();
    text_.clear();
    prepared_.reset();
    color_.reset();
    website_.reset();
    websiteImage_.reset();
    loading_ = false;
    failed_ = false;
}

// For results that hold clip content: the token rules out another clip, and the lock check covers
// a result that arrives before forgetClip() has run.
bool ClipInspector::current(quint64 token) const { return token == token_ && context_.controller.isUnlocked(); }

// Needs clip_ to be set. For a secret clip or a locked vault nothing is loaded; otherwise the
// kind's group picks exactly one load. Links belong to the text group and may go on to fetch their
// website once the text is there.
void ClipInspector::load() {
    const Clip clip = *clip_;
    if (clip.containedSecret || !context_.controller.isUnlocked()) return;
    const quint64 token = token_;
    switch (ClipViewText::groupOf(clip.kind)) {
    case KindGroup::picture:
        // The number means nothing; only the pointer's lifetime counts. The inspector holds the
        // strong reference, so resetting it tells whoever holds the weak one that the picture is
        // no longer wanted.
        pictureWanted_ = std::make_shared<const int>(0);
        context_.media.image(clip, inspectorPictureSize, std::weak_ptr<const void>(pictureWanted_)).then(this, [this, token, id = clip.id](std::optional<QImage> picture) {
            if (!current(token)) return;
            // Without a picture image_ stays empty, and previewCard() then answers with the
            // unavailable card.
            image_ = std::move(picture);
            ClipMedia::tracePicture(QStringLiteral("inspector"), id, image_.has_value());
            changed();
        });
        return;
    case KindGroup::color:
        context_.controller.loadData(clip).then(this, [this, token](std::optional<Bytes> bytes) {
            if (!current(token)) return;
            // Content that gives no colour leaves color_ empty, and previewCard() falls through to
            // the text card, which shows the clip's preview.
            color_ = bytes ? ClipColorParser::formats(toBytes(*bytes)) : std::nullopt;
            changed();
        });
        return;
    case KindGroup::text:
        preparedFullText(context_, clip).then(this, [this, token, id = clip.id](ShownText shown) {
            if (!current(token) || !clip_ || clip_->id != id) return;
            // Copied out before `shown` is moved from on the next line. loadWebsite() uses text_
            // as the link, which is why it is called only after this.
            text_ = shown.text.plain();
            prepared_ = std::move(shown);
            changed();
            if (clip_->kind == ClipKind::link && context_.settings.richLinkPreviewsEnabled()) loadWebsite();
        });
        return;
    }
}

// Reached from load(), from the preview button and when the setting is turned on. loading_ turns
// away a second call while one is running, and a secret clip returns here before anything is
// fetched.
void ClipInspector::loadWebsite() {
    if (!clip_ || loading_ || clip_->containedSecret || !context_.controller.isUnlocked()) return;
    loading_ = true;
    const quint64 token = token_;
    if (loader_) loader_->cancel();
    loader_ = std::make_unique<WebsitePreviewLoader>(context_.network, context_.previewCache, context_.pool);
    // Good for as long as the token is: resetState() drops the loader and moves the token
    // together, and loading_ keeps this method from replacing the loader while a load is under
    // way.
    WebsitePreviewLoader* loader = loader_.get();
    // Rebuilds the card now, so that the button is disabled before the load starts.
    changed();
    const auto fetch = [this, token, loader](const QString& link) {
        loader->load(link).then(this, [this, token](std::optional<WebsitePreview> result) {
            // The two conditions of current() are checked apart here: a result under the same
            // token but behind the lock still has to clear loading_, or the button would stay
            // disabled.
            if (token != token_) return;  // started for another clip
            if (!context_.controller.isUnlocked()) {
                loading_ = false;
                changed();
                return;
            }
            website_ = std::move(result);
            // An empty result counts as a failure, which changes the button's text and leaves it
            // there for another try.
            failed_ = !website_.has_value();
            loading_ = false;
            // Shows the title at once; the picture is decoded afterwards and brings a second
            // rebuild.
            changed();
            if (website_ && website_->imageData) {
                // Up to 5 MB of picture: decoded on the pool, at the inspector's picture size
                // whatever size the page gives.
                runOnPool(context_.pool, this,
                          [bytes = *website_->imageData] { return PictureDecoder::read(bytes, inspectorPictureSize).image; },
                          [this, token](QImage decoded) {
                        // A picture that cannot be decoded leaves websiteImage_ empty, and the
                        // card keeps its link symbol above the title.
                        if (!current(token) || decoded.isNull() || !website_) return;
                        websiteImage_ = decoded;
                        changed();
                    });
            }
        });
    };
    // text_ is empty until the full text has loaded, as when the button is pressed early. The link
    // is then read from the controller, and the token is checked again before anything is fetched.
    if (!text_.isEmpty()) {
        fetch(text_);
    } else {
        context_.controller.fullText(*clip_).then(this, [this, token, fetch](std::string full) {
            if (token != token_) return;
            fetch(QString::fromStdString(full));
        });
    }
}

// Turning the setting on fetches the shown link's website right away. Turning it off cancels the
// loader, but a website already loaded stays on the card.
void ClipInspector::automaticPreviewsChanged() {
    const bool on = context_.settings.richLinkPreviewsEnabled();
    if (on == automaticPreviews_) return;
    automaticPreviews_ = on;
    if (on && clip_ && clip_->kind == ClipKind::link) {
        loadWebsite();
    } else if (loader_) {
        loader_->cancel();
    }
}

void ClipInspector::forgetClip() {
    // Loads still on their way belong to the vault as it was: their token goes with it. Nothing
    // of the clip stays behind the lock; the library gives it again after the unlock.
    resetState();
    // Has to be empty before rebuildInformation() below: without a clip there are no rows, so the
    // old values are deleted rather than filled in again.
    clip_.reset();
    shownCard_.reset();
    previewButton_ = nullptr;
    textView_ = nullptr;
    if (previewContent_) {
        cardLayout_->removeWidget(previewContent_);
        // deleteLater() waits for the event loop, so the content is hidden first and leaves the
        // pane without that delay.
        previewContent_->hide();
        previewContent_->deleteLater();
    }
    rebuildInformation();
    sourceBadge_->clear();
    sourceName_->setText(QString());
    sourceName_->setToolTip(QString());
}

// The order decides. Secret comes first, so no loaded content can take its place, and a link stays
// a link card whatever else was loaded. A colour clip shows as text until its colour is known,
// while a picture clip without its picture is unavailable.
ClipInspector::PreviewCard ClipInspector::previewCard() const {
    if (!clip_) return PreviewCard::unavailable;
    if (clip_->containedSecret) return PreviewCard::secret;
    if (clip_->kind == ClipKind::link) return PreviewCard::link;
    if (image_) return PreviewCard::picture;
    if (color_) return PreviewCard::color;
    if (ClipViewText::groupOf(clip_->kind) != KindGroup::picture) return PreviewCard::text;
    return PreviewCard::unavailable;
}

std::vector<ClipViewText::InfoRow> ClipInspector::informationRows() const {
    if (!clip_) return {};
    // The website's title is passed on only once a website has loaded, so the rows may change
    // while the same clip is shown.
    return ClipViewText::informationRows(*clip_, website_ ? std::optional<QString>(website_->title) : std::nullopt);
}

// Needs clip_ to be set. Until the full text is there, or if it came back empty, this gives the
// clip's short preview without a document. A later call gets the same full text but a null
// document, since a document can go to one view only.
ShownText ClipInspector::shownText() {
    if (!prepared_ || prepared_->text.text.isEmpty()) {
        return {PreparedText::from(QString::fromStdString(clip_->preview)), nullptr};
    }
    // The document built on the pool goes to the first view that shows the text.
    return {prepared_->text, std::exchange(prepared_->document, nullptr)};
}

// To be called after each stored result. CardInputs holds this count and not the results
// themselves, so without it a new website title, for example, would leave the inputs equal and the
// old card in place.
void ClipInspector::changed() {
    ++loads_;
    rebuild();
}

// The card has three ways to go: equal inputs keep it, a text card with a new load count refills
// its view, and anything else replaces the content. When only the pinned state changes, the inputs
// stay equal, so the card is left alone and just the button, source and rows are refreshed.
void ClipInspector::rebuild() {
    if (!clip_) return;
    const CardInputs inputs{previewCard(), clip_->kind, clip_->preview, loads_};
    // The kinds have to match because buildPreview() creates the text view either for code or for
    // other text, and that choice is made once.
    if (textView_ && shownCard_ && inputs.card == PreviewCard::text && shownCard_->card == PreviewCard::text &&
        inputs.kind == shownCard_->kind && inputs.preview == shownCard_->preview && inputs.loads != shownCard_->loads) {
        // The full text arrived: into the view that shows the preview.
        shownCard_ = inputs;
        textView_->setText(shownText());
        fitText();
    } else if (!previewContent_ || shownCard_ != inputs) {
        shownCard_ = inputs;
        if (previewContent_) {
            // Later: the press that led here may come from a button inside it.
            cardLayout_->removeWidget(previewContent_);
            previewContent_->hide();
            previewContent_->deleteLater();
        }
        // Cleared because buildPreview() sets these only for the cards that have them. A pointer
        // kept from the old content would let fitText() reach a view about to be deleted.
        previewButton_ = nullptr;
        textView_ = nullptr;
        previewContent_ = buildPreview();
        cardLayout_->addWidget(previewContent_);
        fitText();
    }

    const bool pinned = clip_->pinned;
    const QString pinTip = pinned ? QStringLiteral("Unpin clip") : QStringLiteral("Pin clip");
    // The tooltip doubles as the record of which pin symbol is shown, so the icon is made again
    // only when the state changes. The null check covers the first clip.
    if (pinButton_->toolTip() != pinTip || pinButton_->icon().isNull()) {
        pinButton_->setIcon(SymbolIcon::icon(pinned ? QStringLiteral("pin.fill") : QStringLiteral("pin"),
                                             pinned ? Theme::pinned() : Theme::primaryText(), 18));
        pinButton_->setToolTip(pinTip);
    }
    sourceBadge_->setClip(*clip_);
    sourceName_->setText(clip_->sourceAppName ? QString::fromStdString(*clip_->sourceAppName)
                                              : QStringLiteral("Unknown app"));
    // The ID is what the Privacy tab's excluded apps are written in.
    const auto text = [](const std::optional<std::string>& value) {
        return value ? std::optional<QString>(QString::fromStdString(*value)) : std::nullopt;
    };
    const QString identified =
        plainToolTip(SourceAppIcon::identifiedLabel(text(clip_->sourceAppName), text(clip_->sourceBundleID)));
    sourceName_->setToolTip(identified);
    sourceBadge_->setToolTip(identified);
    rebuildInformation();
}

bool ClipInspector::eventFilter(QObject* watched, QEvent* event) {
    // The resize is only observed: the base class's answer is returned, so the viewport still
    // handles the event.
    if (watched == scroll_->viewport() && event->type() == QEvent::Resize) fitText();
    return QWidget::eventFilter(watched, event);
}

void ClipInspector::fitText() {
    // The reserve is 204: a viewport 800 high gives the text 596, and one 300 high would give 96,
    // so the least height of 168 applies. Cards other than text have no view to fit.
    if (textView_) textView_->setFittedHeight(std::max(leastTextHeight, scroll_->viewport()->height() - textReserve));
}

void ClipInspector::rebuildInformation() {
    const std::vector<ClipViewText::InfoRow> rows = informationRows();
    // Rows are matched by label, in order. With both ends given, std::equal also answers false
    // when the counts differ, so an added row rebuilds the whole list.
    const bool sameRows = std::equal(rows.begin(), rows.end(), infoRows_.begin(), infoRows_.end(),
                                     [](const ClipViewText::InfoRow& row, const InfoRowWidgets& shown) {
                                         return row.label == shown.label->text();
                                     });
    if (sameRows) {
        // A reload: the same rows, their values updated in place.
        for (std::size_t i = 0; i < rows.size(); ++i) infoRows_[i].value->setText(rows[i].value);
        return;
    }
    // takeAt() hands over the layout item but not its widget, so both are deleted here. The
    // pointers in infoRows_ dangle until the clear() below; nothing may read them in between.
    while (QLayoutItem* item = infoLayout_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    infoRows_.clear();
    int row = 0;
    for (const ClipViewText::InfoRow& info : rows) {
        // Made without a parent: addWidget() below gives the widgets to the one that holds the
        // grid.
        auto* label = makeLabel(info.label, 12, QFont::Normal, secondaryColor());
        label->setFixedWidth(48);
        label->setContentsMargins(0, 10, 0, 10);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        auto* value = makeWrappingLabel(info.value, 12, QFont::Normal, Theme::primaryText(), Qt::AlignRight, true);
        value->setPadding(QMargins(0, 10, 0, 10));
        value->setObjectName(QStringLiteral("InspectorValue"));
        // Three lines of text plus the padding of 10 above and below; a line spacing of 15 gives
        // 65.
        value->setMaximumHeight(value->fontMetrics().lineSpacing() * 3 + 20);
        infoLayout_->addWidget(label, row, 0);
        infoLayout_->addWidget(value, row, 1);
        infoLayout_->addWidget(makeDivider(0.4), row + 1, 0, 1, 2);
        infoRows_.push_back({label, value});
        // Each entry takes two grid rows, its text and the divider beneath: the first uses 0 and
        // 1, the second 2 and 3.
        row += 2;
    }
    infoLayout_->setColumnStretch(1, 1);
}

// Needs clip_ to be set and returns a box without a parent, which the caller puts into
// cardLayout_. It also sets previewButton_ or textView_ when the card has one. image_ and color_
// are dereferenced without a check because previewCard() chooses their cards only when they hold a
// value.
QWidget* ClipInspector::buildPreview() {
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    const Clip& clip = *clip_;
    const QString preview = QString::fromStdString(clip.preview);
    switch (previewCard()) {
    case PreviewCard::secret: column->addWidget(makeSensitiveCard(preview, 13, box)); break;
    case PreviewCard::link: {
        column->setSpacing(14);
        if (website_ && websiteImage_) {
            column->addWidget(new PictureView(*websiteImage_, 240, 10, box));
        } else {
            auto* icon = new QLabel(box);
            // The pixel ratio is the inspector's own, since the new box is not inside a window
            // yet.
            icon->setPixmap(SymbolIcon::pixmap(QStringLiteral("link"), 36, secondaryColor(), devicePixelRatioF()));
            icon->setAlignment(Qt::AlignCenter);
            icon->setMinimumHeight(90);
            column->addWidget(icon);
        }
        // Until a website has loaded, the title is derived from the clip's preview.
        column->addWidget(makeWrappingLabel(website_ ? website_->title : ClipViewText::inspectorLinkTitle(preview), 16,
                                            QFont::Medium, Theme::primaryText(), Qt::AlignLeft, true));
        if (!website_) {
            auto* explain = makeLabel(QStringLiteral("Load the page\u2019s title and preview image when you need them."),
                                      11, QFont::Normal, secondaryColor());
            explain->setWordWrap(true);
            column->addWidget(explain);
            previewButton_ = new QPushButton(SymbolIcon::icon(QStringLiteral("photo"), Theme::accent()),
                                             ClipViewText::inspectorPreviewButton(loading_, failed_), box);
            // Text and state are set only here. When loading ends, changed() builds a new card,
            // which is how the button becomes usable again.
            previewButton_->setEnabled(!loading_);
            previewButton_->setIconSize(QSize(14, 14));
            previewButton_->setStyleSheet(
                QStringLiteral("QPushButton { color: %1; background: rgba(255,255,255,20); border: 1px solid "
                               "rgba(255,255,255,28); border-radius: 6px; padding: 4px 10px; }"
                               "QPushButton:hover { background: rgba(255,255,255,31); }"
                               "QPushButton:disabled { color: %2; }")
                    .arg(Theme::primaryText().name(), secondaryColor().name(QColor::HexArgb)));
            connect(previewButton_, &QPushButton::clicked, this, &ClipInspector::loadWebsite);
            column->addWidget(previewButton_, 0, Qt::AlignLeft);
            column->addWidget(makeLabel(QStringLiteral("Contacts this website and its image hosts."), 10,
                                        QFont::Normal, tertiaryColor()));
        }
        break;
    }
    case PreviewCard::picture: column->addWidget(new PictureView(*image_, 300, 10, box)); break;
    case PreviewCard::color: {
        column->setSpacing(14);
        auto* swatch = new SwatchView(color_->color, 12, QColor(255, 255, 255, 30), box);
        swatch->setFixedHeight(130);
        column->addWidget(swatch);
        auto* hex = makeLabel(color_->hex, 20, QFont::Normal, Theme::primaryText(), true, true);
        hex->setAlignment(Qt::AlignCenter);
        column->addWidget(hex);
        auto* rgb = makeLabel(color_->rgb, 11, QFont::Normal, secondaryColor(), false, true);
        rgb->setAlignment(Qt::AlignCenter);
        column->addWidget(rgb);
        break;
    }
    case PreviewCard::text: {
        // Kept in a member so that rebuild() can put the full text into this same view and
        // fitText() can size it.
        textView_ = new ClipTextView(14, clip.kind == ClipKind::code, box);
        textView_->setText(shownText());
        column->addWidget(textView_);
        column->addStretch();
        break;
    }
    case PreviewCard::unavailable:
        // Also what a picture clip shows while its picture is still loading; changed() then swaps
        // in the picture card.
        column->addWidget(makeUnavailable(symbolName(clip.kind), QStringLiteral("Preview unavailable"),
                                          QStringLiteral("You can still copy the saved content or file reference."),
                                          box));
        break;
    }
    return box;
}

}  // namespace tovra
