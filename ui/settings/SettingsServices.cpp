/*
 * Converts the build's UTF-8 maker address to a QString by its explicit length.
 */
#include "ui/settings/SettingsServices.h"

#include <buildvalues/BuildValues.h>

namespace tovra {

QString SettingsServices::buildMakerSite() {
    return QString::fromUtf8(build::makerSite.data(), qsizetype(build::makerSite.size()));
}

}  // namespace tovra
