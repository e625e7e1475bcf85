#pragma once
#include <QString>

#include "ui/settings/LoginItem.h"

namespace tovra {

// The login item as an XDG autostart entry, "<config home>/autostart/app.tovra.desktop".
// Enabled means: the file exists, parses as a desktop entry and is not Hidden=true.
class AutostartLoginItem final : public LoginItem {
public:
    // `executable` is the program started at login; `configHome` the XDG config folder
    // (empty: $XDG_CONFIG_HOME, else ~/.config).
    explicit AutostartLoginItem(QString executable, QString configHome = {});

    QString filePath() const;
    bool isEnabled() const override;
    void setEnabled(bool enabled) override;

    // The entry written for `executable`.
    static QByteArray desktopEntry(const QString& executable);
    // One Exec= argument: quoted and escaped as desktop entries require.
    static QString quotedExecArgument(const QString& argument);
    // Whether `contents` is a desktop entry that starts something (not Hidden=true).
    static bool isActiveEntry(const QByteArray& contents);

private:
    QString executable_;
    QString configHome_;
};

}  // namespace tovra
