#pragma once
#include <QPointer>
#include <QSize>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

#include "ui/surfaces/SurfaceOwners.h"

namespace tovra {

class ClipboardController;
class Settings;

// The frame of a surface that is not built yet: a dark panel or window showing only its
// title. Panels float above other windows without a frame; Escape asks their owner to hide.
class PlaceholderSurface final : public QWidget {
    Q_OBJECT

public:
    enum class Frame { panel, window };
    PlaceholderSurface(const QString& title, QSize size, Frame frame);

    QString title() const { return title_; }
    // Called on Escape (panels only).
    std::function<void()> onEscape;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QString title_;
    Frame frame_;
};

// The titles and sizes of the placeholder surfaces.
namespace PlaceholderTitles {
inline const QString popover = QStringLiteral("Tovra");
inline const QString launcher = QStringLiteral("Quick Paste");
inline const QString gallery = QStringLiteral("Gallery");
inline const QString shelf = QStringLiteral("Shelf");
inline const QString library = QStringLiteral("Tovra Library");
inline const QString settings = QStringLiteral("Tovra Settings");
inline const QString onboarding = QStringLiteral("Welcome to Tovra");
inline const QString whatsNew = QStringLiteral("What\u2019s New in Tovra");
}  // namespace PlaceholderTitles

// The owners, each of the shape the real surface's owner will have. Owners that open a
// surface for pasting remember the paste target first.
std::unique_ptr<PopoverOwner> makePlaceholderPopover();
std::unique_ptr<PanelOwner> makePlaceholderLauncher(ClipboardController& controller);
std::unique_ptr<GalleryOwner> makePlaceholderGallery(ClipboardController& controller);
std::unique_ptr<PanelOwner> makePlaceholderShelf(ClipboardController& controller);
std::unique_ptr<WindowOwner> makePlaceholderLibrary(ClipboardController& controller);
std::unique_ptr<WindowOwner> makePlaceholderSettings();
std::unique_ptr<OnboardingOwner> makePlaceholderOnboarding();
// `version` is the release the what's-new window describes.
std::unique_ptr<ReleaseNotesOwner> makePlaceholderReleaseNotes(Settings& settings, QString version);

}  // namespace tovra
