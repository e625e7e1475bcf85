// A window of another process for the chrome's X11 tests: it reports on standard output,
// one line each,
//   "ready <x> <y> <width> <height>"   its global geometry, once shown and exposed
//   "press <button> <x> <y>"           every mouse press it receives (X button number, global)
//   "text <text>"                      whenever its line edit's text changes
// Arguments: --rect x,y,width,height (not --geometry, which Qt itself takes).
#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#include <cstdio>

namespace {

void say(const QString& line) {
    std::fputs((line + '\n').toUtf8().constData(), stdout);
    std::fflush(stdout);
}

int x11Button(Qt::MouseButton button) {
    switch (button) {
        case Qt::LeftButton: return 1;
        case Qt::MiddleButton: return 2;
        case Qt::RightButton: return 3;
        default: return 0;
    }
}

class PressReporter final : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Each press once, where it first arrives: at the window.
        if (event->type() == QEvent::MouseButtonPress && watched->isWindowType()) {
            const auto* press = static_cast<QMouseEvent*>(event);
            const QPoint global = press->globalPosition().toPoint();
            say(QStringLiteral("press %1 %2 %3").arg(x11Button(press->button())).arg(global.x()).arg(global.y()));
        }
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QRect geometry(200, 200, 400, 300);
    const QStringList args = QCoreApplication::arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == "--rect") {
            const QStringList parts = args[i + 1].split(u',');
            if (parts.size() == 4) geometry = QRect(parts[0].toInt(), parts[1].toInt(), parts[2].toInt(), parts[3].toInt());
        }
    }
    PressReporter reporter;
    app.installEventFilter(&reporter);

    QWidget window;
    window.setWindowTitle(QStringLiteral("witness"));
    auto* layout = new QVBoxLayout(&window);
    auto* edit = new QLineEdit(&window);
    layout->addWidget(edit);
    layout->addStretch();
    QObject::connect(edit, &QLineEdit::textChanged, [](const QString& text) { say("text " + text); });
    window.setGeometry(geometry);
    window.show();
    window.activateWindow();
    edit->setFocus();

    // Report once the window manager has placed it (the geometry may move on mapping).
    auto* poll = new QTimer(&window);
    QObject::connect(poll, &QTimer::timeout, [&, poll] {
        if (!window.isVisible() || !window.windowHandle() || !window.windowHandle()->isExposed()) return;
        poll->stop();
        const QRect g(window.mapToGlobal(QPoint(0, 0)), window.size());
        say(QStringLiteral("ready %1 %2 %3 %4").arg(g.x()).arg(g.y()).arg(g.width()).arg(g.height()));
    });
    poll->start(20);
    return app.exec();
}
