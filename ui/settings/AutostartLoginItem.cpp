/*
 * Turns starting at login on and off through a desktop entry in the autostart folder of the
 * configuration directory. The file is the only state: isEnabled() reads and parses it on each
 * call, and setEnabled() writes or removes it. Failures differ by direction, since an unreadable
 * or malformed entry simply counts as off, while a failed change throws std::runtime_error with a
 * message naming the path.
 */
#include "ui/settings/AutostartLoginItem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace tovra {
namespace {

// A relative XDG_CONFIG_HOME is ignored like an unset one, as it would otherwise depend on the
// working directory.
QString defaultConfigHome() {
    const QString env = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!env.isEmpty() && QDir::isAbsolutePath(env)) return env;
    return QDir::homePath() + QStringLiteral("/.config");
}

[[noreturn]] void fail(const QString& message) { throw std::runtime_error(message.toStdString()); }

}  // namespace

AutostartLoginItem::AutostartLoginItem(QString executable, QString configHome)
    : executable_(std::move(executable)), configHome_(configHome.isEmpty() ? defaultConfigHome() : std::move(configHome)) {}

QString AutostartLoginItem::filePath() const { return configHome_ + QStringLiteral("/autostart/app.tovra.desktop"); }

// The two layers must run in this order. A `$` becomes `\$` and then `\\$`, a single backslash
// ends up as four, and `%` becomes `%%` with no backslash.
QString AutostartLoginItem::quotedExecArgument(const QString& argument) {
    // Inside double quotes, `"`, `` ` ``, `$` and `\` take a backslash; `%` is a field code
    // and doubles. The value is then a string value, where every `\` doubles once more.
    QString quoted;
    for (const QChar c : argument) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\') quoted += u'\\';
        if (c == u'%') quoted += u'%';
        quoted += c;
    }
    QString value = QStringLiteral("\"") + quoted + QStringLiteral("\"");
    // Comes before the control characters: run after them, it would double the backslash of the
    // `\n` just inserted.
    value.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    value.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    value.replace(QLatin1Char('\t'), QStringLiteral("\\t"));
    value.replace(QLatin1Char('\r'), QStringLiteral("\\r"));
    return value;
}

QByteArray AutostartLoginItem::desktopEntry(const QString& executable) {
    QString entry;
    entry += QStringLiteral("[Desktop Entry]\n");
    entry += QStringLiteral("Type=Application\n");
    entry += QStringLiteral("Name=Tovra\n");
    entry += QStringLiteral("Comment=Encrypted clipboard history\n");
    entry += QStringLiteral("Exec=") + quotedExecArgument(executable) + QLatin1Char('\n');
    entry += QStringLiteral("Terminal=false\n");
    entry += QStringLiteral("NoDisplay=true\n");
    entry += QStringLiteral("X-GNOME-Autostart-enabled=true\n");
    return entry.toUtf8();
}

// Strict about form: one malformed line, even in another group, makes the whole entry inactive.
// Within the main group a repeated key overrides the earlier one, so Hidden=true followed by
// Hidden=false counts as shown.
bool AutostartLoginItem::isActiveEntry(const QByteArray& contents) {
    const QString text = QString::fromUtf8(contents);
    // fromUtf8() puts this character in place of invalid bytes, so finding it rejects contents
    // that are not valid UTF-8.
    if (text.contains(QChar::ReplacementCharacter)) return false;
    bool inEntry = false;
    bool sawEntry = false;
    bool hidden = false;
    bool hasExec = false;
    for (const QString& raw : text.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
        if (line.startsWith(QLatin1Char('['))) {
            if (!line.endsWith(QLatin1Char(']'))) return false;
            // inEntry drops back to false at the next group header, while sawEntry stays set to
            // catch a duplicate.
            inEntry = line == QLatin1String("[Desktop Entry]");
            if (inEntry) {
                if (sawEntry) return false;  // a group given twice
                sawEntry = true;
            }
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Rejects both a line without `=` (-1) and one with an empty key (0). Splitting at the
        // first `=` leaves later ones in the value.
        if (eq <= 0) return false;
        if (!sawEntry) return false;  // keys before the first group
        if (!inEntry) continue;
        const QString key = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1).trimmed();
        if (key == QLatin1String("Hidden")) hidden = value == QLatin1String("true");
        if (key == QLatin1String("Exec")) hasExec = !value.isEmpty();
    }
    return sawEntry && hasExec && !hidden;
}

bool AutostartLoginItem::isEnabled() const {
    QFile file(filePath());
    if (!file.open(QIODevice::ReadOnly)) return false;
    // At most 1 MiB (1048576 bytes) is read, which bounds the work on an unexpectedly large file.
    return isActiveEntry(file.read(1 << 20));
}

void AutostartLoginItem::setEnabled(bool enabled) {
    const QString path = filePath();
    const QString folder = QFileInfo(path).absolutePath();
    if (!enabled) {
        // exists() follows links and is false for a dangling one, so isSymLink() is needed for
        // such a link to be removed too. With nothing there, switching off succeeds silently.
        if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink()) return;
        QFile file(path);
        if (!file.remove()) fail(QStringLiteral("%1 could not be removed (%2).").arg(path, file.errorString()));
        return;
    }
    if (!QDir().mkpath(folder) || !QFileInfo(folder).isDir()) {
        fail(QStringLiteral("The autostart folder %1 could not be created.").arg(folder));
    }
    // Unbuffered, so a full disk fails the write itself: a buffered entry's failed flush went
    // unnoticed, and an empty entry took the place of a working one.
    QSaveFile file(path);
    const auto notWritten = [&] { return QStringLiteral("%1 could not be written (%2).").arg(path, file.errorString()); };
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) fail(notWritten());
    const QByteArray entry = desktopEntry(executable_);
    if (file.write(entry) != entry.size()) {
        // Built before cancelWriting(), so the message carries the error of the write itself.
        const QString message = notWritten();
        file.cancelWriting();
        fail(message);
    }
    // QSaveFile writes to a temporary file and puts it in place only here, so a failure before
    // this point leaves an existing entry as it was.
    if (!file.commit()) fail(notWritten());
}

}  // namespace tovra
