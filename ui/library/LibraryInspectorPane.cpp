/*
 * Builds the whole pane in its constructor: a caption with the clip's kind, a read-only text box,
 * and a line with source and size. The box starts out with the clip's preview; unless the clip
 * contained a secret, the controller is then asked for the full text, which is swapped in when the
 * answer comes.
 */
#include "ui/library/LibraryInspectorPane.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "controller/ClipboardController.h"
#include "ui/chrome/ClipFormat.h"
#include "ui/chrome/Theme.h"

namespace tovra {

LibraryInspectorPane::LibraryInspectorPane(const Clip& clip, ClipboardController& controller, Settings&,
                                           QWidget* parent)
    : QWidget(parent), clip_(clip) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 18, 20, 18);
    auto* kind = new QLabel(kindLabel(clip).toUpper());
    QPalette secondary = kind->palette();
    secondary.setColor(QPalette::WindowText, Theme::secondaryText());
    kind->setPalette(secondary);
    auto* text = new QPlainTextEdit(QString::fromStdString(clip.preview));
    text->setReadOnly(true);
    text->setFrameShape(QFrame::NoFrame);
    QPalette clear = text->palette();
    clear.setColor(QPalette::Base, QColor(255, 255, 255, 10));
    text->setPalette(clear);
    QString source = clip.sourceAppName ? QString::fromStdString(*clip.sourceAppName) : QStringLiteral("Unknown app");
    auto* details = new QLabel(QStringLiteral("%1 \u00B7 %2 bytes").arg(source).arg(clip.byteSize));
    details->setPalette(secondary);
    layout->addWidget(kind);
    // Stretch 1 gives the spare height to the text box, while the two labels keep their own.
    layout->addWidget(text, 1);
    layout->addWidget(details);
    // The full text replaces the preview when it arrives, unless this pane is gone by then.
    if (!clip.containedSecret) {
        controller.fullText(clip).then(this, [text](std::string full) {
            // An empty answer leaves the preview standing instead of blanking the box.
            if (!full.empty()) text->setPlainText(QString::fromStdString(full));
        });
    }
}

}  // namespace tovra
