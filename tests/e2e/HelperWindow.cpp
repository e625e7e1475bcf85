// A stand-in application for the end-to-end tests: one focused QLineEdit window whose
// WM_CLASS, title and desktop file name the test chooses, optionally owning the clipboard.
// It reports on standard output, one line each:
//   "ready <pid>"              once the window is shown
//   "focused"                  whenever one of its windows gets the keyboard focus
//   "text <text>"              whenever the line edit's text changes
//   "key <modifiers> <key>"    every key press it receives (Qt values, hexadecimal)
//   "owned"                    once its clipboard content is set
// Arguments: --class C (WM_CLASS class; the instance comes from RESOURCE_NAME), --title T,
// --copy MIME=VALUE and --copy-file MIME=PATH (repeatable; the data given, or read from a file),
// --copy-image WxH (a picture of that size, offered as a Qt program offers one: in every
// format Qt can write).
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QTimer>
#include <QWindow>

#include <unistd.h>

#include <cstdio>

namespace {

void say(const QString& line) {
    std::fputs((line + '\n').toUtf8().constData(), stdout);
    std::fflush(stdout);
}

class KeyLogger final : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            say(QStringLiteral("key %1 %2").arg(key->modifiers().toInt(), 0, 16).arg(key->key(), 0, 16));
        }
        return QObject::eventFilter(watched, event);
    }
};

// A picture that compresses about as badly as a photo: smooth colours with fine noise.
QImage photoLike(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    quint32 noise = 12345;
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            noise = noise * 1664525u + 1013904223u;
            const int grain = int(noise >> 28) - 8;
            line[x] = qRgb(qBound(0, x * 255 / size.width() + grain, 255), qBound(0, y * 255 / size.height() + grain, 255),
                           qBound(0, 128 + grain * 2, 255));
        }
    }
    return image;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QString title = QStringLiteral("helper");
    QList<QPair<QString, QByteArray>> copies;
    QSize picture;
    const QStringList args = QCoreApplication::arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        const QString& option = args[i];
        const QString& value = args[i + 1];
        if (option == "--class") QCoreApplication::setApplicationName(value);
        else if (option == "--title") title = value;
        else if (option == "--copy") copies.append({value.section('=', 0, 0), value.section('=', 1).toUtf8()});
        else if (option == "--copy-file") {
            QFile file(value.section('=', 1));
            if (!file.open(QIODevice::ReadOnly)) return 2;
            copies.append({value.section('=', 0, 0), file.readAll()});
        } else if (option == "--copy-image") {
            picture = QSize(value.section('x', 0, 0).toInt(), value.section('x', 1).toInt());
        }
    }

    QLineEdit edit;
    KeyLogger logger;
    edit.installEventFilter(&logger);
    edit.setWindowTitle(title);
    edit.resize(400, 40);
    QObject::connect(&edit, &QLineEdit::textChanged, [](const QString& text) { say("text " + text); });
    QObject::connect(qApp, &QGuiApplication::focusWindowChanged, [](QWindow* window) {
        if (window) say(QStringLiteral("focused"));
    });
    edit.show();
    edit.activateWindow();
    edit.setFocus();

    QTimer::singleShot(0, [&] {
        if (!copies.isEmpty() || picture.isValid()) {
            auto* data = new QMimeData;
            for (const auto& [mime, value] : copies) data->setData(mime, value);
            if (picture.isValid()) data->setImageData(photoLike(picture));
            QGuiApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
            say("owned");
        }
        say(QStringLiteral("ready %1").arg(::getpid()));
    });
    return app.exec();
}
