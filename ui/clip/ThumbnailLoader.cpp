/*
 * Loads the picture or colour that stands for one clip, choosing where to ask by the clip's kind.
 * Setting a clip compares its key with the current one; a different key empties the results,
 * signals that, and starts a new request. Answers come back later on this object and are dropped
 * unless their key is still current and the controller is unlocked. Unlocking and a change of the
 * website icon setting lead back into the same load.
 */
#include "ui/clip/ThumbnailLoader.h"

#include "controller/Async.h"
#include "controller/ClipboardController.h"
#include "controller/Settings.h"
#include "ui/chrome/ClipColorParser.h"
#include "ui/clip/ClipMedia.h"
#include "ui/clip/ClipViewContext.h"
#include "ui/clip/WebsiteIcons.h"

namespace tovra {

ThumbnailLoader::ThumbnailLoader(ClipViewContext& context, int size, QObject* parent)
    : QObject(parent), context_(context), size_(size) {
    connect(&context_.controller, &ClipboardController::isUnlockedChanged, this, [this] {
        if (context_.controller.isUnlocked()) {
            // What the lock cleared comes back, also for a view that keeps showing this clip.
            if (clip_) load();
            return;
        }
        cancelIfRunning(icon_);
        // The next clip given, even this one again, loads afresh.
        key_.clear();
        image_.reset();
        swatch_.reset();
        emit changed();
    });
    connect(&context_.settings, &Settings::changed, this, [this](const QString& key) {
        if (key == QLatin1String("websiteIconsEnabled")) settingsChanged();
    });
}

// The icon transfer belongs to the shared icon service, so it would run on after this loader if it
// were not cancelled here.
ThumbnailLoader::~ThumbnailLoader() { cancelIfRunning(icon_); }

void ThumbnailLoader::setClip(const Clip& clip) {
    // Clip 7 with icons on has the key "7-true"; switching icons off makes it "7-false", so the
    // setting alone forces a reload, whatever the clip's kind.
    const bool sameKey = clip_ && clip_->id == clip.id &&
                         key_ == QStringLiteral("%1-%2").arg(clip.id).arg(context_.settings.websiteIconsEnabled()
                                                                              ? QStringLiteral("true")
                                                                              : QStringLiteral("false"));
    clip_ = clip;
    if (sameKey) {
        // The picture stays, but other fields of the clip may differ, so listeners are still told.
        emit changed();
        return;
    }
    load();
}

void ThumbnailLoader::settingsChanged() {
    if (clip_) setClip(*clip_);
}

bool ThumbnailLoader::current(const QString& key) const { return key == key_ && context_.controller.isUnlocked(); }

void ThumbnailLoader::load() {
    const Clip clip = *clip_;
    const bool icons = context_.settings.websiteIconsEnabled();
    key_ = QStringLiteral("%1-%2").arg(clip.id).arg(icons ? QStringLiteral("true") : QStringLiteral("false"));
    cancelIfRunning(icon_);
    wanted_.reset();
    image_.reset();
    swatch_.reset();
    emit changed();
    // The emptied state was signalled before this return, so a secret or locked clip leaves the
    // view blank instead of showing the previous picture.
    if (clip.containedSecret || !context_.controller.isUnlocked()) return;
    const QString key = key_;
    switch (clip.kind) {
    case ClipKind::video:
    case ClipKind::image:
    case ClipKind::file:
    case ClipKind::svg:
    case ClipKind::screenshot:
        // Kept at twice the thumbnail's side: a list of screenshots holds no full-size copies.
        wanted_ = std::make_shared<const int>(0);
        context_.media.image(clip, size_, QSize(size_ * 2, size_ * 2), std::weak_ptr<const void>(wanted_)).then(this, [this, key, id = clip.id](std::optional<QImage> picture) {
            if (!current(key)) return;
            image_ = std::move(picture);
            ClipMedia::tracePicture(QStringLiteral("thumbnail"), id, image_.has_value());
            emit changed();
        });
        return;
    case ClipKind::link:
        if (!icons) return;
        // Two waits in a row, each followed by its own key check: without the first, a clip
        // replaced while its text was loading would still start an icon fetch.
        context_.controller.fullText(clip).then(this, [this, key](std::string text) {
            if (!current(key)) return;
            icon_ = context_.websiteIcons.image(QString::fromStdString(text));
            icon_.then(this, [this, key](std::optional<QImage> icon) {
                if (!current(key)) return;
                image_ = std::move(icon);
                emit changed();
            });
        });
        return;
    case ClipKind::color:
        context_.controller.loadData(clip).then(this, [this, key](std::optional<Bytes> bytes) {
            if (!current(key) || !bytes) return;
            const QByteArray data(reinterpret_cast<const char*>(bytes->data()), static_cast<qsizetype>(bytes->size()));
            // Data that parses as no colour leaves the swatch empty, and the signal still goes
            // out.
            if (const auto formats = ClipColorParser::formats(data)) swatch_ = formats->color;
            emit changed();
        });
        return;
    // Nothing is loaded for these kinds; image and swatch stay empty as cleared above.
    case ClipKind::text:
    case ClipKind::richText:
    case ClipKind::email:
    case ClipKind::code: return;
    }
}

}  // namespace tovra
