#include "tests/support/qt/QtWarningGuard.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QStringList>

#include <map>
#include <mutex>

namespace tovra::test {
namespace {

struct Expectations {
    std::mutex mutex;
    std::map<int, std::pair<QString, int>> byID;  // text, times seen
    int next = 0;
    QtMessageHandler previous = nullptr;
    bool installed = false;
};

Expectations& expectations() {
    static Expectations shared;
    return shared;
}

const char* kindName(QtMsgType type) {
    switch (type) {
    case QtWarningMsg: return "warning";
    case QtCriticalMsg: return "critical";
    case QtFatalMsg: return "fatal";
    default: return "message";
    }
}

// What the test run's own setting prints, not the program: Qt's offscreen platform has no window
// manager to raise, mask or size a window and no tray (on X11 these work silently), and a test
// run may lack a runtime folder.
bool fromTheTestPlatform(const QString& message) {
    return message.startsWith(QLatin1String("This plugin does not support ")) ||
           message.startsWith(QLatin1String("QObject::connect: No such signal "
                                            "QPlatformNativeInterface::systemTrayWindowChanged")) ||
           message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set"));
}

void handle(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    Expectations& e = expectations();
    bool expected = fromTheTestPlatform(message);
    QtMessageHandler previous = nullptr;
    {
        std::lock_guard lock(e.mutex);
        previous = e.previous;
        for (auto& [id, entry] : e.byID) {
            if (expected) break;
            if (message.contains(entry.first)) {
                ++entry.second;
                expected = true;
                break;
            }
        }
    }
    if (type != QtDebugMsg && type != QtInfoMsg && !expected) {
        ADD_FAILURE() << "Qt " << kindName(type) << " printed"
                      << (context.category && *context.category ? std::string(" (") + context.category + ")" : "")
                      << ": " << message.toStdString();
    }
    if (previous) previous(type, context, message);
}

}  // namespace

void failTestsOnQtWarnings() {
    Expectations& e = expectations();
    std::lock_guard lock(e.mutex);
    if (e.installed) return;
    e.installed = true;
    e.previous = qInstallMessageHandler(handle);
}

ExpectedQtMessage::ExpectedQtMessage(QString text) {
    Expectations& e = expectations();
    std::lock_guard lock(e.mutex);
    id_ = e.next++;
    e.byID[id_] = {std::move(text), 0};
}

ExpectedQtMessage::~ExpectedQtMessage() {
    Expectations& e = expectations();
    std::lock_guard lock(e.mutex);
    e.byID.erase(id_);
}

int ExpectedQtMessage::seen() const {
    Expectations& e = expectations();
    std::lock_guard lock(e.mutex);
    return e.byID.at(id_).second;
}

QStringList qtWarningLines(const QByteArray& standardError) {
    QStringList lines;
    for (const QByteArray& line : standardError.split('\n')) {
        if (line.startsWith("qt-warning: ") || line.startsWith("qt-critical: ") || line.startsWith("qt-fatal: ")) {
            lines << QString::fromUtf8(line);
        }
    }
    return lines;
}

}  // namespace tovra::test
