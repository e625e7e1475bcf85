// The one trace's switch, and what the geometry frames say of widgets that show a text.
#include <gtest/gtest.h>

#include <QLabel>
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

TEST(TraceLines, TheOneVariableSwitchesOnEveryKindOrOnlyTheKindsItNames) {
    struct Case {
        std::optional<std::string> value;
        const char16_t* kind;
        bool requested;
    };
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
    add(new QLabel(QStringLiteral("Nothing  captured\nyet")), QStringLiteral("EmptyState"));
    add(new QLabel(QStringLiteral("<b>Vault</b> is locked")), QStringLiteral("LockedState"));
    add(new QLabel(QStringLiteral("Tom & Jerry")), QStringLiteral("Plain"));
    add(new QLabel(QStringLiteral("not named")), QString());
    add(new QLabel(QString()), QStringLiteral("Silent"));
    add(new QLabel(QStringLiteral("hidden")), QStringLiteral("Hidden"))->hide();
    // Widgets that paint their own text, with room to show.
    QWidget* preview = add(new QWidget, QStringLiteral("Preview"));
    preview->setAccessibleName(QStringLiteral("hello ••••"));
    preview->setMinimumSize(80, 20);
    add(new QWidget, QStringLiteral("Blank"))->setMinimumSize(80, 20);
    add(new QPushButton(QStringLiteral("Grid")), QString());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    QStringList texts;
    bool button = false;
    for (const QString& line : GeometryTrace::describe(window)) {
        if (line.startsWith(QLatin1String("text "))) texts << line.section(u' ', 5);
        button = button || (line.startsWith(QLatin1String("button ")) && line.endsWith(QLatin1String(" Grid")));
    }
    EXPECT_EQ(texts.join(u'|').toStdString(),
              "EmptyState Nothing captured yet|LockedState Vault is locked|Plain Tom & Jerry|Preview hello ••••");
    EXPECT_TRUE(button) << "the other kinds stay";
}

}  // namespace
}  // namespace tovra
