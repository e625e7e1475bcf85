#pragma once
#include <QFuture>
#include <QKeySequence>
#include <QString>
#include <QStringList>

#include "ui/settings/SettingsServices.h"

namespace tovra {

// Renders the settings window offscreen into `folder` for `make screenshots`: every tab
// ("settings-general.png", "settings-shortcuts.png", "settings-privacy.png",
// "settings-snippets.png", "settings-security.png"), the two tabs taller than the window
// scrolled to their end ("settings-general-end.png", "settings-privacy-end.png"), the
// Security tab whose presence toggle no key here can serve
// ("settings-security-presence-unavailable.png", only where that is so), the Security tab with a passphrase
// error ("settings-security-passphrase-error.png") and the Shortcuts tab with a refused
// binding ("settings-shortcuts-refused.png"). The tabs load their figures from the
// controller first, so the result arrives from the event loop: the paths written, in that
// order. Nothing is stored: the refused binding is `heldElsewhere` (a combination another
// program holds, which is put back after the failed grab) or, without one, the notch
// gallery's own binding, refused before storing.
QFuture<QStringList> renderSettingsScreenshots(SettingsServices services, const QString& folder,
                                               QKeySequence heldElsewhere = {});

}  // namespace tovra
