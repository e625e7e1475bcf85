// The one trace's switch, and what the geometry frames say of widgets that show a text.
#include <gtest/gtest.h>

#include <QLabel>
#include <QListView>
#include <QScrollBar>
#include <QStringListModel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <optional>
#include <string>

#include "app/GeometryTrace.h"
#include "tests/support/ScopedEnv.h"
#include "ui/chrome/TraceLines.h"

namespace tovra {
namespace {

// Checks which trace kinds the environment variable turns on and what the geometry frames report.
// The first test sets the variable for each case and asks TraceLines about one kind. The other two
// build a real window, wait until it is exposed and read the lines GeometryTrace::describe
// returns: one compares the text lines with a fixed string, the other compares item lines with
// cells worked out from the list view itself.
TEST(TraceLines, TheOneVariableSwitchesOnEveryKindOrOnlyTheKindsItNames) {
    struct Case {
        std::optional<std::string> value;
        const char16_t* kind;
        bool requested;
    };
    // Unset asks for nothing, while an empty value, "1" and "all" turn on the kind asked for
    // without naming it. Otherwise a whole name must match: "focus, launcher" turns on launcher
    // despite the blank, but "geometrys" does not turn on geometry.
    const Case cases[] = {
        {std::nullopt, u"geometry", false},
        {"", u"geometry", true},
        {"1", u"card", true},
        {"all", u"focus", true},
        {"launcher", u"launcher", true},
        {"launcher", u"geometry", false},
        {"focus, launcher", u"launcher", true},
        {"focus,launcher", u"card", false},
        {"0", u"geometry", false},
        {"geometrys", u"geometry", false},
    };
    for (const Case& c : cases) {
        test::ScopedEnv env(TraceLines::variable, c.value);
        EXPECT_EQ(TraceLines::requested(QStringView(c.kind)), c.requested)
            << c.value.value_or("(unset)") << " asks for " << QString::fromUtf16(c.kind).toStdString();
    }
}

TEST(GeometryTrace, ANamedWidgetSaysTheTextItShowsAndAnUnnamedOneNothing) {
    QWidget window;
    window.setWindowTitle(QStringLiteral("Tovra Library"));
    auto* layout = new QVBoxLayout(&window);
    const auto add = [&](QWidget* widget, const QString& name) {
        widget->setObjectName(name);
        layout->addWidget(widget);
        return widget;
    };
    // The double blank and the line break must come out as single blanks, so that the entry stays
    // on one line.
    add(new QLabel(QStringLiteral("Nothing  captured\nyet")), QStringLiteral("EmptyState"));
    add(new QLabel(QStringLiteral("<b>Vault</b> is locked")), QStringLiteral("LockedState"));
    add(new QLabel(QStringLiteral("Tom & Jerry")), QStringLiteral("Plain"));
    add(new QLabel(QStringLiteral("not named")), QString());
    add(new QLabel(QString()), QStringLiteral("Silent"));
    // An explicit hide() outlasts the window's show(), so this label stays off screen while its
    // siblings appear.
    add(new QLabel(QStringLiteral("hidden")), QStringLiteral("Hidden"))->hide();
    // Widgets that paint their own text, with room to show.
    QWidget* preview = add(new QWidget, QStringLiteral("Preview"));
    preview->setAccessibleName(QStringLiteral("hello ••••"));
    preview->setMinimumSize(80, 20);
    // Named and as large as Preview but with no accessible name, so only the lack of a text can
    // keep it out.
    add(new QWidget, QStringLiteral("Blank"))->setMinimumSize(80, 20);
    add(new QPushButton(QStringLiteral("Grid")), QString());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    QStringList texts;
    bool button = false;
    for (const QString& line : GeometryTrace::describe(window)) {
        // Drops the word "text" and the four fields after it: "text 10 20 80 20 Plain Tom & Jerry"
        // leaves "Plain Tom & Jerry".
        if (line.startsWith(QLatin1String("text "))) texts << line.section(u' ', 5);
        button = button || (line.startsWith(QLatin1String("button ")) && line.endsWith(QLatin1String(" Grid")));
    }
    EXPECT_EQ(texts.join(u'|').toStdString(),
              "EmptyState Nothing captured yet|LockedState Vault is locked|Plain Tom & Jerry|Preview hello ••••");
    EXPECT_TRUE(button) << "the other kinds stay";
}

// A named list says its rows on screen, each with its cell: the same rows a walk over every row
// finds, wherever the list is scrolled, in a column, a wrapping grid and a single strip, with
// rows hidden among them.
TEST(GeometryTrace, ANamedListSaysEveryRowOnScreenAndNoOther) {
    struct Case {
        const char* name;
        QListView::ViewMode mode;
        QListView::Flow flow;
        bool wrapping;
        QSize grid;
    };
    const Case cases[] = {
        {"column", QListView::ListMode, QListView::TopToBottom, false, {}},
        {"grid", QListView::IconMode, QListView::LeftToRight, true, {90, 40}},
        {"strip", QListView::ListMode, QListView::LeftToRight, false, {120, 60}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        window.setWindowTitle(QStringLiteral("Tovra Library"));
        auto* layout = new QVBoxLayout(&window);
        QStringList texts;
        // Far more rows than the window can show, so reporting rows off screen would add entries
        // and fail the comparison.
        for (int row = 0; row < 3000; ++row) texts << QStringLiteral("row %1").arg(row);
        QStringListModel model(texts);
        auto* list = new QListView;
        list->setObjectName(QStringLiteral("Clips"));
        list->setViewMode(c.mode);
        list->setMovement(QListView::Static);
        list->setFlow(c.flow);
        list->setWrapping(c.wrapping);
        // The column case's default QSize is -1 by -1 and so invalid; that list keeps its own cell
        // sizes.
        if (c.grid.isValid()) list->setGridSize(c.grid);
        list->setModel(&model);
        // Rows are hidden by model index, so the model must be set first. Rows 1204 and 1205 lie
        // near the middle scroll position, since 0.4 of 3000 is 1200.
        for (int row : {3, 1204, 1205, 1300}) list->setRowHidden(row, true);
        layout->addWidget(list);
        window.resize(420, 300);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

        for (const double at : {0.0, 0.4, 1.0}) {
            // Only the strip scrolls sideways; the grid also flows left to right, but it wraps and
            // so grows downwards.
            QScrollBar* bar = c.flow == QListView::LeftToRight && !c.wrapping ? list->horizontalScrollBar()
                                                                              : list->verticalScrollBar();
            bar->setValue(static_cast<int>(bar->maximum() * at));
            QStringList expected;
            const QRect area = list->viewport()->rect();
            for (int row = 0; row < model.rowCount(); ++row) {
                // Clipping leaves the part on screen: a cell 40 high that starts 10 above the
                // viewport counts as 30 high from its top edge. Hidden rows and rows scrolled away
                // come out empty.
                const QRect cell = list->visualRect(model.index(row)) & area;
                if (cell.isEmpty()) continue;
                const QPoint corner = list->viewport()->mapToGlobal(cell.topLeft());
                expected << QStringLiteral("item %1 %2 %3 %4 Clips %5")
                                .arg(corner.x()).arg(corner.y()).arg(cell.width()).arg(cell.height()).arg(row);
            }
            // Without this, two empty lists would compare equal and the case would prove nothing.
            ASSERT_FALSE(expected.isEmpty());
            QStringList items;
            for (const QString& line : GeometryTrace::describe(window)) {
                if (line.startsWith(QLatin1String("item "))) items << line;
            }
            EXPECT_EQ(items.join(u'\n').toStdString(), expected.join(u'\n').toStdString()) << "scrolled to " << at;
        }
    }
}

}  // namespace
}  // namespace tovra
