#pragma once
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QUuid>
#include <optional>

namespace tovra {

// A link's page title and preview image.
struct WebsitePreview {
    QString title;
    std::optional<QByteArray> imageData;
    bool operator==(const WebsitePreview&) const = default;
};

// The link-preview cache shared by every loader. A load stores its result only if
// cacheGeneration still has the value it had when the load began, so clearing at lock
// also drops loads still in flight. Main thread only.
class WebsitePreviewCache {
public:
    std::optional<WebsitePreview> lookup(const QString& url) const {
        const auto it = cache_.constFind(url);
        if (it == cache_.constEnd()) return std::nullopt;
        return *it;
    }
    const QUuid& cacheGeneration() const { return generation_; }
    // Stores the preview unless the cache was cleared since `loadGeneration` was read.
    bool store(const QString& url, const WebsitePreview& preview, const QUuid& loadGeneration) {
        if (loadGeneration != generation_) return false;
        cache_.insert(url, preview);
        return true;
    }
    // Drops every entry but keeps the generation (the size cap: loads in flight may still store).
    void removeAll() { cache_.clear(); }
    // Empties the cache and draws a fresh generation.
    void clear() {
        cache_.clear();
        generation_ = QUuid::createUuid();
    }
    qsizetype size() const { return cache_.size(); }

private:
    QHash<QString, WebsitePreview> cache_;
    QUuid generation_ = QUuid::createUuid();
};

}  // namespace tovra
