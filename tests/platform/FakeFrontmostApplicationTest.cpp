/*
 * Checks the fake desktop that tracks which application is in front, through activation, injected
 * faults and termination.
 */
#include "platform/fake/FakeFrontmostApplication.h"

#include <gtest/gtest.h>

namespace tovra {
namespace {

TEST(FakeFrontmostApplicationTest, ActivationTerminationAndFaults) {
    FakeFrontmostApplication desktop;
    const auto editor = FakeFrontmostApplication::makeApplication("org.example.Editor", "Editor", 41, 7);
    const auto shell = FakeFrontmostApplication::makeApplication(std::nullopt, std::nullopt, 0, 8);
    EXPECT_FALSE(desktop.frontmostApplication().has_value());

    desktop.setFrontmost(shell);
    EXPECT_TRUE(desktop.activate(editor));
    EXPECT_EQ(desktop.frontmostApplication(), editor);

    desktop.setFrontmost(shell);
    // Activation can report success without bringing the application forward, so callers cannot
    // take true as proof that the front has changed.
    desktop.setActivationBringsToFront(false);
    EXPECT_TRUE(desktop.activate(editor));
    EXPECT_EQ(desktop.frontmostApplication(), shell);

    desktop.setActivationBringsToFront(true);
    desktop.setActivationFails(true);
    EXPECT_FALSE(desktop.activate(editor));
    EXPECT_EQ(desktop.frontmostApplication(), shell);
    desktop.setActivationFails(false);

    // The shell is in front at this point, so ending it leaves no frontmost application instead of
    // falling back to the editor.
    desktop.terminate(shell);
    EXPECT_TRUE(desktop.isTerminated(shell));
    EXPECT_FALSE(desktop.isTerminated(editor));
    EXPECT_FALSE(desktop.frontmostApplication().has_value());
    EXPECT_FALSE(desktop.activate(shell));  // a gone application cannot come back

    // Refused activations are recorded too: three for the editor and one for the ended shell.
    EXPECT_EQ(desktop.activations().size(), 4U);
    EXPECT_EQ(desktop.frontmostQueries(), 5);
}

}  // namespace
}  // namespace tovra
