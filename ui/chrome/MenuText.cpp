#include "ui/chrome/MenuText.h"

namespace tovra::MenuText {

QString literal(const QString& text) {
    QString out = text;
    out.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return out;
}

}  // namespace tovra::MenuText
