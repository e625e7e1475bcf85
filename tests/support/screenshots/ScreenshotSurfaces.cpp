// The surfaces `make screenshots` renders, one registration each.
#include <QIcon>
#include <QThreadPool>
#include <QWidget>

#include <memory>

#include "app/ClipViewServices.h"
#include "app/input/TableShortcutLayer.h"
#include "tests/support/screenshots/ScreenshotRegistry.h"
#include "controller/ClipboardController.h"
#include "platform/fake/FakeKeyGrabber.h"
#include "ui/settings/AutostartLoginItem.h"
#include "ui/settings/SettingsScreenshots.h"
#include "controller/ToastCenter.h"
#include "ui/chrome/FloatingPanel.h"
#include "ui/chrome/PanelToastCenter.h"
#include "ui/chrome/WidgetRender.h"
#include "paste/Permissions.h"
#include "ui/onboarding/OnboardingScreenshots.h"
#include "ui/settings/LoginItem.h"
#include "ui/gallery/GalleryScreenshots.h"
#include "ui/launcher/LauncherScreenshots.h"
#include "ui/library/LibraryScreenshots.h"
#include "ui/clip/AppIconCache.h"
#include "ui/clip/ClipMedia.h"
#include "ui/clip/ClipViewContext.h"
#include "ui/clip/ClipViewScreenshots.h"
#include "ui/clip/DesktopAppIconSource.h"
#include "ui/clip/NetworkAccess.h"
#include "ui/clip/WebsiteIcons.h"
#include "ui/popover/PopoverScreenshots.h"
#include "ui/gallery/ShelfScreenshots.h"

namespace tovra {
namespace {

using namespace std::chrono_literals;

// The toast after its entrance has settled.
SurfaceShot toast(QString state, QString message, QString symbol, std::optional<QString> app = std::nullopt) {
    return {QStringLiteral("toast"), std::move(state), StageState::none,
            [message, symbol, app](ScreenshotStage& stage) {
                ChromeServices chrome = stage.chrome();
                PanelToastCenter toasts(chrome.preferences, chrome.windowSystem, stage.chromeScheduler(),
                                        stage.chromeClock());
                toasts.show(message, symbol, app ? std::optional<QString>(QStringLiteral("org.example.app")) : std::nullopt,
                            app);
                stage.chromeScheduler().advance(600ms);
                return renderWidget(*toasts.panel());
            }};
}

// The settings window's seven pictures over the populated vault. The shortcut table grabs
// nothing (a fake grabber) and the login item looks at the stage's own config folder.
SurfaceShot settingsWindow() {
    SurfaceShot shot{QStringLiteral("settings"), QStringLiteral("all"), StageState::populated, nullptr};
    for (const char* name : {"general", "general-end", "shortcuts", "privacy", "privacy-end", "snippets", "security",
                             "security-presence-unavailable", "security-passphrase-error", "shortcuts-refused"}) {
        shot.batchFiles << QStringLiteral("settings-%1.png").arg(QLatin1String(name));
    }
    shot.renderFiles = [](ScreenshotStage& stage, const QString& folder) {
        struct Pieces {
            explicit Pieces(ScreenshotStage& stage)
                : table(stage.settings(), grabber),
                  layer(table),
                  loginItem(QStringLiteral("/usr/bin/tovra"), stage.folder() + QStringLiteral("/config")) {}
            FakeKeyGrabber grabber;
            GlobalShortcutTable table;
            TableShortcutLayer layer;
            AutostartLoginItem loginItem;
        };
        auto pieces = std::make_shared<Pieces>(stage);
        // The refused binding: a combination another program holds.
        pieces->grabber.holdElsewhere(KeyChord{Qt::Key_K, controlModifier | altModifier});
        pieces->table.registerHotkeys(false);
        const QString maker = SettingsServices::buildMakerSite();
        SettingsServices services{
            .controller = stage.controller(),
            .settings = stage.settings(),
            .shortcuts = pieces->layer,
            .loginItem = pieces->loginItem,
            .openUrl = [](const QUrl&) {},
            // Every row the General tab can have, whatever this build was configured with.
            .makerSite = maker.isEmpty() ? QStringLiteral("https://tovra.example") : maker,
            .feedbackSheet = [](QWidget*) -> QWidget* { return nullptr; },
            .preferences = &stage.chrome().preferences,
            .windowSystem = &stage.chrome().windowSystem,
        };
        ClipboardController& controller = stage.controller();
        QFuture<void> seeded = controller.createSnippet("sig", "Signature", "Best regards,\nAna")
                                   .then(&controller, [&controller] {
                                       return controller.createSnippet("addr", "", "1 Main Street, Springfield");
                                   })
                                   .unwrap();
        return seeded.then(&controller, [services, folder, pieces] {
                         return renderSettingsScreenshots(services, folder, QKeySequence(QStringLiteral("Ctrl+Alt+K")));
                     })
            .unwrap()
            .then([pieces](const QStringList& paths) { return paths; });
    };
    return shot;
}

// Pictures never finish the flow, so nothing asks for the login item.
class PictureLoginItem final : public LoginItem {
public:
    bool isEnabled() const override { return false; }
    void setEnabled(bool) override {}
};

void addOnboardingShots(std::vector<SurfaceShot>& shots) {
    const QStringList& steps = OnboardingPictures::stepStates();
    for (int i = 0; i < steps.size(); ++i) {
        shots.push_back({QStringLiteral("onboarding"), steps[i], StageState::locked, [i](ScreenshotStage& stage) {
                             Permissions permissions(stage.keyboard(), stage.screenshotTool());
                             PictureLoginItem loginItem;
                             ChromeServices chrome = stage.chrome();
                             return OnboardingPictures::step(
                                 OnboardingServices{stage.controller(), permissions, loginItem, chrome.preferences,
                                                    chrome.windowSystem},
                                 i);
                         }});
    }
    shots.push_back({QStringLiteral("whats-new"), QStringLiteral("shown"), StageState::none, [](ScreenshotStage& stage) {
                         ChromeServices chrome = stage.chrome();
                         return OnboardingPictures::whatsNew(chrome.preferences, chrome.windowSystem);
                     }});
    for (const QString& state : OnboardingPictures::feedbackStates()) {
        shots.push_back({QStringLiteral("feedback"), state, StageState::none, [state](ScreenshotStage& stage) {
                             ChromeServices chrome = stage.chrome();
                             return OnboardingPictures::feedback(chrome.preferences, chrome.windowSystem, state);
                         }});
    }
}

// The clip views of one picture over the stage's controller: application icons and file
// thumbnails only from the stage's own (empty) folders, so every picture looks the same on
// every machine.
struct StageClipViews {
    explicit StageClipViews(ScreenshotStage& stage)
        : iconSource(IconTheme(QStringLiteral("hicolor"), {stage.folder() + QStringLiteral("/icons")})),
          appIcons(iconSource, iconPool),
          services({stage.controller(), stage.settings(), appIcons, stage.previewCache(), stage.chrome().preferences,
                    stage.chrome().windowSystem, stage.chrome().clicks},
                   stage.folder() + QStringLiteral("/thumbnails")) {}
    DesktopAppIconSource iconSource;
    QThreadPool iconPool;  // ends the lookups still running before the source goes
    AppIconCache appIcons;
    ClipViewServices services;
};

// The library window, loaded from the stage's vault.
SurfaceShot library(QString state, StageState stage, QString libraryState) {
    return {QStringLiteral("library"), std::move(state), stage, {}, [libraryState](ScreenshotStage& s) {
                auto pieces = std::make_shared<StageClipViews>(s);
                return renderLibrary(
                    LibraryServices{s.controller(), s.settings(), s.toasts(), pieces->services.context(), nullptr, {}},
                    libraryState, pieces);
            }};
}

// Every clip view (thumbnail, source badge, card, card preview, inspector, Quick Look) for
// each kind group, from the stage's one-clip-per-group vault. No website is contacted: the
// settings that allow it stay off.
SurfaceShot clipViews() {
    static const QStringList groups{"text", "link", "image", "file", "colour", "secret", "long-text"};
    SurfaceShot shot{QStringLiteral("clip-views"), QStringLiteral("all"), StageState::kinds, nullptr};
    for (const QString& group : groups) shot.batchFiles << ClipViewScreenshots::fileNames(group);
    shot.renderFiles = [](ScreenshotStage& stage, const QString& folder) {
        struct Pieces {
            explicit Pieces(ScreenshotStage& stage)
                : iconSource(IconTheme(QStringLiteral("hicolor"), {})),
                  appIcons(iconSource, pool),
                  media(stage.controller(), pool, IconTheme::fromEnvironment(QStringLiteral("Adwaita")),
                        stage.folder() + QStringLiteral("/thumbnails")),
                  websiteIcons(network, stage.settings(), pool),
                  context{stage.controller(), stage.settings(), pool, appIcons, media, websiteIcons, network,
                          previewCache, stage.chrome().preferences, stage.chrome().windowSystem, nullptr, nullptr} {}
            ~Pieces() { pool.waitForDone(); }
            QThreadPool pool;
            NetworkAccess network;
            DesktopAppIconSource iconSource;
            AppIconCache appIcons;
            ClipMedia media;
            WebsiteIcons websiteIcons;
            WebsitePreviewCache previewCache;
            ClipViewContext context;
        };
        auto pieces = std::make_shared<Pieces>(stage);
        return ClipViewScreenshots::renderAll(pieces->context, stage.kindClips(), folder)
            .then([pieces](const QStringList& paths) { return paths; });
    };
    return shot;
}

// The tray's popover over the stage's vault, its rows with the program's clip thumbnails.
SurfaceShot popover(StageState state, QString batch, std::vector<PopoverScreenshots::Picture> pictures) {
    SurfaceShot shot{QStringLiteral("popover"), std::move(batch), state, nullptr};
    for (const PopoverScreenshots::Picture& picture : pictures) shot.batchFiles << PopoverScreenshots::fileName(picture.state);
    shot.renderFiles = [pictures](ScreenshotStage& stage, const QString& folder) {
        struct Pieces {
            explicit Pieces(ScreenshotStage& stage) : views(stage) {}
            StageClipViews views;
            SystemClock clock;  // the ages of the stage's clips, captured just now
        };
        auto pieces = std::make_shared<Pieces>(stage);
        ChromeServices chrome = stage.chrome();
        return PopoverScreenshots::renderPictures(
                   MenuViewServices{stage.controller(), chrome.preferences, chrome.windowSystem, pieces->clock,
                                    clipThumbnails(pieces->views.services.context())},
                   folder, pictures, &pieces->views.services.pool())
            .then([pieces](const QStringList& paths) { return paths; });
    };
    return shot;
}

void addPopoverShots(std::vector<SurfaceShot>& shots) {
    using Picture = PopoverScreenshots::Picture;
    shots.push_back(popover(StageState::locked, QStringLiteral("locked"), {Picture{QStringLiteral("locked"), {}}}));
    shots.push_back(popover(StageState::unlockFailed, QStringLiteral("unlock-failed"),
                            {Picture{QStringLiteral("unlock-failed"), {}}}));
    // Unlocked from its own button: the whole list and the footer, in a window grown to them.
    shots.push_back(popover(StageState::locked, QStringLiteral("after-unlock"),
                            {Picture{QStringLiteral("after-unlock"), {QString(), std::nullopt, std::nullopt, true}}}));
    shots.push_back(popover(StageState::empty, QStringLiteral("empty-states"),
                            {
                                Picture{QStringLiteral("empty"), {}},
                                Picture{QStringLiteral("no-matches"), {QStringLiteral("invoice"), std::nullopt, std::nullopt}},
                                Picture{QStringLiteral("empty-category"), {QString(), SmartCategory::screenshots, std::nullopt}},
                            }));
    // The demo vault holds a clip with a detected secret, a screenshot, a colour and links.
    shots.push_back(popover(StageState::populated, QStringLiteral("populated-states"),
                            {
                                Picture{QStringLiteral("populated"), {}},
                                Picture{QStringLiteral("hovered-row"), {QString(), std::nullopt, 1}},
                                Picture{QStringLiteral("category"), {QString(), SmartCategory::links, std::nullopt}},
                            }));
}

std::vector<std::int64_t> recentIDs(ClipboardController& controller) {
    std::vector<std::int64_t> ids;
    for (const Clip& clip : controller.recentClips()) ids.push_back(clip.id);
    return ids;
}

// The pinned shelf: empty, with the demo clips pinned, with thousands pinned, and opened while
// the vault is locked.
void addShelfShots(std::vector<SurfaceShot>& shots) {
    const auto shelf = [](QString state, StageState stage, std::function<QFuture<void>(ScreenshotStage&)> prepare,
                          bool many) {
        return SurfaceShot{QStringLiteral("shelf"), std::move(state), stage, {}, [prepare, many](ScreenshotStage& s) {
                               auto views = std::make_shared<StageClipViews>(s);
                               ClipViewContext& context = views->services.context();
                               return prepare(s).then(&s.controller(), [views, &context, many] {
                                   FloatingShelfLoads loads;
                                   if (many) {
                                       loads.pinned = [] { return QtFuture::makeReadyFuture(ShelfScreenshots::manyPinned(2500)); };
                                   }
                                   return ShelfScreenshots::shelf(context, loads).then([views](QImage image) { return image; });
                               }).unwrap();
                           }};
    };
    const auto nothing = [](ScreenshotStage&) { return QtFuture::makeReadyFuture(); };
    const auto pinAll = [](ScreenshotStage& s) { return s.controller().setPinned(recentIDs(s.controller()), true); };
    shots.push_back(shelf(QStringLiteral("empty"), StageState::empty, nothing, false));
    shots.push_back(shelf(QStringLiteral("populated"), StageState::populated, pinAll, false));
    shots.push_back(shelf(QStringLiteral("many"), StageState::populated, nothing, true));
    shots.push_back(shelf(QStringLiteral("locked"), StageState::locked, nothing, false));
    // Pinned clips with words wider than a tile (a long e-mail address).
    shots.push_back(shelf(QStringLiteral("long-email"), StageState::longWords, nothing, false));
}

// The widgets dashboard over the gallery's full list: populated (a few favourites) and empty.
void addWidgetsShots(std::vector<SurfaceShot>& shots) {
    const auto widgets = [](QString state, StageState stage) {
        return SurfaceShot{QStringLiteral("widgets"), std::move(state), stage, {}, [](ScreenshotStage& s) {
                               auto views = std::make_shared<StageClipViews>(s);
                               ClipboardController& controller = s.controller();
                               std::vector<std::int64_t> favourites = recentIDs(controller);
                               if (favourites.size() > 4) favourites.resize(4);
                               return controller.setPinned(favourites, true)
                                   .then(&controller, [&controller] { return controller.libraryClips(ClipFilters::none, ""); })
                                   .unwrap()
                                   .then(&controller, [views](std::vector<Clip> clips) {
                                       return ShelfScreenshots::widgets(views->services.context(), std::move(clips), {})
                                           .then([views](QImage image) { return image; });
                                   })
                                   .unwrap();
                           }};
    };
    shots.push_back(widgets(QStringLiteral("populated"), StageState::populated));
    shots.push_back(widgets(QStringLiteral("long-email"), StageState::longWords));
    shots.push_back(widgets(QStringLiteral("empty"), StageState::empty));
}

// The launcher in each main state, its thumbnails loaded from the stage's vault.
void addLauncherShots(std::vector<SurfaceShot>& shots) {
    auto stageOf = [](LauncherShot shot) {
        switch (shot) {
        case LauncherShot::empty: return StageState::empty;
        case LauncherShot::secret: return StageState::secret;
        case LauncherShot::locked: return StageState::locked;
        default: return StageState::populated;
        }
    };
    for (LauncherShot shot : allLauncherShots) {
        shots.push_back({QStringLiteral("launcher"), launcherShotState(shot), stageOf(shot), {}, [shot](ScreenshotStage& s) {
                             auto views = std::make_shared<StageClipViews>(s);
                             return renderLauncherShot(shot, views->services.context()).then([views](QImage image) {
                                 return image;
                             });
                         }});
    }
}

}  // namespace

std::vector<SurfaceShot> registeredShots() {
    std::vector<SurfaceShot> shots{
        toast(QStringLiteral("copied"), QStringLiteral("Copied"), ToastSymbol::success),
        toast(QStringLiteral("pasted-from-app"), QStringLiteral("Pasted"), ToastSymbol::success, QStringLiteral("Editor")),
        toast(QStringLiteral("failure"), QStringLiteral("Couldn\u2019t read that clip"), ToastSymbol::failure),
        toast(QStringLiteral("paste-hint"), QStringLiteral("Copied \u2014 press Ctrl+V to paste"), ToastSymbol::pasteHint),
        settingsWindow(),
    };
    addOnboardingShots(shots);
    addPopoverShots(shots);
    addShelfShots(shots);
    addWidgetsShots(shots);
    addLauncherShots(shots);
    for (const QString& state : libraryScreenshotStates()) shots.push_back(library(state, StageState::populated, state));
    shots.push_back(library(QStringLiteral("locked"), StageState::locked, QStringLiteral("list")));
    shots.push_back(library(QStringLiteral("empty"), StageState::empty, QStringLiteral("list")));
    shots.push_back(library(QStringLiteral("long-word"), StageState::longWords, QStringLiteral("long-word")));
    for (const QString& state : galleryScreenshotStates()) {
        const StageState vault = state == QLatin1String("empty")    ? StageState::empty
                                 : state == QLatin1String("locked") ? StageState::locked
                                                                    : StageState::populated;
        shots.push_back({QStringLiteral("gallery"), state, vault, {}, [state](ScreenshotStage& s) {
                             auto views = std::make_shared<StageClipViews>(s);
                             return renderGallery({s.controller(), s.toasts(), views->services.context()}, state)
                                 .then([views](QImage image) { return image; });
                         }});
    }
    shots.push_back(clipViews());
    return shots;
}

}  // namespace tovra
