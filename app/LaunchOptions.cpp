#include "app/LaunchOptions.h"

#include <cstring>

#include "buildvalues/BuildValues.h"

namespace tovra {

bool hasSelfTestSwitch(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--selftest") == 0) return true;
    }
    return false;
}

DemoSurface demoSurfaceChoice(const QStringList& arguments, const QString& previewSurface) {
    if (arguments.contains(QLatin1String("--library"))) return DemoSurface::library;
    if (previewSurface == QLatin1String("library")) return DemoSurface::library;
    if (arguments.contains(QLatin1String("--onboarding"))) return DemoSurface::onboarding;
    return DemoSurface::launcher;
}

QString buildPreviewSurface() {
    return QString::fromUtf8(build::previewSurface.data(), static_cast<qsizetype>(build::previewSurface.size()));
}

}  // namespace tovra
