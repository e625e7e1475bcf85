#include "ui/launcher/LauncherScreenshots.h"

#include <QLineEdit>

#include "controller/ClipboardController.h"
#include "ui/clip/ClipViewContext.h"

namespace tovra {

LauncherShotSetup stageLauncherShot(LauncherShot shot, ClipViewContext& views) {
    ClipboardController& controller = views.controller;
    auto view = std::make_unique<QuickPasteView>(views, QuickPasteState::Hooks{});
    QuickPasteView* raw = view.get();
    raw->appear();
    QuickPasteState& state = raw->state();
    switch (shot) {
    case LauncherShot::snippets: raw->searchField().setText(QStringLiteral(";")); break;
    default: break;
    }
    auto ready = [raw, shot, &state, &controller]() -> bool {
        switch (shot) {
        case LauncherShot::empty:
        case LauncherShot::locked:
            return !controller.isUnlocked() || state.results().empty();
        case LauncherShot::snippets:
            return !state.snippets().empty();
        case LauncherShot::results:
            if (state.results().size() < 2) return false;
            state.moveSelection(+1);
            return true;
        case LauncherShot::secret:
            for (std::size_t i = 0; i < state.results().size(); ++i) {
                if (!state.results()[i].containedSecret) continue;
                state.moveSelection(static_cast<int>(i) - state.selection());
                return true;
            }
            return false;
        case LauncherShot::palette:
            if (state.results().empty()) return false;
            state.openPalette();
            state.movePalette(+1);
            raw->update();
            return state.showPalette();
        }
        return true;
    };
    return {std::move(view), std::move(ready)};
}

const char* launcherShotFileName(LauncherShot shot) {
    switch (shot) {
    case LauncherShot::empty: return "launcher-empty.png";
    case LauncherShot::results: return "launcher-results.png";
    case LauncherShot::snippets: return "launcher-snippets.png";
    case LauncherShot::palette: return "launcher-palette.png";
    case LauncherShot::secret: return "launcher-secret.png";
    case LauncherShot::locked: return "launcher-locked.png";
    }
    return "launcher.png";
}

}  // namespace tovra
