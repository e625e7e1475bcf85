#pragma once
#include <QColor>
#include <QFuture>

#include <memory>
#include <QImage>
#include <QObject>
#include <QString>

#include <optional>

#include "core/Clip.h"

namespace tovra {

struct ClipViewContext;

// What a clip's thumbnail shows and how it gets it: keyed loads ("<id>-<icons on>"), each
// starting from empty; nothing loaded for a clip that held a secret or while locked; a
// result applied only to the key it was started for and only while unlocked; everything
// cleared when the vault locks, and loaded again for the same clip when it unlocks. Main
// thread only; the decoding runs on the context's pool.
class ThumbnailLoader final : public QObject {
    Q_OBJECT
public:
    ThumbnailLoader(ClipViewContext& context, int size, QObject* parent = nullptr);
    ~ThumbnailLoader() override;

    // Shows `clip`; loads again when its key differs from the current one.
    void setClip(const Clip& clip);
    // Loads again when the website-icon setting changed the key.
    void settingsChanged();

    const std::optional<Clip>& clip() const { return clip_; }
    const std::optional<QImage>& image() const { return image_; }
    const std::optional<QColor>& swatch() const { return swatch_; }
    QString key() const { return key_; }

signals:
    void changed();

private:
    void load();
    bool current(const QString& key) const;

    ClipViewContext& context_;
    int size_;
    std::optional<Clip> clip_;
    QString key_;
    std::optional<QImage> image_;
    std::optional<QColor> swatch_;
    // A website icon on its way; cancelled (and its transfer stopped) when this key is left.
    QFuture<std::optional<QImage>> icon_;
    // Held while this loader wants the picture it asked for: a new clip or the loader's end
    // lets it go, and a picture still waiting is then never read.
    std::shared_ptr<const int> wanted_;
};

}  // namespace tovra
