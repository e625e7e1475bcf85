#include "controller/Settings.h"

#include <QDir>
#include <QStandardPaths>

namespace tovra {
namespace {

QString defaultIniPath() {
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.isEmpty()) config = QDir::homePath() + "/.config";
    return config + "/Tovra/Tovra.conf";
}

}  // namespace

Settings::Settings() : Settings(defaultIniPath()) {}

Settings::Settings(const QString& iniPath)
    : settings_(std::make_unique<QSettings>(iniPath, QSettings::IniFormat)) {}

bool Settings::readBool(const QString& key) const {
    const QVariant value = settings_->value(key);
    switch (value.typeId()) {
    case QMetaType::Bool: return value.toBool();
    case QMetaType::Int:
    case QMetaType::LongLong: return value.toLongLong() != 0;
    case QMetaType::QString: {
        const QString text = value.toString().trimmed().toLower();
        if (text == "true") return true;
        bool ok = false;
        const qlonglong n = text.toLongLong(&ok);
        return ok && n != 0;
    }
    default: return false;
    }
}

qint64 Settings::readInt(const QString& key) const {
    const QVariant value = settings_->value(key);
    if (value.typeId() == QMetaType::Bool) return value.toBool() ? 1 : 0;
    bool ok = false;
    const qlonglong n = value.toString().trimmed().toLongLong(&ok);
    if (ok) return n;
    const double d = value.toString().trimmed().toDouble(&ok);
    return ok ? static_cast<qint64>(d) : 0;
}

std::optional<QString> Settings::readString(const QString& key) const {
    const QVariant value = settings_->value(key);
    if (value.typeId() == QMetaType::QString) return value.toString();
    return std::nullopt;
}

std::optional<QStringList> Settings::readStringList(const QString& key) const {
    const QVariant value = settings_->value(key);
    if (value.typeId() == QMetaType::QStringList) return value.toStringList();
    if (value.typeId() == QMetaType::QString) return QStringList{value.toString()};
    if (value.typeId() == QMetaType::QVariantList) {
        QStringList out;
        for (const QVariant& v : value.toList()) {
            if (v.typeId() != QMetaType::QString) return std::nullopt;
            out << v.toString();
        }
        return out;
    }
    return std::nullopt;
}

void Settings::write(const QString& key, const QVariant& value) {
    settings_->setValue(key, value);
    settings_->sync();
    emit changes_->changed(key);
}

void Settings::remove(const QString& key) {
    settings_->remove(key);
    settings_->sync();
    emit changes_->changed(key);
}

}  // namespace tovra
