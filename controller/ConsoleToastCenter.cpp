/*
 * Writes a toast's message as UTF-8 text, with the source application's name in parentheses when
 * there is one; the other two arguments are ignored.
 */
#include "controller/ConsoleToastCenter.h"

namespace tovra {

void ConsoleToastCenter::show(const QString& message, const QString&, const std::optional<QString>&,
                              const std::optional<QString>& sourceAppName) {
    QString line = QStringLiteral("toast: ") + message;
    if (sourceAppName) line += QStringLiteral(" (") + *sourceAppName + QStringLiteral(")");
    std::fprintf(stream_, "%s\n", line.toUtf8().constData());
    std::fflush(stream_);
}

}  // namespace tovra
