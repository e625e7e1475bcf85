#include <gtest/gtest.h>

#include <QCursor>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTest>

#include "tests/controller/ControllerHarness.h"
#include "ui/clip/PointerHover.h"

namespace tovra::test {
namespace {

// Notes which item a paint drew hovered (as the card delegate draws its buttons).
class HoverSpy final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QString hovered;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        if (option.state.testFlag(QStyle::State_MouseOver)) const_cast<HoverSpy*>(this)->hovered = index.data().toString();
        QStyledItemDelegate::paint(painter, option, index);
    }
};

struct Rows {
    QStandardItemModel model;
    QListView view;
    HoverSpy* spy = new HoverSpy(&view);

    Rows() {
        for (const char* text : {"first", "second", "third"}) model.appendRow(new QStandardItem(QString::fromLatin1(text)));
        view.setModel(&model);
        view.setItemDelegate(spy);
        view.viewport()->setAttribute(Qt::WA_Hover);
        view.setGeometry(100, 100, 240, 200);
        view.show();
    }
    // What the view draws hovered now.
    QString drawnHovered() {
        spy->hovered.clear();
        view.viewport()->grab();
        return spy->hovered;
    }
    QPoint centreOf(int row) const { return view.viewport()->mapToGlobal(view.visualRect(model.index(row, 0)).center()); }
};

// Rows that move under a still pointer leave Qt's hover off the item now under it (the item
// drawn without its buttons takes the click all the same); after hoverAtPointer that item is
// drawn hovered, unless a menu is open.
TEST(PointerHoverTest, TheHoverGoesToTheItemUnderAStillPointerAfterRowsMove) {
    for (const bool menuOpen : {false, true}) {
        SCOPED_TRACE(menuOpen ? "a menu open" : "no menu");
        Rows rows;
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&rows.view));
        QCursor::setPos(rows.centreOf(1));
        ASSERT_TRUE(waitFor([&] { return rows.view.viewport()->underMouse() && rows.drawnHovered() == "second"; }));

        rows.model.insertRow(0, new QStandardItem(QStringLiteral("arrived")));  // every row moves down one
        QMenu menu;
        menu.addAction(QStringLiteral("An action"));
        if (menuOpen) {
            menu.popup(rows.centreOf(2));
            ASSERT_TRUE(waitFor([&] { return menu.isVisible(); }));
        }
        // Qt's own hover has not followed the pointer to the item now under it.
        const QString before = rows.drawnHovered();
        ASSERT_NE(before, "first");
        hoverAtPointer(rows.view);
        EXPECT_EQ(rows.drawnHovered(), menuOpen ? before : QStringLiteral("first"));
        menu.hide();
    }
}

}  // namespace
}  // namespace tovra::test
