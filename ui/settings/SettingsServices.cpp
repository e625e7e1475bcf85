#include "ui/settings/SettingsServices.h"

#include <buildvalues/BuildValues.h>

namespace tovra {

QString SettingsServices::buildMakerSite() {
    return QString::fromUtf8(build::makerSite.data(), qsizetype(build::makerSite.size()));
}

bool SettingsServices::buildFeedbackAvailable() {
    return !build::feedbackBase.empty() && !build::feedbackProjectKey.empty();
}

}  // namespace tovra
