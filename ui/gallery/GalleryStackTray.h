#pragma once
#include <QAbstractButton>
#include <QWidget>

#include <vector>

#include "core/Clip.h"

class QHBoxLayout;
class QScrollArea;

namespace tovra {

class AppIconCache;

// Texts and symbols of the paste stack's tray.
namespace GalleryStackText {
inline const QString symbol = QStringLiteral("square.stack.3d.up.fill");
inline const QString title = QStringLiteral("Stack");
inline const QString clear = QStringLiteral("Clear");
inline const QString pasteAll = QStringLiteral("Paste All");
inline const QString pasteAllSymbol = QStringLiteral("arrow.down.doc");
inline const QString removeSymbol = QStringLiteral("xmark");
}  // namespace GalleryStackText

// One clip of the stack: its source badge, its preview on one line (at most 120 wide) and a
// remove button, on a faint capsule.
class GalleryStackChip final : public QWidget {
    Q_OBJECT
public:
    GalleryStackChip(AppIconCache& icons, Clip clip, QWidget* parent = nullptr);
    const Clip& clip() const { return clip_; }
    QAbstractButton& removeButton() { return *remove_; }
    QSize sizeHint() const override;

signals:
    void removeRequested(qint64 clipID);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AppIconCache& icons_;
    Clip clip_;
    QString preview_;
    QAbstractButton* remove_;
};

// The tray under the content while the stack holds clips: "Stack", the chips in stack order
// (scrolling sideways), "Clear" and "Paste All".
class GalleryStackTray final : public QWidget {
    Q_OBJECT
public:
    explicit GalleryStackTray(AppIconCache& icons, QWidget* parent = nullptr);

    // Rebuilds the chips when the stack's ids changed.
    void setStack(const std::vector<Clip>& stack);
    const std::vector<GalleryStackChip*>& chips() const { return chips_; }
    QAbstractButton& clearButton() { return *clear_; }
    QAbstractButton& pasteAllButton() { return *pasteAll_; }

signals:
    void removeRequested(qint64 clipID);
    void clearRequested();
    void pasteAllRequested();

private:
    AppIconCache& icons_;
    QScrollArea* chipsArea_;
    QWidget* chipsRow_;
    QHBoxLayout* chipsLayout_;
    std::vector<GalleryStackChip*> chips_;
    std::vector<qint64> ids_;
    QAbstractButton* clear_;
    QAbstractButton* pasteAll_;
};

}  // namespace tovra
