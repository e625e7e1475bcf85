#pragma once
#include <QFuture>
#include <QImage>
#include <QString>
#include <QStringList>

namespace tovra {

class ClipboardController;
class ToastCenter;
struct ClipViewContext;

// What a gallery picture is rendered with (the controller's vault is the picture's content);
// the clip views must outlive the returned future.
struct GalleryPictureServices {
    ClipboardController& controller;
    ToastCenter& toasts;
    ClipViewContext& clipViews;
};

// The states `make screenshots` renders the gallery in: "widgets" (the dashboard),
// "all", "category" (images, else screenshots, else the first category), "collection" (a
// collection "Work" holding three clips), "empty" (whatever the vault has, searched for
// "zebra crossing" unless it is empty), "stack" (six clips in the paste stack) and "locked"
// (as it is drawn over a locked vault).
QStringList galleryScreenshotStates();

// Builds a 940 × 348 gallery offscreen, loads it, brings it into `state`, waits for the card
// pictures and the entry animations, and renders it. A null image for an unknown state.
QFuture<QImage> renderGallery(GalleryPictureServices services, const QString& state);

}  // namespace tovra
