#include "ui/chrome/TraceLines.h"

#include <QByteArray>

#include <cstdio>

namespace tovra {

bool TraceLines::requested(QStringView kind) {
    if (!qEnvironmentVariableIsSet(variable)) return false;
    const QString value = qEnvironmentVariable(variable).trimmed();
    if (value.isEmpty() || value == QLatin1String("1") || value == QLatin1String("all")) return true;
    return named(kind);
}

bool TraceLines::named(QStringView kind) {
    const QString value = qEnvironmentVariable(variable);
    for (QStringView wanted : QStringView(value).split(u',', Qt::SkipEmptyParts)) {
        if (wanted.trimmed() == kind) return true;
    }
    return false;
}

void TraceLines::write(const QStringList& lines) {
    // One write for all of them: another thread's message never lands inside a line, and a
    // frame of several lines reaches the reader whole.
    QByteArray out;
    for (const QString& line : lines) out += "tovra-trace: " + line.toUtf8() + '\n';
    if (out.isEmpty()) return;
    std::fwrite(out.constData(), 1, static_cast<std::size_t>(out.size()), stderr);
    std::fflush(stderr);
}

void TraceLines::state(const QString& label, const QString& key, const QString& value) {
    if (!requested(u"state")) return;
    write(QStringLiteral("state %1 %2 %3").arg(label, key, QString(value).replace(u'\n', u' ')));
}

}  // namespace tovra
