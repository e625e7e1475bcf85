#pragma once
// A settings window over the real controller on fakes, the shell's shortcut table on a fake
// key grabber, a login item in a private config folder and a capturing URL opener.
#include <gtest/gtest.h>

#include <QUrl>

#include <memory>
#include <vector>

#include "app/input/GlobalShortcutTable.h"
#include "platform/fake/FakeKeyGrabber.h"
#include "tests/controller/ControllerHarness.h"
#include "tests/support/qt/EachClickItsOwnGesture.h"
#include "tests/support/TempDir.h"
#include "app/input/TableShortcutLayer.h"
#include "ui/settings/AutostartLoginItem.h"
#include "ui/settings/SettingsServices.h"
#include "ui/settings/SettingsView.h"

namespace tovra::test {

class SettingsFixture : public ::testing::Test {
protected:
    test::EachClickItsOwnGesture gestures;  // the clicks follow each other at machine speed
    SettingsFixture()
        : controller(harness.make()),
          table(harness.settings, grabber),
          layer(table),
          loginItem(QStringLiteral("/usr/bin/tovra"), QString::fromStdString((configHome / "config").string())) {}

    SettingsServices services(QString makerSite = QStringLiteral("https://tovra.example"),
                              std::function<QWidget*(QWidget*)> feedbackSheet = {}) {
        return SettingsServices{
            .controller = *controller,
            .settings = harness.settings,
            .shortcuts = layer,
            .loginItem = loginItem,
            .openUrl = [this](const QUrl& url) { opened.push_back(url); },
            .makerSite = std::move(makerSite),
            .feedbackSheet = std::move(feedbackSheet),
        };
    }

    // A shown window on the offscreen platform.
    std::unique_ptr<SettingsWindow> window(SettingsActions actions = {}, QString makerSite = QStringLiteral("https://tovra.example"),
                                           std::function<QWidget*(QWidget*)> feedbackSheet = {}) {
        auto made = std::make_unique<SettingsWindow>(services(std::move(makerSite), std::move(feedbackSheet)),
                                                     std::move(actions));
        made->show();
        return made;
    }

    void unlock() { ControllerHarness::unlock(*controller); }

    ControllerHarness harness;
    std::unique_ptr<ClipboardController> controller;
    FakeKeyGrabber grabber;
    GlobalShortcutTable table;
    TableShortcutLayer layer;
    TempDir configHome;
    AutostartLoginItem loginItem;
    std::vector<QUrl> opened;
};

}  // namespace tovra::test
