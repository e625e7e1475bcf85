#pragma once
#include <QFuture>
#include <QImage>
#include <QString>

#include <functional>
#include <memory>

#include "ui/launcher/QuickPasteView.h"

namespace tovra {

struct ClipViewContext;

// The launcher staged for offscreen pictures (`make screenshots`). The caller fills the
// controller first (clips, snippets, locked or not), then waits with its own deadline until
// `ready()` holds (it also performs the last step of staging, such as opening the palette)
// and renders `view`. Main thread.
enum class LauncherShot { empty, results, snippets, palette, secret, locked };

struct LauncherShotSetup {
    std::unique_ptr<QuickPasteView> view;
    std::function<bool()> ready;
};

LauncherShotSetup stageLauncherShot(LauncherShot shot, ClipViewContext& views);

// Every shot in the order `make screenshots` renders them.
inline constexpr LauncherShot allLauncherShots[] = {LauncherShot::empty,   LauncherShot::results, LauncherShot::snippets,
                                                    LauncherShot::palette, LauncherShot::secret,  LauncherShot::locked};

// File name of a shot ("launcher-results.png", …) and its state alone ("results", …).
const char* launcherShotFileName(LauncherShot shot);
QString launcherShotState(LauncherShot shot);

// Stages and renders one shot over `views`' controller once its answers and thumbnails have
// landed (the snippets shot first adds two snippets when the vault has none); the picture
// arrives from the event loop, a null image when the shot never got ready.
// `views` must outlive the future.
QFuture<QImage> renderLauncherShot(LauncherShot shot, ClipViewContext& views);

}  // namespace tovra
