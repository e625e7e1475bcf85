#include "ui/popover/TovraMenuView.h"

#include <QHBoxLayout>
#include <QHideEvent>
#include <QPainter>
#include <QKeyEvent>
#include <QVBoxLayout>

#include "controller/ClipboardController.h"
#include "controller/Settings.h"
#include "controller/ShortcutBindings.h"
#include "core/ClipOrder.h"
#include "ui/chrome/Theme.h"
#include "ui/popover/CategoryPills.h"
#include "ui/popover/ClipListView.h"
#include "ui/popover/MenuSections.h"
#include "ui/popover/PopoverStyle.h"
#include "ui/popover/SearchField.h"

namespace tovra {

namespace {

// A hairline between sections.
class Divider final : public QWidget {
public:
    explicit Divider(QWidget* parent) : QWidget(parent) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), PopoverStyle::divider()); }
};

}  // namespace

TovraMenuView::TovraMenuView(MenuViewServices services, PopoverActions actions, int popoverWidth, int hInset,
                             QWidget* parent)
    : FrostedSurface(services.preferences, services.windowSystem, parent),
      settings_(services.settings),
      controller_(services.controller),
      preferences_(services.preferences),
      clock_(services.clock),
      query_(std::move(services.query)),
      actions_(std::move(actions)),
      hInset_(hInset) {
    if (!query_) {
        query_ = [this](const std::string& text, std::optional<ClipKind> kind) { return controller_.query(text, kind); };
    }
    setFixedWidth(popoverWidth);
    setCornerRadius(12);
    // The accent tints the text cursor and selections.
    QPalette tinted = palette();
    tinted.setColor(QPalette::Highlight, Theme::accent());
    tinted.setColor(QPalette::HighlightedText, Theme::onAccent());
    setPalette(tinted);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    header_ = new MenuHeader(preferences_, hInset_, this);
    layout->addWidget(header_);

    unlockedSection_ = new QWidget(this);
    auto* unlocked = new QVBoxLayout(unlockedSection_);
    unlocked->setContentsMargins(0, 0, 0, 0);
    unlocked->setSpacing(0);
    auto* searchHolder = new QWidget(unlockedSection_);
    auto* searchLayout = new QHBoxLayout(searchHolder);
    searchLayout->setContentsMargins(hInset_, 0, hInset_, 8);
    search_ = new SearchField(preferences_, searchHolder);
    searchLayout->addWidget(search_);
    unlocked->addWidget(searchHolder);
    pills_ = new CategoryPills(preferences_, hInset_, unlockedSection_);
    pillsHolder_ = pills_;
    unlocked->addWidget(pills_);
    unlocked->addWidget(new Divider(unlockedSection_));

    ClipRowCallbacks callbacks{
        // Rows are reused by position: after a delete or a favourite that re-sorts, a double
        // click's second click would act on the clip that moved under the pointer.
        .onPaste = clickGuard_.unlessRepeating([this](const Clip& clip) {
            runAction(actions_.willPaste);
            controller_.paste(clip);
        }),
        .onCopy = clickGuard_.unlessRepeating([this](const Clip& clip) { controller_.copyToClipboard(clip); }),
        .onTogglePin = clickGuard_.acting([this](const Clip& clip) { controller_.togglePin(clip); }),
        .onDelete = clickGuard_.acting([this](const Clip& clip) { controller_.deleteClip(clip); }),
        .onTransform = clickGuard_.unlessRepeating([this](const Clip& clip, Transform transform) {
            runAction(actions_.willPaste);
            controller_.pasteTransformed(clip, transform);
        }),
    };
    list_ = new ClipListView(preferences_, clock_, controller_, std::move(services.thumbnails), std::move(callbacks),
                             unlockedSection_);
    unlocked->addWidget(list_);
    layout->addWidget(unlockedSection_);

    lockedSection_ = new QWidget(this);
    auto* lockedLayout = new QVBoxLayout(lockedSection_);
    lockedLayout->setContentsMargins(0, 0, 0, 0);
    lockedLayout->setSpacing(0);
    lockedLayout->addWidget(new Divider(lockedSection_));
    locked_ = new LockedView(&preferences_, LockedView::Look{.textWidth = popoverWidth - 2 * 20}, lockedSection_);
    lockedLayout->addWidget(locked_);
    layout->addWidget(lockedSection_);

    layout->addWidget(new Divider(this));
    footer_ = new MenuFooter(preferences_, hInset_, this);
    layout->addWidget(footer_);

    // The popover is exactly its width; its height follows the sections shown.
    for (int i = 0; i < layout->count(); ++i) {
        if (QWidget* section = layout->itemAt(i)->widget()) section->setFixedWidth(popoverWidth);
    }

    connect(search_, &SearchField::textChanged, this, [this](const QString& text) {
        if (text == searchText_) return;
        searchText_ = text;
        keyChanged();
    });
    connect(pills_, &CategoryPills::chosen, this, &TovraMenuView::selectCategory);
    connect(header_, &MenuHeader::cameraClicked, this, [this] { controller_.captureScreenshot(); });
    connect(header_, &MenuHeader::pauseClicked, this, [this] { controller_.toggleCapture(); });
    connect(locked_, &LockedView::unlockClicked, this, [this] { controller_.unlockAndStart(std::nullopt); });
    connect(footer_, &MenuFooter::triggered, this, &TovraMenuView::runFooter);
    if (settings_) {
        connect(settings_, &Settings::changed, this, [this](const QString& key) {
            if (ShortcutBindings::isBindingKey(key)) refreshFooter();
        });
    }

    connect(&controller_, &ClipboardController::recentClipsChanged, this, [this] {
        refreshPills();
        if (searchText_.isEmpty()) {
            // The newest clips are the controller's own list, which it keeps current through
            // every capture and edit: listed as they are, with nothing read (a copy read the
            // newest thousand clips again). An answer still on its way is older than they are.
            tokens_.invalidate();
            awaiting_ = 0;
            following_.forget();
            answer_.clear();
            answeredKey_.clear();
            displayPublishedNewest();
            return;
        }
        const ClipboardController::ClipChanges& changes = controller_.announcedChanges();
        if (changes.onlyStored() && addStored(changes.stored)) return;
        following_.changed();
    });
    // A reload begun before a lock or an unlock reads nothing the list needs now: the reload
    // the change of the clips starts next does not wait for it.
    connect(&controller_, &ClipboardController::isUnlockedChanged, this, [this] { following_.forget(); });
    connect(&controller_, &ClipboardController::isUnlockedChanged, this, &TovraMenuView::refreshLockState);
    connect(&controller_, &ClipboardController::statusChanged, this, &TovraMenuView::refreshLockState);
    connect(&controller_, &ClipboardController::isCapturingChanged, this, &TovraMenuView::refreshHeader);

    lastKey_ = searchKey();
    refreshLockState();
    refreshPills();
    refreshEmptyState();
}

// Superseded answers are dropped by their token rather than cancelled: a query cancelled
// while its continuation is being delivered can take the future down with it (Qt 6.4).
TovraMenuView::~TovraMenuView() { tokens_.invalidate(); }

bool TovraMenuView::showsPills() const { return !pills_->isHidden(); }

void TovraMenuView::setSearchText(const QString& text) {
    if (search_->text() != text) search_->lineEdit()->setText(text);  // emits, which updates the state
}

void TovraMenuView::selectCategory(std::optional<SmartCategory> category) {
    if (category == category_) return;
    category_ = category;
    refreshPills();
    keyChanged();
}

void TovraMenuView::keyChanged() {
    refreshEmptyState();
    const QString key = searchKey();
    if (key == lastKey_) return;
    lastKey_ = key;
    if (!onScreen_) return;  // the keyed reload runs only while the content is on screen
    reload();                // the search in flight is moot: its token is no longer current
}

void TovraMenuView::reload() {
    const std::uint64_t token = tokens_.begin();
    awaiting_ = token;
    QFuture<std::vector<Clip>> answer = query_(searchText_.toStdString(), std::nullopt);
    // Never cancelled (a newer one only makes its answer stale), so it finishes for the changes
    // that wait behind it.
    following_.began(answer.then(this, [this, token](std::vector<Clip> clips) { apply(token, std::move(clips)); }));
}

void TovraMenuView::apply(std::uint64_t token, std::vector<Clip> clips) {
    if (!tokens_.isCurrent(token)) return;  // a newer reload was asked for
    awaiting_ = 0;
    // The category is read now, after the answer, so a pill chosen meanwhile counts.
    displayAnswer(std::move(clips));
}

void TovraMenuView::displayAnswer(std::vector<Clip> answer) {
    // What it answers: a text or category chosen later begins a reload whose answer replaces it.
    answeredKey_ = searchKey();
    if (!category_) {
        answer_.clear();
        display(std::move(answer));
        return;
    }
    answer_ = std::move(answer);
    display(MenuPresenter::filtered(answer_, category_));
}

bool TovraMenuView::addStored(const std::vector<Clip>& stored) {
    if (following_.running() || awaiting_ != 0 || answeredKey_ != searchKey()) return false;
    std::vector<std::int64_t> ids;
    for (const Clip& clip : stored) ids.push_back(clip.id);
    // Only those the search finds join, where a read of it would list them.
    controller_.libraryClipsAmong(std::move(ids), searchText_.toStdString())
        .then(this, [this, token = tokens_.latest()](std::vector<Clip> found) {
            // A reload begun since reads them itself.
            if (!tokens_.isCurrent(token)) return;
            std::vector<Clip> answer = category_ ? answer_ : displayed_;
            if (insertListed(answer, found, ClipboardController::queryLimit)) displayAnswer(std::move(answer));
        });
    return true;
}

void TovraMenuView::display(std::vector<Clip> clips) {
    displayed_ = std::move(clips);
    list_->setClips(displayed_);
    refreshFooter();
    refreshEmptyState();
}

void TovraMenuView::keyPressEvent(QKeyEvent* event) {
    // Inside our own panels the command key is Ctrl. Handled here rather than as a window
    // shortcut: while the panel holds a keyboard grab it is not the active window.
    if (event->key() == Qt::Key_Q && event->modifiers() == Qt::ControlModifier) {
        runAction(actions_.quit);
        return;
    }
    FrostedSurface::keyPressEvent(event);
}

void TovraMenuView::showEvent(QShowEvent* event) {
    FrostedSurface::showEvent(event);
    if (onScreen_) return;
    onScreen_ = true;
    controller_.rememberPasteTarget();
    search_->lineEdit()->setFocus(Qt::OtherFocusReason);
    lastKey_ = searchKey();
    reload();
    displayPublishedNewest();
}

void TovraMenuView::displayPublishedNewest() {
    // Without a search the answer is the newest clips, which the controller has already
    // published: they are listed at once, and the answer (normally the same list) follows.
    if (searchText_.isEmpty()) display(MenuPresenter::filtered(controller_.recentClips(), category_));
}

void TovraMenuView::hideEvent(QHideEvent* event) {
    FrostedSurface::hideEvent(event);
    if (event->spontaneous()) return;
    onScreen_ = false;
    tokens_.invalidate();
    awaiting_ = 0;
}

void TovraMenuView::refreshLockState() {
    const bool unlocked = controller_.isUnlocked();
    unlockedSection_->setVisible(unlocked);
    lockedSection_->setVisible(!unlocked);
    locked_->setText(lockedText(controller_.status()));
    if (unlocked && onScreen_) search_->lineEdit()->setFocus(Qt::OtherFocusReason);
    refreshHeader();
    refreshFooter();
}

void TovraMenuView::refreshHeader() {
    header_->setState(MenuPresenter::header(controller_.isUnlocked(), controller_.isCapturing()));
}

void TovraMenuView::refreshPills() {
    const auto pills = MenuPresenter::pills(controller_.recentClips(), category_);
    pills_->setVisible(!pills.empty());
    pills_->setPills(pills);
}

void TovraMenuView::refreshFooter() {
    using ShortcutBindings::keysText;
    const auto keys = [this](ShortcutName name) {
        return settings_ ? keysText(*settings_, name) : ShortcutBindings::displayText(ShortcutBindings::defaultShortcut(name));
    };
    footer_->setItems(MenuPresenter::footer(controller_.isUnlocked(), displayed_.size(),
                                            {keys(ShortcutName::toggleShelf), keys(ShortcutName::toggleFloatingShelf)}));
}

void TovraMenuView::refreshEmptyState() {
    list_->setEmptyState(MenuPresenter::emptySymbol(searchText_), MenuPresenter::emptyMessage(searchText_, category_));
}

void TovraMenuView::runAction(const std::function<void()>& action) const {
    if (action) action();
}

void TovraMenuView::runFooter(MenuPresenter::FooterAction action) {
    using A = MenuPresenter::FooterAction;
    switch (action) {
        case A::gallery:
        case A::library:
        case A::pin: {
            // The popover goes first, so the surface opens with it gone. Copy the callback:
            // dismissing may delete this view.
            const std::function<void()> next =
                action == A::gallery ? actions_.onShelf : action == A::library ? actions_.onLibrary : actions_.onPinboard;
            runAction(actions_.dismiss);
            if (next) next();
            break;
        }
        case A::lock: controller_.lock(); break;
        case A::settings: runAction(actions_.openSettings); break;
        case A::quit: runAction(actions_.quit); break;
    }
}

}  // namespace tovra
