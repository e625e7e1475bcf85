/*
 * Looks at a panel on a timer, turns what can be clicked in it into one text line per control, and
 * prints the result when it is new and has stopped changing. Each look compares a fresh snapshot
 * with the one before and with the one last printed, so two looks in a row must agree before
 * anything goes out. The text itself is the state that is compared.
 */
#include "ui/gallery/ControlTrace.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QLineEdit>
#include <QRegion>

#include "ui/chrome/TraceLines.h"

namespace tovra {

namespace {

QString nameOf(const QWidget& widget) {
    if (!widget.accessibleName().isEmpty()) return widget.accessibleName();
    if (!widget.toolTip().isEmpty()) return widget.toolTip();
    if (const auto* button = qobject_cast<const QAbstractButton*>(&widget)) return button->text();
    if (const auto* field = qobject_cast<const QLineEdit*>(&widget)) return field->placeholderText();
    return {};
}

// Drops the namespace, so "tovra::Shelf" gives "Shelf". Line breaks in the name become spaces
// because look() splits the snapshot at them. The name is filled in last, so that a "%1" inside it
// is not taken for a place marker.
QString line(const QRect& rect, const QObject& kind, const QString& name) {
    return QStringLiteral("%1 %2 %3 %4 %5 %6\n")
        .arg(QString::fromLatin1(kind.metaObject()->className()).section(u':', -1))
        .arg(rect.x())
        .arg(rect.y())
        .arg(rect.width())
        .arg(rect.height())
        .arg(QString(name).replace(u'\n', u' '));
}

}  // namespace

bool ControlTrace::requested() { return TraceLines::requested(u"control"); }

ControlTrace::ControlTrace(QWidget& panel, QString label) : QObject(&panel), panel_(&panel), label_(std::move(label)) {
    timer_.setInterval(120);
    connect(&timer_, &QTimer::timeout, this, &ControlTrace::look);
    timer_.start();
}

QString ControlTrace::snapshot() const {
    QString out;
    if (!panel_ || !panel_->isVisible()) return out;
    for (QWidget* widget : panel_->findChildren<QWidget*>()) {
        if (!widget->isVisible()) continue;
        if (widget->testAttribute(Qt::WA_TransparentForMouseEvents)) continue;  // out of reach
        const QRect shown = widget->visibleRegion().boundingRect();
        // Rows are not widgets, so the view is asked for each row's rectangle, cut to the part of
        // the viewport that shows.
        if (auto* list = qobject_cast<QAbstractItemView*>(widget)) {
            QWidget* viewport = list->viewport();
            const QRect area = viewport->visibleRegion().boundingRect();
            QAbstractItemModel* model = list->model();
            if (!model || area.isEmpty()) continue;
            for (int row = 0; row < model->rowCount(); ++row) {
                const QModelIndex index = model->index(row, 0);
                const QRect item = list->visualRect(index).intersected(area);
                if (item.isEmpty()) continue;
                QString name = model->data(index, Qt::AccessibleTextRole).toString();
                if (name.isEmpty()) name = model->data(index, Qt::DisplayRole).toString();
                out += line(QRect(viewport->mapToGlobal(item.topLeft()), item.size()), *list, name);
            }
            continue;
        }
        if (shown.isEmpty()) continue;
        if (!qobject_cast<QAbstractButton*>(widget) && !qobject_cast<QLineEdit*>(widget)) continue;
        if (!widget->isEnabled()) continue;
        out += line(QRect(widget->mapToGlobal(shown.topLeft()), shown.size()), *widget, nameOf(*widget));
    }
    return out;
}

// Looks that see A, B, B, B print once, at the third. A hidden panel gives an empty snapshot,
// which replaces seen_ but not printed_, so the same frame shown again is not printed a second
// time.
void ControlTrace::look() {
    const QString now = snapshot();
    const bool still = now == seen_;
    seen_ = now;
    if (!still || now.isEmpty() || now == printed_) return;
    printed_ = now;
    QStringList lines{QStringLiteral("control begin ") + label_};
    for (const QString& entry : now.split(u'\n', Qt::SkipEmptyParts)) lines << QStringLiteral("control ") + entry;
    lines << QStringLiteral("control end ") + label_;
    TraceLines::write(lines);
}

}  // namespace tovra
