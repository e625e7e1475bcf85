#pragma once
#include <QString>
#include <QStringList>

namespace tovra {

// What the command line and the build decide before anything else is set up.
//
// "--selftest" runs the self-test and nothing else. In demo mode the program opens one
// surface after unlocking (and again on every re-open): the library ("--library", or the
// build's preview surface set to "library"), the first-run flow ("--onboarding"), else the
// launcher, in that order. Outside demo mode the two surface switches do nothing.
enum class DemoSurface { library, onboarding, launcher };

bool hasSelfTestSwitch(int argc, char** argv);

DemoSurface demoSurfaceChoice(const QStringList& arguments, const QString& previewSurface);

// The build-time preview surface (CMake cache value TOVRA_PREVIEW_SURFACE); empty when unset.
QString buildPreviewSurface();

}  // namespace tovra
