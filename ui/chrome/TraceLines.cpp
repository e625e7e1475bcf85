#include "ui/chrome/TraceLines.h"

#include <cstdio>

namespace tovra {

bool TraceLines::requested(const char* variable) { return qEnvironmentVariableIsSet(variable); }

void TraceLines::write(const QStringList& lines) {
    for (const QString& line : lines) {
        std::fputs("tovra-trace: ", stderr);
        std::fputs(line.toUtf8().constData(), stderr);
        std::fputc('\n', stderr);
    }
    std::fflush(stderr);
}

}  // namespace tovra
