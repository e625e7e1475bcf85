/*
 * Walks a hidden settings window through its tabs and saves a picture of each state. The steps
 * form a chain driven by the event loop: General, Shortcuts, Privacy, Snippets, Security, then
 * finish. Each step switches the tab, waits for an event loop turn or for the tab's loaded signal,
 * saves, and calls the next. All steps share one ScreenshotRun, which holds the window, the paths
 * written and the promise behind the returned future. The caller must keep the event loop running,
 * or the future does not complete.
 */
#include "ui/settings/SettingsScreenshots.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QPromise>
#include <QScrollBar>
#include <QTimer>

#include <memory>

#include "ui/chrome/WidgetRender.h"
#include "ui/settings/GeneralSettings.h"
#include "ui/settings/GlobalShortcutLayer.h"
#include "ui/settings/PrivacySettings.h"
#include "ui/settings/SecuritySettings.h"
#include "ui/settings/SettingsForm.h"
#include "ui/settings/SettingsView.h"
#include "ui/settings/ShortcutRecorder.h"
#include "ui/settings/ShortcutsSettings.h"
#include "ui/settings/SnippetsSettings.h"

namespace tovra {
namespace {

// One run: shows each tab in turn, waits for what it loads, renders it.
struct ScreenshotRun {
    // Owned by the run, not by a parent widget, so it lives exactly until finish() resets it or
    // the last step holding the run is gone.
    std::unique_ptr<SettingsWindow> window;
    QString folder;
    QStringList written;
    QPromise<QStringList> promise;

    void save(const QString& name) {
        // Rows added by a load just now are laid out before the picture is taken.
        // (rows are shown from a queued call, then laid out).
        for (int pass = 0; pass < 3; ++pass) QCoreApplication::sendPostedEvents();
        const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".png");
        // Only a picture that was saved gets into the list; a failed one is left out and the run
        // goes on.
        if (saveWidgetRender(*window, path)) written << path;
    }
};

// Runs `next` once control is back in the event loop, so events queued by the current step come
// first. If `context` is destroyed before that, `next` is dropped.
void afterEvents(QObject* context, std::function<void()> next) { QTimer::singleShot(0, context, std::move(next)); }

// A tab taller than the window, scrolled to its end (or back to its top).
void scrollTab(QWidget* tab, bool toEnd) {
    // A tab without a SettingsForm is left alone. The bar's maximum is right only after layout, so
    // the callers scroll right after a save(), which has just delivered the pending layout events.
    if (auto* form = tab->findChild<SettingsForm*>()) {
        QScrollBar* bar = form->verticalScrollBar();
        bar->setValue(toEnd ? bar->maximum() : bar->minimum());
    }
}

}  // namespace

QFuture<QStringList> renderSettingsScreenshots(SettingsServices services, const QString& folder,
                                               QKeySequence heldElsewhere) {
    // Shared because this function returns before the first picture is taken; after that, only the
    // captured copies in the waiting steps keep the run alive.
    auto run = std::make_shared<ScreenshotRun>();
    run->folder = folder;
    run->promise.start();
    QFuture<QStringList> future = run->promise.future();
    // Every optional button shows: the shell's actions do nothing here.
    SettingsActions actions{.onCheckUpdates = {}, .onReplaySetup = [] {}, .onPreviewGallery = [](bool) {}};
    run->window = std::make_unique<SettingsWindow>(services, std::move(actions));
    // Must be set before show(): the window then counts as shown and gets laid out, but does not
    // appear on the desktop.
    run->window->setAttribute(Qt::WA_DontShowOnScreen);
    run->window->show();
    SettingsWindow* window = run->window.get();
    SettingsView* view = window->view();

    // The list goes in as one single result. Resetting the window destroys `view` too, so finish()
    // has to be the last thing a step does.
    auto finish = [run] {
        run->promise.addResult(run->written);
        run->promise.finish();
        run->window.reset();
    };
    // The steps are defined last to first, because each one captures a copy of the step that
    // follows it.
    auto security = [run, view, finish] {
        view->setCurrentTab(SettingsView::Tab::security);
        afterEvents(view, [run, view, finish] {
            run->save(QStringLiteral("settings-security"));
            // The presence toggle as this computer shows it: disabled, with the line saying why
            // (the same as the tab's main picture wherever no hardware-backed key exists).
            if (!view->security()->presenceUnavailableNote()->isHidden()) {
                run->save(QStringLiteral("settings-security-presence-unavailable"));
            }
            SecuritySettings* tab = view->security();
            // The two entries differ on purpose: this picture is about the error message, which
            // gets an event loop turn to appear before the save.
            tab->passphraseField()->setText(QStringLiteral("short"));
            tab->confirmField()->setText(QStringLiteral("shorter"));
            tab->setRecoveryPassphrase();
            afterEvents(view, [run, view, finish] {
                run->save(QStringLiteral("settings-security-passphrase-error"));
                view->security()->passphraseField()->clear();
                view->security()->confirmField()->clear();
                finish();
            });
        });
    };
    auto snippets = [run, view, security] {
        // The slot has to disconnect itself, but the handle exists only once connect() has
        // returned. The shared holder is captured first and filled afterwards.
        auto connection = std::make_shared<QMetaObject::Connection>();
        *connection = QObject::connect(view->snippets(), &SnippetsSettings::listReloaded, view, [run, connection, security] {
            // Comes before save(), which delivers posted events: another reload during or after it
            // would otherwise run this step again and start a second Security chain.
            QObject::disconnect(*connection);
            run->save(QStringLiteral("settings-snippets"));
            security();
        });
        // The switch follows the connect, so a load that reports back at once is still noticed.
        view->setCurrentTab(SettingsView::Tab::snippets);
    };
    auto privacy = [run, view, snippets] {
        auto connection = std::make_shared<QMetaObject::Connection>();
        *connection = QObject::connect(view->privacy(), &PrivacySettings::statsLoaded, view, [run, view, connection, snippets] {
            QObject::disconnect(*connection);
            run->save(QStringLiteral("settings-privacy"));
            scrollTab(view->privacy(), true);
            run->save(QStringLiteral("settings-privacy-end"));
            scrollTab(view->privacy(), false);
            snippets();
        });
        view->setCurrentTab(SettingsView::Tab::privacy);
    };
    // `services` is copied because these steps run after the caller's argument is gone. The copy
    // still refers to the same controller, settings and shortcut objects, which must outlive the
    // run.
    afterEvents(view, [run, view, services, privacy, heldElsewhere] {
        run->save(QStringLiteral("settings-general"));
        scrollTab(view->general(), true);
        run->save(QStringLiteral("settings-general-end"));
        scrollTab(view->general(), false);
        view->setCurrentTab(SettingsView::Tab::shortcuts);
        afterEvents(view, [run, view, services, privacy, heldElsewhere] {
            run->save(QStringLiteral("settings-shortcuts"));
            // A combination another program holds, or one another name already uses.
            const QKeySequence taken = !heldElsewhere.isEmpty()
                                           ? heldElsewhere
                                           : services.shortcuts.binding(QStringLiteral("toggleShelf"));
            if (ShortcutRecorder* recorder = view->shortcuts()->recorder(QStringLiteral("quickPaste"));
                recorder && !taken.isEmpty()) {
                // Emits the recorder's own signal as if the user had pressed the keys. Recording
                // never starts, so no keyboard grab is involved.
                emit recorder->recorded(taken);
            }
            afterEvents(view, [run, view, privacy] {
                run->save(QStringLiteral("settings-shortcuts-refused"));
                view->shortcuts()->refresh();
                privacy();
            });
        });
    });
    return future;
}

}  // namespace tovra
