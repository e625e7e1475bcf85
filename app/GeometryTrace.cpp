#include "app/GeometryTrace.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QTextDocumentFragment>
#include <QTimer>
#include <QWidget>

#include <utility>
#include <vector>

#include "ui/chrome/TraceLines.h"

namespace tovra {
namespace {

QString rectText(const QWidget& widget, const QRect& local) {
    const QPoint at = widget.mapToGlobal(local.topLeft());
    return QStringLiteral("%1 %2 %3 %4").arg(at.x()).arg(at.y()).arg(local.width()).arg(local.height());
}

// The text as shown: a single ampersand marks a mnemonic, a double one shows as one.
QString oneLine(const QString& text) {
    QString shown;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&') && i + 1 < text.size()) ++i;
        else if (text[i] == QLatin1Char('&')) continue;
        shown += text[i];
    }
    return shown.simplified();
}

QString windowName(const QWidget& window) {
    if (const auto* menu = qobject_cast<const QMenu*>(&window)) {
        return menu->title().isEmpty() ? QStringLiteral("menu") : QStringLiteral("menu ") + oneLine(menu->title());
    }
    return oneLine(window.windowTitle());
}

// What a named widget that is no control says: a label's text as shown, else its accessible
// name (a widget that paints its own text names it so).
QString shownText(const QWidget& widget) {
    if (const auto* label = qobject_cast<const QLabel*>(&widget)) {
        const QString text = label->text();
        const bool rich = label->textFormat() == Qt::RichText ||
                          (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text));
        return (rich ? QTextDocumentFragment::fromHtml(text).toPlainText() : text).simplified();
    }
    return widget.accessibleName().simplified();
}

// The rows of `view` whose cells meet its viewport, in order. A list lays its rows out in
// order, so those on screen are one run: a row found under the viewport (probed on a coarse
// grid) and its neighbours out to the first off screen. Walking every row instead would cost
// the traced program a layout query per row for each frame (5,000 rows in the gallery and
// the library), and the stalls it is traced for would be the trace's own.
std::vector<std::pair<int, QRect>> visibleRows(QAbstractItemView& view) {
    QAbstractItemModel& model = *view.model();
    const QModelIndex root = view.rootIndex();
    const int rows = model.rowCount(root);
    const QRect area = view.viewport()->rect();
    const auto hidden = [&](int row) {
        const auto* list = qobject_cast<QListView*>(&view);
        return list && list->isRowHidden(row);
    };
    const auto cell = [&](int row) { return view.visualRect(model.index(row, 0, root)) & area; };
    std::vector<std::pair<int, QRect>> shown;
    int found = -1;
    constexpr int step = 16;
    for (int y = area.top(); found < 0 && y <= area.bottom(); y += step) {
        for (int x = area.left(); found < 0 && x <= area.right(); x += step) {
            const QModelIndex at = view.indexAt(QPoint(x, y));
            if (at.isValid() && at.parent() == root) found = at.row();
        }
    }
    if (found < 0) {
        // Nothing under the probes (no rows, or rows drawn away from their places): every row.
        for (int row = 0; row < rows; ++row) {
            if (const QRect rect = cell(row); !rect.isEmpty()) shown.emplace_back(row, rect);
        }
        return shown;
    }
    int first = found;
    while (first > 0 && (hidden(first - 1) || !cell(first - 1).isEmpty())) --first;
    for (int row = first; row < rows; ++row) {
        if (hidden(row)) continue;
        const QRect rect = cell(row);
        if (rect.isEmpty()) {
            if (row > found) break;
            continue;
        }
        shown.emplace_back(row, rect);
    }
    return shown;
}

// Shown on screen, not hidden behind its own parents.
bool showing(const QWidget& widget) { return widget.isVisible() && !widget.visibleRegion().isEmpty(); }

}  // namespace

GeometryTrace::GeometryTrace(QObject* parent) : QObject(parent) { qApp->installEventFilter(this); }

bool GeometryTrace::requested() { return TraceLines::requested(u"geometry"); }

QStringList GeometryTrace::describe(QWidget& window) {
    QStringList lines{QStringLiteral("window %1 %2").arg(rectText(window, window.rect()), windowName(window))};
    if (auto* menu = qobject_cast<QMenu*>(&window)) {
        const QList<QAction*> actions = menu->actions();
        for (int i = 0; i < actions.size(); ++i) {
            if (actions[i]->isSeparator() || !actions[i]->isVisible()) continue;
            lines << QStringLiteral("action %1 %2 %3").arg(rectText(*menu, menu->actionGeometry(actions[i]))).arg(i).arg(oneLine(actions[i]->text()));
        }
        return lines;
    }
    for (QWidget* widget : window.findChildren<QWidget*>()) {
        if (!showing(*widget) || widget->window() != &window) continue;
        const QString object = widget->objectName().startsWith(QLatin1String("qt_")) ? QString() : widget->objectName();
        if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            QString name = object;
            if (name.isEmpty()) name = oneLine(button->text());
            if (name.isEmpty()) name = oneLine(button->toolTip());
            if (!name.isEmpty()) lines << QStringLiteral("button %1 %2").arg(rectText(*button, button->rect()), name);
        } else if (auto* field = qobject_cast<QLineEdit*>(widget)) {
            const QString name = object.isEmpty() ? oneLine(field->placeholderText()) : object;
            if (!name.isEmpty()) lines << QStringLiteral("field %1 %2").arg(rectText(*field, field->rect()), name);
        } else if (auto* view = qobject_cast<QAbstractItemView*>(widget); view && !object.isEmpty() && view->model()) {
            // A view whose items are still moving to their places says so.
            if (view->property("moving").toBool()) {
                lines << QStringLiteral("moving %1 %2").arg(rectText(*view, view->rect()), object);
            }
            QWidget* port = view->viewport();
            for (const auto& [row, cell] : visibleRows(*view)) {
                lines << QStringLiteral("item %1 %2 %3").arg(rectText(*port, cell), object).arg(row);
            }
        } else if (!object.isEmpty() && !qobject_cast<QAbstractItemView*>(widget)) {
            const QString text = shownText(*widget);
            if (!text.isEmpty()) lines << QStringLiteral("text %1 %2 %3").arg(rectText(*widget, widget->rect()), object, text);
        }
    }
    return lines;
}

bool GeometryTrace::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    auto* shown = qobject_cast<QWidget*>(watched);
    if (type == QEvent::Hide && shown && shown->isWindow() && !written_.value(shown).isEmpty()) {
        // Gone from the screen (a closed menu is deleted right after): say so at once.
        written_.remove(shown);
        const QString name = windowName(*shown);
        TraceLines::write({QStringLiteral("geometry begin ") + name, QStringLiteral("geometry end ") + name});
        return QObject::eventFilter(watched, event);
    }
    if (type == QEvent::Paint || type == QEvent::Move || type == QEvent::Show) {
        if (auto* widget = qobject_cast<QWidget*>(watched); widget && widget->window()) {
            QWidget* window = widget->window();
            if (!dirty_.contains(window)) dirty_.append(window);
            if (!scheduled_) {
                // After the paint has gone out, from the event loop.
                scheduled_ = true;
                QTimer::singleShot(0, this, [this] { writeDirty(); });
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

void GeometryTrace::writeDirty() {
    scheduled_ = false;
    const QList<QPointer<QWidget>> windows = std::exchange(dirty_, {});
    QStringList out;
    for (const QPointer<QWidget>& window : windows) {
        if (!window) continue;
        const QStringList lines = window->isVisible() ? describe(*window) : QStringList();
        QStringList& last = written_[window.data()];
        if (lines == last) continue;
        last = lines;
        const QString name = windowName(*window);
        out << QStringLiteral("geometry begin ") + name;
        for (const QString& line : lines) out << QStringLiteral("geometry ") + line;
        out << QStringLiteral("geometry end ") + name;
    }
    TraceLines::write(out);
}

}  // namespace tovra
