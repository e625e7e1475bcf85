#include "ui/settings/ShortcutRecorder.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QToolButton>
#include <QWindow>

#include "ui/chrome/SymbolIcon.h"
#include "ui/chrome/Theme.h"
#include "ui/settings/ShortcutsPresenter.h"

namespace tovra {
namespace {

bool isModifier(int key) {
    switch (key) {
    case Qt::Key_Shift: case Qt::Key_Control: case Qt::Key_Alt: case Qt::Key_Meta: case Qt::Key_Super_L:
    case Qt::Key_Super_R: case Qt::Key_AltGr: case Qt::Key_CapsLock: case Qt::Key_NumLock: return true;
    default: return false;
    }
}

}  // namespace

ShortcutRecorder::ShortcutRecorder(QWidget* parent) : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    button_ = new QPushButton(this);
    button_->setMinimumWidth(170);
    button_->setFocusPolicy(Qt::StrongFocus);
    button_->installEventFilter(this);
    clear_ = new QToolButton(this);
    clear_->setAutoRaise(true);
    clear_->setIcon(SymbolIcon::icon(QStringLiteral("xmark.circle.fill"), Theme::secondaryText(), 14));
    clear_->setToolTip(QStringLiteral("Clear shortcut"));
    // Recorders line up whether or not they have something to clear.
    QSizePolicy keep = clear_->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    clear_->setSizePolicy(keep);
    layout->addWidget(button_);
    layout->addWidget(clear_);
    connect(button_, &QPushButton::clicked, this, [this] { recording_ ? stopRecording() : startRecording(); });
    connect(clear_, &QToolButton::clicked, this, [this] {
        stopRecording();
        emit cleared();
    });
    refresh();
}

ShortcutRecorder::~ShortcutRecorder() {
    if (recording_) qApp->removeEventFilter(this);
    letGoOfKeyboard();
}

void ShortcutRecorder::letGoOfKeyboard() {
    if (!grabbed_) return;
    grabbed_ = false;
    if (QWindow* window = this->window()->windowHandle()) window->setKeyboardGrabEnabled(false);
}

void ShortcutRecorder::setDisplayText(const QString& text) {
    text_ = text;
    refresh();
}

void ShortcutRecorder::startRecording() {
    if (recording_) return;
    recording_ = true;
    // Installed last, so it sees each key before every other application-wide filter.
    qApp->installEventFilter(this);
    button_->setFocus(Qt::OtherFocusReason);
    // Another program's global shortcut would take its combination before the window sees it:
    // while listening, the window has the keyboard to itself.
    if (QWindow* window = this->window()->windowHandle()) grabbed_ = window->setKeyboardGrabEnabled(true);
    refresh();
    emit recordingChanged(true);
}

void ShortcutRecorder::stopRecording() {
    if (!recording_) return;
    recording_ = false;
    qApp->removeEventFilter(this);
    letGoOfKeyboard();
    refresh();
    emit recordingChanged(false);
}

void ShortcutRecorder::refresh() {
    if (recording_) {
        button_->setText(QString::fromUtf8(ShortcutsPresenter::recordingText));
    } else {
        button_->setText(text_.isEmpty() ? QString::fromUtf8(ShortcutsPresenter::emptyText) : text_);
    }
    QPalette palette = button_->palette();
    palette.setColor(QPalette::ButtonText, recording_ || !text_.isEmpty() ? Theme::primaryText() : Theme::secondaryText());
    button_->setPalette(palette);
    clear_->setVisible(!text_.isEmpty() && !recording_);
}

bool ShortcutRecorder::eventFilter(QObject* watched, QEvent* event) {
    if (watched == button_ && event->type() == QEvent::FocusOut && recording_) {
        stopRecording();
    }
    if (watched != button_ || !recording_) return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // No window or application shortcut takes the key while it is being recorded.
        event->accept();
        return true;
    case QEvent::KeyPress:
        return record(*static_cast<QKeyEvent*>(event));
    default:
        return QWidget::eventFilter(watched, event);
    }
}

bool ShortcutRecorder::record(const QKeyEvent& key) {
    const int code = key.key();
    // The keypad's mark stays: its keys have no global form, and without it a keypad 1 would be
    // bound as the 1 of the main row, which the user never pressed.
    const Qt::KeyboardModifiers mods = key.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier |
                                                          Qt::MetaModifier | Qt::KeypadModifier);
    if (isModifier(code) || code == 0 || code == Qt::Key_unknown) return true;
    if (mods == Qt::NoModifier && code == Qt::Key_Escape) {
        stopRecording();
        return true;
    }
    if (mods == Qt::NoModifier && (code == Qt::Key_Backspace || code == Qt::Key_Delete)) {
        stopRecording();
        emit cleared();
        return true;
    }
    stopRecording();
    emit recorded(QKeySequence(QKeyCombination(mods, Qt::Key(code))));
    return true;
}

}  // namespace tovra
