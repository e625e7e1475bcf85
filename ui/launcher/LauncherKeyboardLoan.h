#pragma once
#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

namespace tovra {

class FloatingPanel;

// The launcher lends the keyboard to a preview it opens (Quick Look): the launcher lets go of
// its grab, the next keyboard panel of this program that shows takes it, and when that panel
// hides the keyboard comes back — unless Return or Enter closed it, which pastes: then the
// launcher closes as well, so the paste goes to the user's application and not into the
// launcher. Watches the application's events only while the loan lasts. Main thread only.
class LauncherKeyboardLoan final : public QObject {
    Q_OBJECT
public:
    // `lender` is the launcher's panel; `returned` runs when the keyboard comes back,
    // `pasted` when the borrower closed by pasting. Each runs at most once, after which the
    // loan does nothing more.
    LauncherKeyboardLoan(FloatingPanel& lender, std::function<void()> returned, std::function<void()> pasted,
                         QObject* parent = nullptr);
    ~LauncherKeyboardLoan() override;

    // Called after the preview was asked to open: when no panel took the keyboard, it comes
    // back at once.
    void opened();
    QWidget* borrower() const { return borrower_; }
    bool settled() const { return settled_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void settle(bool byPaste);

    QPointer<FloatingPanel> lender_;
    QPointer<QWidget> borrower_;
    std::function<void()> returned_;
    std::function<void()> pasted_;
    int pasteKeyTurn_ = 0;  // a Return or Enter is being handled by the borrower now
    bool settled_ = false;
};

}  // namespace tovra
