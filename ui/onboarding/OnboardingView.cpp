/*
 * Runs the first-run window: a fixed rail on the left, one page at a time on the right, and a
 * footer that moves between steps. A move goes through changeStep(), which records the old and new
 * step, has showPage() swap the page and then has updateChrome() bring the rail, footer and dots
 * into line. Pages are never updated in place: a changed permission, shortcut or import result is
 * written to state_ and the page is built again from it. A slide animates two pictures of the
 * pages while the real new page waits hidden. Choices made on a page, such as launch at login,
 * rest in state_ until finish() acts on them.
 */
#include "ui/onboarding/OnboardingView.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QWindow>

#include "controller/ClipboardController.h"
#include "controller/Settings.h"
#include "controller/ShortcutBindings.h"
#include "paste/Permissions.h"
#include "platform/AccessibilityPreferences.h"
#include "ui/chrome/BrandMark.h"
#include "ui/chrome/FrostedSurface.h"
#include "ui/chrome/Motion.h"
#include "ui/chrome/Theme.h"
#include "ui/settings/LoginItem.h"
#include "ui/onboarding/SurfaceWidgets.h"

namespace tovra {
namespace {

// The right pane: clips its pages, so they slide inside it and never over the rail, and keeps
// the page at rest filling it.
class PagePane : public QWidget {
public:
    using QWidget::QWidget;
    // The page that follows the pane's size. The QPointer clears itself when that page is deleted,
    // so a later resize does not reach a dead widget.
    QPointer<QWidget> resting;

protected:
    void resizeEvent(QResizeEvent*) override {
        if (resting) resting->setGeometry(rect());
    }
};

// The rail's background: white at 3.5 %, a one-point rule along its trailing edge.
class Rail : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // 3.5 % of 255 is 8.925, rounded to an alpha of 9; the rule's 8 % gives 20.
        painter.fillRect(rect(), QColor(255, 255, 255, qRound(0.035 * 255)));
        painter.fillRect(QRect(width() - 1, 0, 1, height()), QColor(255, 255, 255, qRound(0.08 * 255)));
    }
};

// A page may go while one of its own buttons is still reporting its click.
void discard(QWidget* page) {
    if (!page) return;
    // Hidden at once because deleteLater() waits for the event loop, and until then the old page
    // would still lie in the pane.
    page->hide();
    page->deleteLater();
}

}  // namespace

// The slide between two pages, drawn from pictures of them: a page's own graphics effects
// (the drop shadows) cannot be painted inside another effect that would fade the whole page,
// so the pages themselves never move or fade.
class PageSlide : public QWidget {
public:
    using QWidget::QWidget;

    // Takes both pictures at the pane's full size; direction 1 brings the new page in from the
    // right, -1 from the left. Progress is reset before showing so that the first paint does not
    // use the end of the last slide. raise() is needed because pages join the pane after this
    // widget and would otherwise cover it.
    void start(QPixmap outgoing, QPixmap incoming, int direction) {
        outgoing_ = std::move(outgoing);
        incoming_ = std::move(incoming);
        direction_ = direction;
        setProgress(0);
        setGeometry(parentWidget()->rect());
        show();
        raise();
    }
    void setProgress(qreal t) {
        // Stored unclamped, so an easing curve that overshoots moves the pictures past their rest
        // position; paintEvent() clamps the value for opacity alone.
        progress_ = t;
        update();
    }
    void stop() {
        hide();
        // Dropping the pixmaps frees two pane-sized images between slides.
        outgoing_ = {};
        incoming_ = {};
    }
    // Where the incoming page's picture stands now, in the pane.
    int incomingOffset() const { return qRound((1 - progress_) * direction_ * width()); }

protected:
    // The pictures move side by side while they cross-fade. In a pane 600 wide, at progress 0.25
    // going forward, the outgoing one stands at -150 with opacity 0.75 and the incoming one at 450
    // with opacity 0.25.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const qreal t = qBound(0.0, progress_, 1.0);
        painter.setOpacity(1 - t);
        painter.drawPixmap(QPoint(qRound(-progress_ * direction_ * width()), 0), outgoing_);
        painter.setOpacity(t);
        painter.drawPixmap(QPoint(incomingOffset(), 0), incoming_);
    }

private:
    QPixmap outgoing_;
    QPixmap incoming_;
    int direction_ = 1;
    qreal progress_ = 1;
};

OnboardingView::OnboardingView(const OnboardingServices& services, std::function<void()> onClose, QWidget* parent)
    : OnboardingView(services, std::move(onClose), services.controller.maccyAvailable(), parent) {}

OnboardingView::OnboardingView(const OnboardingServices& services, std::function<void()> onClose, bool maccyDetected,
                               QWidget* parent)
    : QWidget(parent), services_(services), onClose_(std::move(onClose)), flow_(maccyDetected) {
    // Read before the first showPage(), so the opening page is already built from the real
    // answers.
    state_.accessibilityGranted = services_.permissions.isGranted(Permission::accessibility);
    state_.screenGranted = services_.permissions.isGranted(Permission::screenRecording);
    readShortcutKeys();
    if (services_.settings) {
        connect(services_.settings, &Settings::changed, this, [this](const QString& key) {
            // The settings signal covers every key; the page is rebuilt just for those that hold a
            // shortcut.
            if (!ShortcutBindings::isBindingKey(key)) return;
            readShortcutKeys();
            if (page_) showPage(false);
        });
    }

    FrostedSurface* surfaceWidget =
        surface::frostedWindow(*this, QSize(820, 580), services_.preferences, services_.windowSystem);

    auto* columns = new QHBoxLayout(surfaceWidget);
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(0);
    columns->addWidget(buildRail());

    auto* right = new QVBoxLayout;
    right->setSpacing(0);
    // Held as a plain QWidget pointer because PagePane is local to this source file; showPage()
    // casts it back to set the resting page.
    pane_ = new PagePane;
    right->addWidget(pane_, 1);
    right->addWidget(surface::divider(0.1));
    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(24, 16, 24, 16);
    back_ = surface::borderlessButton(QStringLiteral("Back"));
    back_->setObjectName(QStringLiteral("back"));
    // A double click turns one page: the button stays under the pointer as the page changes.
    connect(back_, &QPushButton::clicked, this, [this] {
        if (clickGuard_.admit()) goBack();
    });
    footer->addWidget(back_);
    footer->addStretch(1);
    // The dot count is fixed here, from a flow whose steps were settled when flow_ was
    // constructed.
    dots_ = new OnboardingStepDots(services_.preferences, flow_.stepCount());
    footer->addWidget(dots_);
    footer->addStretch(1);
    primary_ = surface::prominentButton(flow_.primaryTitle(0));
    primary_->setObjectName(QStringLiteral("primaryAction"));
    connect(primary_, &QPushButton::clicked, this, [this] {
        if (clickGuard_.admit()) primaryAction();
    });
    footer->addWidget(primary_);
    right->addLayout(footer);
    columns->addLayout(right, 1);

    // The animation and its picture widget must exist before the showPage() call below, which asks
    // the animation for its state even for the first page.
    slide_ = new QVariantAnimation(this);
    slide_->setStartValue(0.0);
    slide_->setEndValue(1.0);
    slidePictures_ = new PageSlide(pane_);
    slidePictures_->hide();
    connect(slide_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { slidePictures_->setProgress(value.toReal()); });
    // Emitted when the slide runs to its end, not when stop() cuts it short, so showPage() has to
    // clear the pictures itself in that case.
    connect(slide_, &QVariantAnimation::finished, this, [this] {
        slidePictures_->stop();
        if (page_) page_->show();
    });

    // Permissions granted elsewhere show when the user comes back to the program.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive) refreshPermissions();
    });

    // Comes last because showPage() needs the pane and slide, and updateChrome() needs the rail
    // labels, both buttons and the dots.
    showPage(false);
    updateChrome();
}

OnboardingView::~OnboardingView() = default;

QWidget* OnboardingView::buildRail() {
    auto* rail = new Rail;
    rail->setFixedWidth(210);
    auto* layout = new QVBoxLayout(rail);
    layout->setContentsMargins(26, 26, 26, 26);
    layout->setSpacing(0);

    auto* brand = new QHBoxLayout;
    brand->setSpacing(9);
    brand->addWidget(new BrandMark(30));
    brand->addWidget(surface::text(QStringLiteral("Tovra"), 24, QFont::DemiBold, Theme::primaryText()));
    brand->addStretch(1);
    layout->addLayout(brand);
    layout->addSpacing(17);
    layout->addWidget(surface::text(QStringLiteral("YOUR CLIPBOARD,\nWITH A MEMORY."), 10, QFont::Medium,
                                    Theme::secondaryText(), 1.2));
    // This stretch and the one after the rows share the spare height, which centres the rows
    // between the heading and the version line.
    layout->addStretch(1);

    const QStringList& titles = OnboardingFlow::railTitles();
    for (int i = 0; i < titles.size(); ++i) {
        auto* row = new QHBoxLayout;
        row->setContentsMargins(0, 13, 0, 13);
        row->setSpacing(12);
        // Row 0 reads "01": the number is one more than the index, padded to two digits.
        QLabel* number = surface::text(QString::asprintf("%02d", i + 1), 11, QFont::Normal, Theme::secondaryText());
        QFont mono = number->font();
        mono.setFamily(QStringLiteral("monospace"));
        mono.setStyleHint(QFont::Monospace);
        number->setFont(mono);
        QLabel* title = surface::text(titles[i], 12, QFont::Normal, Theme::primaryText());
        row->addWidget(number);
        row->addWidget(title);
        row->addStretch(1);
        layout->addLayout(row);
        // Both lists grow together, because updateChrome() uses one index for a row's number and
        // its title.
        railNumbers_.append(number);
        railTitles_.append(title);
    }
    layout->addStretch(1);
    layout->addWidget(surface::symbolLabel(QStringLiteral("sparkles"), QStringLiteral("Version 2.0"), surface::caption,
                                           QFont::Normal, Theme::accent()),
                      0, Qt::AlignLeft);
    layout->addSpacing(10);
    layout->addWidget(surface::text(QStringLiteral("A little less friction.\nA lot more flow."), surface::caption,
                                    QFont::Normal, Theme::secondaryText()));
    return rail;
}

bool OnboardingView::isTransitioning() const { return slide_->state() == QAbstractAnimation::Running; }

int OnboardingView::slideOffset() const { return isTransitioning() ? slidePictures_->incomingOffset() : 0; }

void OnboardingView::goBack() {
    // Does nothing on the first step; goForward() likewise stops at the last one and never
    // finishes the flow.
    if (step_ >= 1) changeStep(step_ - 1);
}

void OnboardingView::goForward() {
    if (step_ < flow_.lastStep()) changeStep(step_ + 1);
}

void OnboardingView::primaryAction() {
    if (flow_.finishes(step_))
        finish();
    else
        goForward();
}

// previousStep_ has to be set before showPage(), which compares it with step_ to choose the
// slide's direction. Going from step 2 to step 1 gives -1, so the page enters from the left.
void OnboardingView::changeStep(int to) {
    previousStep_ = step_;
    step_ = to;
    showPage(true);
    updateChrome();
}

void OnboardingView::finish() {
    // In demo mode nothing is registered; with the box off nothing is touched at all.
    if (state_.launchAtLogin && !services_.controller.isDemo()) {
        try {
            services_.loginItem.setEnabled(true);
        } catch (...) {
            // A failed registration is dropped: the flow still finishes.
        }
    }
    // Runs after the login item has been dealt with, whether or not that succeeded; an empty
    // handler is skipped.
    if (onClose_) onClose_();
}

void OnboardingView::readShortcutKeys() {
    // Without settings, the default key texts in OnboardingPageState stay as they are.
    if (!services_.settings) return;
    state_.launcherKeys = ShortcutBindings::keysText(*services_.settings, ShortcutName::quickPaste);
    state_.recentKeys = ShortcutBindings::recentKeysText(*services_.settings);
}

void OnboardingView::refreshPermissions() {
    const bool accessibility = services_.permissions.isGranted(Permission::accessibility);
    const bool screen = services_.permissions.isGranted(Permission::screenRecording);
    // This runs at each return to the program, so an unchanged answer must leave the page alone: a
    // rebuild would replace its widgets and cut short a running slide.
    if (accessibility == state_.accessibilityGranted && screen == state_.screenGranted) return;
    state_.accessibilityGranted = accessibility;
    state_.screenGranted = screen;
    showPage(false);
}

void OnboardingView::startImport() {
    // Refuses a second run while one is under way or after one has produced a count. A count of 0
    // also closes the import, since the test is whether the optional holds a value.
    if (state_.importing || state_.importedCount) return;
    state_.importing = true;
    showPage(false);
    // The import may outlast the view, so the continuation checks this pointer before it touches
    // any member.
    QPointer<OnboardingView> self(this);
    services_.controller.importFromMaccy().then(this, [self](ClipboardController::ImportOutcome outcome) {
        if (!self) return;
        // A store that could not be read imported nothing, but is not "all caught up": the
        // toast says it failed, and the button stays for another try.
        if (!outcome.unreadable) self->state_.importedCount = outcome.stored;
        self->state_.importing = false;
        // On another step there is nothing to redraw; the result waits in state_ for the next time
        // the import page is built.
        if (self->flow_.page(self->step_) == OnboardingFlow::Page::importHistory) self->showPage(false);
    });
}

// Builds the current step's page from state_ and puts it in place of the old one, sliding when
// asked and when motion is possible. Calling it with false redraws the same step, which is how
// state changes become visible.
void OnboardingView::showPage(bool slide) {
    OnboardingPageActions actions;
    // There is no settings pane to open on this desktop: asking and "opening" do what the
    // platform can (nothing but noting the prompt), then the answer is read again at once.
    actions.checkAccessibility = [this] {
        services_.permissions.request(Permission::accessibility);
        services_.permissions.openSettings(Permission::accessibility);
        // May replace the page whose button is making this very call, which is why discard()
        // defers the deletion.
        refreshPermissions();
    };
    actions.checkScreenRecording = [this] {
        services_.permissions.request(Permission::screenRecording);
        services_.permissions.openSettings(Permission::screenRecording);
        refreshPermissions();
    };
    actions.importHistory = [this] { startImport(); };
    // Just remembers the choice, so the box keeps its setting when the page is rebuilt; nothing is
    // registered before finish().
    actions.setLaunchAtLogin = [this](bool on) { state_.launchAtLogin = on; };

    // A slide still running ends where it is going: its page shows at rest.
    if (slide_->state() == QAbstractAnimation::Running) {
        slide_->stop();
        slidePictures_->stop();
    }

    QWidget* incoming = buildOnboardingPage(flow_.page(step_), state_, actions);
    incoming->setParent(pane_);
    QWidget* outgoing = page_;
    page_ = incoming;
    // Handed over before the old page goes, so a resize from here on fits the new page.
    static_cast<PagePane*>(pane_)->resting = incoming;
    const QRect rest = pane_->rect();
    // Sized before any picture is taken; otherwise the grab would not match the pane.
    incoming->setGeometry(rest);
    // A slide cut short above leaves its page hidden, so it is shown again here before it serves
    // as the outgoing page.
    if (outgoing) outgoing->show();
    incoming->show();

    const bool reduceMotion = services_.preferences.reduceMotion();
    // The very first page has nothing to slide away from and simply stays shown.
    if (!outgoing) return;
    // Applied before the test below, which reads the duration this sets.
    Motion::quick().apply(*slide_, services_.preferences);
    if (!slide || reduceMotion || !isVisible() || slide_->duration() <= 0) {
        // Under Reduce Motion the pages swap without moving.
        discard(outgoing);
        return;
    }
    // Pictures of both pages at rest slide over the pane; the new page shows when they stop.
    const QPixmap outgoingPicture = outgoing->grab();
    const QPixmap incomingPicture = incoming->grab();
    discard(outgoing);
    // The page is hidden again before control returns to the event loop, so it does not flash at
    // rest ahead of the slide; the finished handler shows it.
    incoming->hide();
    slidePictures_->start(outgoingPicture, incomingPicture, step_ >= previousStep_ ? 1 : -1);
    slide_->start();
}

void OnboardingView::updateChrome() {
    // The rail row comes from OnboardingFlow rather than from the step number, as rows and steps
    // need not match one to one.
    const int active = OnboardingFlow::activeRailRow(step_);
    for (int i = 0; i < railTitles_.size(); ++i) {
        const bool on = i == active;
        QPalette numberPalette = railNumbers_[i]->palette();
        numberPalette.setColor(QPalette::WindowText, on ? Theme::accent() : Theme::secondaryText());
        railNumbers_[i]->setPalette(numberPalette);
        QFont font = railTitles_[i]->font();
        font.setWeight(on ? QFont::DemiBold : QFont::Normal);
        railTitles_[i]->setFont(font);
        QColor titleColour = Theme::primaryText();
        // Scales the theme's own alpha instead of replacing it: an opaque text colour becomes
        // 0.65, one at 0.8 becomes 0.52.
        if (!on) titleColour.setAlphaF(titleColour.alphaF() * 0.65f);
        QPalette titlePalette = railTitles_[i]->palette();
        titlePalette.setColor(QPalette::WindowText, titleColour);
        railTitles_[i]->setPalette(titlePalette);
    }
    back_->setVisible(flow_.showsBack(step_));
    primary_->setText(flow_.primaryTitle(step_));
    dots_->setCurrent(step_);
}

void OnboardingView::mousePressEvent(QMouseEvent* event) {
    // Controls take their own presses; a press that reaches the window fell on its background.
    if (!isWindow() || !drag_.press(*event)) return QWidget::mousePressEvent(event);
    event->accept();
}

void OnboardingView::mouseMoveEvent(QMouseEvent* event) {
    if (!isWindow() || !drag_.move(*event, *this)) return QWidget::mouseMoveEvent(event);
    event->accept();
}

void OnboardingView::mouseReleaseEvent(QMouseEvent* event) {
    // Passed on unconditionally so that a drag ends with its button, then handled as an ordinary
    // release.
    drag_.release(*event);
    QWidget::mouseReleaseEvent(event);
}

// Return and Enter arrive here when the view has the focus or a focused child leaves the key
// unhandled. They run the same action as the primary button but do not pass through clickGuard_.
void OnboardingView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        primaryAction();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

OnboardingStepDots::OnboardingStepDots(const AccessibilityPreferences& preferences, int count, QWidget* parent)
    : QWidget(parent), preferences_(preferences), count_(count), animation_(new QVariantAnimation(this)) {
    animation_->setStartValue(0.0);
    animation_->setEndValue(1.0);
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        progress_ = value.toReal();
        update();
    });
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// One wide capsule of 18, the others at 6, and gaps of 7: six steps need 18 + 30 + 35 = 83 by 6.
QSize OnboardingStepDots::sizeHint() const { return QSize(18 + (count_ - 1) * 6 + (count_ - 1) * 7, 6); }

void OnboardingStepDots::setCurrent(int step) {
    if (step == current_) return;
    // The old step is kept because paintEvent() shrinks its dot while the new one grows.
    from_ = current_;
    current_ = step;
    animation_->stop();
    Motion::snappy().apply(*animation_, preferences_);
    // A hidden row or a zero duration jumps straight to the end state, with progress 1 giving the
    // new dot its full width.
    if (animation_->duration() <= 0 || !isVisible()) {
        progress_ = 1;
        update();
        return;
    }
    progress_ = 0;
    animation_->start();
}

void OnboardingStepDots::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    QColor idle = Theme::secondaryText();
    idle.setAlphaF(idle.alphaF() * 0.25f);
    const QColor accent = Theme::accent();
    qreal x = (width() - sizeHint().width()) / 2.0;
    const qreal y = (height() - 6) / 2.0;
    for (int i = 0; i < count_; ++i) {
        // Each dot's share of "current": 1 for the new step, easing from the old one.
        qreal share = 0;
        if (i == current_) share = progress_;
        // The second test matters before the first move, when both indexes are 0: without it the
        // current dot's share of 1 would be overwritten with 0.
        if (i == from_ && from_ != current_) share = 1 - progress_;
        // Allows up to 20 % overshoot in width for a springy curve, while a share below zero never
        // makes a dot narrower than 6.
        share = qBound(0.0, share, 1.2);
        // At progress 0.25 the new dot is 9 wide and the old one 15. Together they keep the 24
        // they take at rest, so the row's length holds steady unless the curve overshoots.
        const qreal w = 6 + 12 * share;
        QColor fill;
        // Clamped to 1 separately from the width, because colour channels past their target could
        // leave the valid range.
        const qreal mix = qBound(0.0, share, 1.0);
        fill.setRgbF(idle.redF() + (accent.redF() - idle.redF()) * mix, idle.greenF() + (accent.greenF() - idle.greenF()) * mix,
                     idle.blueF() + (accent.blueF() - idle.blueF()) * mix, idle.alphaF() + (1 - idle.alphaF()) * mix);
        painter.setBrush(fill);
        painter.drawRoundedRect(QRectF(x, y, w, 6), 3, 3);
        // Positions are accumulated since the widths vary during a move; each dot starts 7 after
        // the previous one's current edge.
        x += w + 7;
    }
}

}  // namespace tovra
