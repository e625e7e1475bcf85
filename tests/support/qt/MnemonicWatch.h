#pragma once
// Menus and Qt's stock buttons read a lone "&" in their text as the mark of a keyboard
// mnemonic and hide it: "Transform & Paste" shows as "Transform _Paste". The program means no
// mnemonic anywhere, so every such text doubles its "&". The watch makes any test fail that
// builds a menu item or a stock control whose text would lose an "&"; unintendedMnemonics()
// walks one surface's widgets, actions and menus for the same fault.
#include <gtest/gtest.h>

#include <QAction>
#include <QActionEvent>
#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QStringList>
#include <QTabBar>
#include <QToolButton>

namespace tovra::test {

// Whether `text` holds a lone "&" ("&&" is a literal one).
inline bool hasMnemonic(const QString& text) {
    QString rest = text;
    rest.remove(QStringLiteral("&&"));
    return rest.contains(QLatin1Char('&'));
}

// What a menu item or stock button shows for `text`: "&&" as "&", a lone "&" dropped.
inline QString shownText(const QString& text) {
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&')) {
            if (i + 1 < text.size() && text[i + 1] == QLatin1Char('&')) out += text[++i];
            continue;
        }
        out += text[i];
    }
    return out;
}

// The texts of `widget` itself that Qt shows with mnemonics: stock buttons, group box titles,
// tab titles and labels that name a buddy. Buttons that paint themselves draw their text as
// it stands and are not asked.
inline QStringList mnemonicTexts(const QWidget& widget) {
    QStringList texts;
    if (qobject_cast<const QPushButton*>(&widget) || qobject_cast<const QToolButton*>(&widget) ||
        qobject_cast<const QCheckBox*>(&widget) || qobject_cast<const QRadioButton*>(&widget)) {
        texts << static_cast<const QAbstractButton&>(widget).text();
    } else if (const auto* box = qobject_cast<const QGroupBox*>(&widget)) {
        texts << box->title();
    } else if (const auto* tabs = qobject_cast<const QTabBar*>(&widget)) {
        for (int i = 0; i < tabs->count(); ++i) texts << tabs->tabText(i);
    } else if (const auto* label = qobject_cast<const QLabel*>(&widget); label && label->buddy()) {
        texts << label->text();
    }
    return texts;
}

namespace detail {
inline void collectActions(const QList<QAction*>& actions, const QString& where, QStringList& out,
                           QSet<const QMenu*>& seen) {
    for (const QAction* action : actions) {
        if (action->isSeparator()) continue;
        if (hasMnemonic(action->text())) out << QStringLiteral("%1 action \"%2\"").arg(where, action->text());
        if (QMenu* menu = action->menu(); menu && !seen.contains(menu)) {
            seen.insert(menu);
            collectActions(menu->actions(), QStringLiteral("submenu"), out, seen);
        }
    }
}
}  // namespace detail

// Every text under `root` (itself, its child widgets, their actions and the menus those open,
// and `extraMenus`) that would show with an "&" hidden, as "<where> "<text>"".
inline QStringList unintendedMnemonics(const QWidget& root, const QList<const QMenu*>& extraMenus = {}) {
    QStringList out;
    QSet<const QMenu*> seen;
    QList<const QWidget*> widgets{&root};
    for (const QWidget* child : root.findChildren<const QWidget*>()) widgets << child;
    for (const QMenu* menu : extraMenus) widgets << menu;
    for (const QWidget* widget : widgets) {
        const QString where = QString::fromLatin1(widget->metaObject()->className());
        for (const QString& text : mnemonicTexts(*widget)) {
            if (hasMnemonic(text)) out << QStringLiteral("%1 \"%2\"").arg(where, text);
        }
        if (const auto* menu = qobject_cast<const QMenu*>(widget)) seen.insert(menu);
        detail::collectActions(widget->actions(), where, out, seen);
    }
    return out;
}

namespace detail {
// Looks at every action as it is added to or changed on a widget (menus, tool bars, buttons)
// and every stock control as it is shown or painted.
class MnemonicWatch final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::ActionAdded:
            case QEvent::ActionChanged: {
                const QAction* action = static_cast<QActionEvent*>(event)->action();
                if (action && !action->isSeparator()) report(watched, action->text());
                break;
            }
            case QEvent::Show:
            case QEvent::Paint:
                if (watched->isWidgetType()) {
                    for (const QString& text : mnemonicTexts(*static_cast<QWidget*>(watched))) report(watched, text);
                }
                break;
            default: break;
        }
        return false;
    }

private:
    void report(QObject* where, const QString& text) {
        if (!hasMnemonic(text) || reported_.contains(text)) return;
        reported_.insert(text);
        ADD_FAILURE() << where->metaObject()->className() << " shows \"" << text.toStdString()
                      << "\" with its \"&\" read as a keyboard mnemonic (hidden); double it";
    }

    QSet<QString> reported_;
};
}  // namespace detail

// Installs the watch on the application (once); it lives as long as the application.
inline void watchMnemonics(QCoreApplication& app) {
    static QPointer<QCoreApplication> watched;
    if (watched == &app) return;
    watched = &app;
    app.installEventFilter(new detail::MnemonicWatch(&app));
}

}  // namespace tovra::test
