/*
 * Builds the pages of the first-run flow as widget trees. buildOnboardingPage() picks a builder
 * for the page, and the builder reads the state once and wires its buttons or checkbox to the
 * given actions. Nothing here updates a page afterwards, so a changed state shows only in a newly
 * built page. Small helpers supply the shared parts: discs, gradient symbols, shadows, wrapped
 * texts and the centred stack. Widgets are made without a parent and get one when their layout is
 * installed on a page or added to one.
 */
#include "ui/onboarding/OnboardingPages.h"

#include <QCheckBox>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>

#include "ui/chrome/SymbolIcon.h"
#include "ui/chrome/Theme.h"
#include "ui/onboarding/SurfaceWidgets.h"

namespace tovra {
namespace {

using surface::text;

// Marks a finished step: the tint of the check disc and of the label below it on the permission
// and import pages.
const QColor kGranted(52, 199, 89);

// Takes the colour by value, so the caller's colour keeps its own alpha.
QColor withAlpha(QColor colour, qreal alpha) {
    colour.setAlphaF(static_cast<float>(alpha));
    return colour;
}

// A disc of `diameter` with a symbol in its middle.
class SymbolDisc : public QWidget {
public:
    SymbolDisc(int diameter, QColor fill, QString symbolName, int symbolSize, QColor tint)
        : fill_(fill), symbol_(std::move(symbolName)), symbolSize_(symbolSize), tint_(tint) {
        setFixedSize(diameter, diameter);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill_);
        painter.drawEllipse(rect());
        // Centres the symbol's square in the disc: a 38-point symbol in a 92-point disc starts at
        // (92 - 38) / 2 = 27 from the left and the top.
        const QRectF box((width() - symbolSize_) / 2.0, (height() - symbolSize_) / 2.0, symbolSize_, symbolSize_);
        SymbolIcon::paint(painter, box, symbol_, tint_);
    }

private:
    QColor fill_;
    QString symbol_;
    int symbolSize_;
    QColor tint_;
};

// A symbol filled with the accent gradient from the top-leading to the bottom-trailing corner.
QLabel* gradientSymbol(const QString& name, int size) {
    QPixmap mask = SymbolIcon::pixmap(name, size, Qt::white);
    QPainter painter(&mask);
    // SourceIn keeps the alpha already in the pixmap and replaces its colour, so the gradient
    // appears only where the white symbol was drawn and the white itself does not show.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    QLinearGradient gradient(0, 0, size, size);
    gradient.setColorAt(0, Theme::accentSoft());
    gradient.setColorAt(0.5, Theme::accent());
    gradient.setColorAt(1, Theme::accentDeep());
    painter.fillRect(mask.rect(), gradient);
    // Painting has to end before the label takes the pixmap, since a pixmap should not be copied
    // while a painter is active on it.
    painter.end();
    auto* label = new QLabel;
    label->setPixmap(mask);
    label->setFixedSize(size, size);
    return label;
}

// The widget owns the effect and can hold just one, so a second call on the same widget replaces
// the first shadow. The blur is twice the given radius: 4 becomes 8.
void addShadow(QWidget* widget, const QColor& colour, qreal radius, QPointF offset) {
    auto* shadow = new QGraphicsDropShadowEffect(widget);
    shadow->setColor(colour);
    shadow->setBlurRadius(radius * 2);
    shadow->setOffset(offset);
    widget->setGraphicsEffect(shadow);
}

// Without a width the label stays flexible and takes what its layout gives it; with one, both its
// width and its height are fixed. Word wrap must be on before heightForWidth() is asked, because
// the height depends on where the lines break.
QLabel* wrapped(QLabel* label, int maxWidth = -1) {
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignHCenter);
    // A centred row gives a label its size hint, so a wrapped text gets its width and the
    // height of its lines here.
    if (maxWidth > 0) label->setFixedSize(maxWidth, label->heightForWidth(maxWidth));
    return label;
}

// A page: a vertical stack in the pane's padding, centred between flexible space.
QVBoxLayout* centredPage(QWidget* page, int spacing) {
    auto* outer = new QVBoxLayout(page);
    outer->setContentsMargins(36, 36, 36, 24);
    outer->setSpacing(spacing);
    // Only the upper stretch is added here. A caller must finish with addStretch(1) of its own, or
    // the content would be pushed to the bottom of the page instead of centred.
    outer->addStretch(1);
    return outer;
}

// The alignment keeps the widget near its size hint in the middle of the row; without it the
// layout would stretch it across the page.
void addCentred(QVBoxLayout* layout, QWidget* widget) { layout->addWidget(widget, 0, Qt::AlignHCenter); }

// One sample entry: a symbol disc, the clip's text above its source, and the time, which the
// stretch pushes to the right edge.
QWidget* previewRow(const QString& name, const QString& clipText, const QString& time) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 14, 0, 14);
    layout->setSpacing(12);
    // No desktop entry names these applications here, so the fallback symbol stands in.
    layout->addWidget(new SymbolDisc(28, QColor(255, 255, 255, 16), QStringLiteral("app.dashed"), 18, Theme::secondaryText()));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(3);
    texts->addWidget(text(clipText, 12, QFont::Medium, Theme::primaryText()));
    texts->addWidget(text(name, 10, QFont::Normal, Theme::secondaryText()));
    layout->addLayout(texts);
    layout->addStretch(1);
    layout->addWidget(text(time, 9, QFont::Normal, Theme::secondaryText()));
    return row;
}

// Needs no state, as its content is fixed. Unlike the other pages, its parts are added without
// centring, so they fill the width and the texts start at the left.
QWidget* welcome() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(36, 36, 36, 24);
    layout->setSpacing(20);
    layout->addStretch(1);
    QLabel* headline = text(QStringLiteral("A little less copying.\nA lot more flow."), 39, QFont::Medium,
                            Theme::primaryText(), -1.6);
    layout->addWidget(headline);
    QLabel* intro = text(QStringLiteral("Meet the things you copied, all in one calm place. Encrypted on your computer. "
                                        "Ready when you are."),
                         14, QFont::Normal, Theme::secondaryText());
    intro->setWordWrap(true);
    layout->addWidget(intro);

    auto* card = new QWidget;
    card->setAttribute(Qt::WA_StyledBackground);
    card->setObjectName(QStringLiteral("historyCard"));
    // The selector names the card itself. A bare background rule would also reach the rows and
    // labels inside it and give each its own tinted, rounded box.
    card->setStyleSheet(QStringLiteral("#historyCard { background: rgba(255,255,255,0.05); border-radius: 16px; }"));
    auto* rows = new QVBoxLayout(card);
    rows->setContentsMargins(15, 4, 15, 4);
    rows->setSpacing(0);
    // Fixed sample clips; nothing is read from the user's history.
    const struct {
        const char* name;
        const char* text;
        const char* time;
    } demo[] = {{"Safari", "The link you meant to keep", "Just now"},
                {"Notes", "A thought worth coming back to", "2 min ago"},
                {"Mail", "Your next thoughtful reply", "Pinned"}};
    for (std::size_t i = 0; i < std::size(demo); ++i) {
        // Dividers go between rows only, so three rows get two. The opacity argument works out at
        // 0.4 * 0.25 = 0.1.
        if (i > 0) rows->addWidget(surface::divider(0.4 * 0.25));
        rows->addWidget(previewRow(demo[i].name, demo[i].text, demo[i].time));
    }
    layout->addWidget(card);

    auto* badges = new QHBoxLayout;
    badges->setSpacing(20);
    const std::pair<const char*, const char*> badgeList[] = {
        {"internaldrive", "Local history"}, {"lock.shield", "Encrypted"}, {"person.crop.circle.badge.checkmark", "No account"}};
    for (const auto& [symbolName, label] : badgeList)
        badges->addWidget(surface::symbolLabel(symbolName, label, 10, QFont::Normal, Theme::secondaryText()));
    // Takes up the spare width, so the badges stay together at the left.
    badges->addStretch(1);
    layout->addLayout(badges);
    layout->addStretch(1);
    return page;
}

// A single character gets a square cap of at least 52 by 52; a longer name such as "Shift" widens
// it, with 14 pixels of padding on either side of the text.
QWidget* keycap(const QString& key) {
    QLabel* cap = text(key, surface::title2, QFont::DemiBold, Theme::primaryText());
    cap->setAlignment(Qt::AlignCenter);
    cap->setMinimumSize(52, 52);
    cap->setStyleSheet(QStringLiteral("QLabel { background: rgba(255,255,255,0.07); border: 1px solid rgba(217,246,157,0.30);"
                                      " border-radius: 13px; padding: 0 14px; }"));
    addShadow(cap, QColor(0, 0, 0, 31), 4, QPointF(0, 2));
    return cap;
}

// Empty launcherKeys mean that no shortcut is bound: the text then points to Settings and the row
// of caps is left out. The tip about recent clips depends on recentKeys alone, so it can appear in
// either case.
QWidget* quickPasteCoach(const OnboardingPageState& state) {
    auto* page = new QWidget;
    QVBoxLayout* layout = centredPage(page, 20);
    QLabel* bolt = gradientSymbol(QStringLiteral("bolt.fill"), 44);
    addShadow(bolt, withAlpha(Theme::accent(), 0.4), 16, QPointF(0, 4));
    addCentred(layout, bolt);
    addCentred(layout, text(QStringLiteral("Quick paste, anywhere"), surface::title, QFont::Bold, Theme::primaryText()));
    const QString body =
        state.launcherKeys.isEmpty()
            ? QStringLiteral("Tovra’s launcher searches your clipboard history and pastes in place. It has no shortcut "
                             "now: record one in Settings ▸ Shortcuts.")
            : QStringLiteral("From any app, press this shortcut to open Tovra’s launcher, search your clipboard history, "
                             "and paste it in place.");
    layout->addWidget(wrapped(text(body, surface::body, QFont::Normal, Theme::secondaryText())));
    if (!state.launcherKeys.isEmpty()) {
        auto* caps = new QHBoxLayout;
        caps->setSpacing(10);
        caps->addStretch(1);
        // "Shift+Super+V", and a binding of the plus key itself ("Ctrl++").
        const QStringList keys = state.launcherKeys.endsWith(QLatin1String("++"))
                                     ? state.launcherKeys.chopped(2).split(QLatin1Char('+')) << QStringLiteral("+")
                                     : state.launcherKeys.split(QLatin1Char('+'));
        // "Shift+Super+V" gives three caps. "Ctrl++" loses its last two characters, leaving
        // "Ctrl", and gets "+" back as an entry of its own, so two caps; a plain split would give
        // "Ctrl" and two empty parts, and the plus key would be lost.
        for (const QString& key : keys) {
            // Splitting an empty string yields one empty part, so a binding of just "++" would
            // otherwise start with a blank cap.
            if (!key.isEmpty()) caps->addWidget(keycap(key));
        }
        // Together with the stretch before the caps, this centres them as a group.
        caps->addStretch(1);
        layout->addLayout(caps);
    }
    const QString tip = OnboardingTexts::recentClipsTip(state.recentKeys);
    // The tip is empty when no recent-clip keys are bound, and then no lone light bulb is shown.
    if (!tip.isEmpty()) {
        addCentred(layout, surface::symbolLabel(QStringLiteral("lightbulb.fill"), tip, surface::caption, QFont::Normal,
                                                Theme::tertiaryText()));
    }
    layout->addStretch(1);
    return page;
}

// Returns a widget and not a bare layout, so that addCentred() can place the title and its badge
// as one unit.
QWidget* titleRow(const QString& title, bool optional) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(text(title, surface::title, QFont::Bold, Theme::primaryText()));
    if (optional) layout->addWidget(surface::optionalBadge(), 0, Qt::AlignVCenter);
    return row;
}

// Shared by the permission and import pages; the object name lets the label be looked up with
// findChild().
QWidget* grantedLabel(const QString& content) {
    QWidget* label = surface::symbolLabel(QStringLiteral("checkmark.circle.fill"), content, surface::callout,
                                          QFont::Medium, kGranted);
    label->setObjectName(QStringLiteral("granted"));
    return label;
}

// Serves both permission pages. `granted` decides the disc's tint, its symbol and whether a label
// or a button follows; a granted page has no button, so `action` is not used there. Otherwise
// `action` must hold a function, because the click calls it without a check and an empty
// std::function throws.
QWidget* permissionStep(const QString& icon, const QString& title, bool optional, const QString& detail, bool granted,
                        const std::function<void()>& action) {
    auto* page = new QWidget;
    QVBoxLayout* layout = centredPage(page, 18);
    addCentred(layout, new SymbolDisc(92, granted ? withAlpha(kGranted, 0.14) : withAlpha(Theme::accent(), 0.12),
                                      granted ? QStringLiteral("checkmark") : icon, 38,
                                      granted ? kGranted : Theme::accent()));
    addCentred(layout, titleRow(title, optional));
    addCentred(layout, wrapped(text(detail, surface::body, QFont::Normal, Theme::secondaryText()), 380));
    if (granted) {
        addCentred(layout, grantedLabel(QStringLiteral("Granted")));
    } else {
        QPushButton* button = surface::prominentButton(QString(), true);
        surface::setButtonContent(*button, QString::fromUtf8(OnboardingTexts::checkAgain),
                                  QStringLiteral("arrow.triangle.2.circlepath"));
        button->setObjectName(QStringLiteral("permissionButton"));
        // The lambda copies `action`, since the reference need not outlive this call. With the
        // button as context, the connection ends when the button is destroyed.
        QObject::connect(button, &QPushButton::clicked, button, [action] { action(); });
        addCentred(layout, button);
    }
    layout->addStretch(1);
    return page;
}

// Shows one of three states: the offer, a running import with a disabled button, or the result. A
// present importedCount wins over `importing`, so a finished import shows its result even if that
// flag is still set.
QWidget* importStep(const OnboardingPageState& state, const std::function<void()>& action) {
    auto* page = new QWidget;
    QVBoxLayout* layout = centredPage(page, 18);
    // Tests for presence, not for a positive number: a count of 0 is a finished import and shows
    // the nothing-to-import text, while only an absent count offers the button.
    const bool finished = state.importedCount.has_value();
    addCentred(layout, new SymbolDisc(92, finished ? withAlpha(kGranted, 0.14) : withAlpha(Theme::accent(), 0.12),
                                      finished ? QStringLiteral("checkmark")
                                               : QStringLiteral("square.and.arrow.down.on.square.fill"),
                                      36, finished ? kGranted : Theme::accent()));
    addCentred(layout, titleRow(QStringLiteral("Bring your history"), true));
    addCentred(layout, wrapped(text(QStringLiteral("Tovra found your Maccy history. Import it into your encrypted vault in "
                                                   "one click — everything gets sealed with AES-256, just like new clips."),
                                    surface::body, QFont::Normal, Theme::secondaryText()),
                               380));
    if (finished) {
        addCentred(layout, grantedLabel(OnboardingFlow::importResultText(*state.importedCount)));
    } else {
        QPushButton* button = surface::prominentButton(QString(), true);
        button->setObjectName(QStringLiteral("importButton"));
        // A disabled button emits no clicks, so this page cannot start a second import while one
        // is running.
        button->setEnabled(!state.importing);
        if (state.importing)
            surface::setButtonContent(*button, QStringLiteral("Importing…"), QStringLiteral("arrow.triangle.2.circlepath"));
        else
            surface::setButtonContent(*button, QStringLiteral("Import from Maccy"), QStringLiteral("square.and.arrow.down"));
        QObject::connect(button, &QPushButton::clicked, button, [action] { action(); });
        addCentred(layout, button);
    }
    layout->addStretch(1);
    return page;
}

// The seal in two levels: a white check in the accent seal. The seal's check is cut out, so a
// white disc under its middle shows through exactly there.
QLabel* sealSymbol(int size) {
    QPixmap pixmap(size, size);
    // A new pixmap has undefined content, so it must be cleared before the painter blends onto it.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // For size 60 the disc is 33.6 wide and starts 13.2 from each edge. It has to be large enough
    // to lie behind the whole check and small enough to stay hidden by the seal around it.
    const qreal disc = size * 0.56;
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRectF((size - disc) / 2, (size - disc) / 2, disc, disc));
    // Painted after the disc, so the seal covers it except where the check is cut out.
    SymbolIcon::paint(painter, QRectF(0, 0, size, size), QStringLiteral("checkmark.seal.fill"), Theme::accent());
    painter.end();
    auto* label = new QLabel;
    label->setPixmap(pixmap);
    label->setFixedSize(size, size);
    return label;
}

// The closing page. Only the detail text and the checkbox depend on the state; `setLaunchAtLogin`
// must hold a function, as it is called on a toggle without a check.
QWidget* done(const OnboardingPageState& state, const std::function<void(bool)>& setLaunchAtLogin) {
    auto* page = new QWidget;
    QVBoxLayout* layout = centredPage(page, 18);
    QLabel* seal = sealSymbol(60);
    addShadow(seal, withAlpha(Theme::accent(), 0.4), 18, QPointF(0, 5));
    addCentred(layout, seal);
    addCentred(layout, text(QStringLiteral("You’re all set"), 26, QFont::Bold, Theme::primaryText()));
    // The checkbox sits 6 points below the text, closer than the page's own spacing.
    auto* textAndBox = new QVBoxLayout;
    textAndBox->setSpacing(6);
    textAndBox->addWidget(wrapped(text(OnboardingTexts::doneDetail(state.launcherKeys), surface::body, QFont::Normal,
                                       Theme::secondaryText())));
    auto* box = new QCheckBox(QStringLiteral("Open Tovra automatically at login"));
    box->setObjectName(QStringLiteral("launchAtLogin"));
    Theme::styleCheckBox(*box);
    // Set before the connection below, so showing the stored choice does not call
    // setLaunchAtLogin. toggled also fires for changes made by code, so a later setChecked() that
    // flips the box would call it.
    box->setChecked(state.launchAtLogin);
    QObject::connect(box, &QCheckBox::toggled, box, [setLaunchAtLogin](bool on) { setLaunchAtLogin(on); });
    textAndBox->addWidget(box, 0, Qt::AlignHCenter);
    layout->addLayout(textAndBox);
    layout->addWidget(wrapped(text(QStringLiteral("A clipboard manager only helps if it's running — you can change this "
                                                  "any time in Settings."),
                                   surface::caption, QFont::Normal, Theme::tertiaryText())));
    layout->addStretch(1);
    return page;
}

}  // namespace

// Without a launcher shortcut the sentence names the tray icon as the way to search, so it never
// shows an empty key name.
QString OnboardingTexts::doneDetail(const QString& launcherKeys) {
    const QString search = launcherKeys.isEmpty()
                               ? QStringLiteral("then search and paste it from the tray’s T")
                               : QStringLiteral("then press %1 to search and paste").arg(launcherKeys);
    return QStringLiteral("Tovra lives in your system tray — the T. Copy anything, %1; the gallery opens next so you "
                          "can see where everything goes. Click outside to dismiss it.")
        .arg(search);
}

QString OnboardingTexts::recentClipsTip(const QString& recentKeys) {
    if (recentKeys.isEmpty()) return {};
    // One set of keys for all ten, or the bound ones named one by one.
    const bool allTen = recentKeys.endsWith(QStringLiteral("0\u20139"));
    // The two-argument arg() fills both places in one pass, so the inserted keys are not
    // themselves searched for place markers.
    return QStringLiteral("%1 paste your %2 instantly.")
        .arg(recentKeys, allTen ? QStringLiteral("ten most-recent clips") : QStringLiteral("most-recent clips"));
}

// Returns a new widget without a parent; the caller has to put it into a layout or delete it. The
// page alone selects the builder, and each builder uses just the parts of `state` and `actions`
// that it needs.
QWidget* buildOnboardingPage(OnboardingFlow::Page page, const OnboardingPageState& state,
                             const OnboardingPageActions& actions) {
    switch (page) {
        case OnboardingFlow::Page::welcome: return welcome();
        case OnboardingFlow::Page::quickPasteCoach: return quickPasteCoach(state);
        case OnboardingFlow::Page::accessibility:
            return permissionStep(QStringLiteral("hand.tap.fill"), QStringLiteral("Paste without switching"), true,
                                  QString::fromUtf8(OnboardingTexts::accessibilityDetail), state.accessibilityGranted,
                                  actions.checkAccessibility);
        case OnboardingFlow::Page::screenRecording:
            return permissionStep(QStringLiteral("camera.viewfinder"), QStringLiteral("Screenshots"), true,
                                  QString::fromUtf8(OnboardingTexts::screenDetail), state.screenGranted,
                                  actions.checkScreenRecording);
        case OnboardingFlow::Page::importHistory: return importStep(state, actions.importHistory);
        case OnboardingFlow::Page::done: return done(state, actions.setLaunchAtLogin);
    }
    // The switch names every page and has no default, so a compiler can warn when a page is added
    // without a case. This line only serves a value outside the enumeration, which gets the
    // closing page, as an unknown step does in OnboardingFlow::page().
    return done(state, actions.setLaunchAtLogin);
}

}  // namespace tovra
