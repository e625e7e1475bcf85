#pragma once
// The first-run flow over the real controller on platform fakes, with its own data folder so
// the other manager's store is present or absent as the test decides.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "paste/Permissions.h"
#include "platform/fake/FakeAccessibilityPreferences.h"
#include "platform/fake/FakeWindowSystem.h"
#include "tests/controller/ControllerHarness.h"
#include "tests/support/qt/EachClickItsOwnGesture.h"
#include "ui/settings/LoginItem.h"
#include "ui/onboarding/OnboardingController.h"

namespace tovra::test {

class RecordingLoginItem final : public LoginItem {
public:
    bool isEnabled() const override { return enabled; }
    void setEnabled(bool on) override {
        calls.push_back(on);
        if (fails) throw std::runtime_error("The autostart folder is read-only.");
        enabled = on;
    }
    std::vector<bool> calls;
    bool enabled = false;
    bool fails = false;
};

class OnboardingFixture : public ::testing::Test {
protected:
    test::EachClickItsOwnGesture gestures;  // the clicks follow each other at machine speed
    OnboardingFixture() {
        qputenv("XDG_DATA_HOME", QByteArray::fromStdString(dataHome().string()));
        preferences.setReduceMotion(true);
    }
    ~OnboardingFixture() override {
        dropEverything();
        qunsetenv("XDG_DATA_HOME");
    }

    // Windows dropped from their own clicks go with the next deferred deletion; they must go
    // before the fakes they observe.
    void dropEverything() {
        onboarding.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    std::filesystem::path dataHome() const { return harness.dir / "xdg-data"; }

    // The other manager's history store, as it would lie on disk.
    void placeMaccyStore() {
        std::filesystem::create_directories(dataHome() / "Maccy");
        std::ofstream(dataHome() / "Maccy" / "Storage.sqlite") << "SQLite format 3";
    }

    void build() {
        controller = harness.make();
        services.emplace(OnboardingServices{*controller, permissions, loginItem, preferences, windows});
        onboarding = std::make_unique<OnboardingController>(*services, harness.settings);
    }

    OnboardingView& view() {
        EXPECT_NE(onboarding->window(), nullptr);
        return *onboarding->window();
    }
    void clickPrimary() { view().primaryButton()->click(); }
    void forwardTo(int step) {
        while (view().step() < step) clickPrimary();
    }
    QCheckBox* loginBox() { return view().currentPage()->findChild<QCheckBox*>(QStringLiteral("launchAtLogin")); }

    ControllerHarness harness;
    FakeAccessibilityPreferences preferences;
    FakeWindowSystem windows{false};
    Permissions permissions{harness.keyboard, harness.screenshots};
    RecordingLoginItem loginItem;
    std::unique_ptr<ClipboardController> controller;
    std::optional<OnboardingServices> services;
    std::unique_ptr<OnboardingController> onboarding;
};

}  // namespace tovra::test
