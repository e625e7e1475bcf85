#include <gtest/gtest.h>

#include <gio/gio.h>

#include <filesystem>

#include "platform/linux/GnomeAccessibilityPreferences.h"
#include "tests/support/ScopedEnv.h"

namespace tovra {
namespace {

// GNOME's installed schemas over GSettings' in-memory backend, so the test never reads or
// writes the user's settings. GLib picks the backend once per process, on first use; nothing
// earlier in this executable uses GSettings.
class GnomeAccessibilityPreferencesTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists("/usr/share/glib-2.0/schemas/org.gnome.desktop.interface.gschema.xml")) {
            GTEST_SKIP() << "GNOME's schemas are not installed";
        }
    }

    static void set(const char* schema, const char* key, bool value) {
        GSettings* settings = g_settings_new(schema);
        g_settings_set_boolean(settings, key, value ? TRUE : FALSE);
        g_object_unref(settings);
    }
    static void drainMainContext() {
        while (g_main_context_iteration(nullptr, FALSE)) {
        }
    }

    test::ScopedEnv backend{"GSETTINGS_BACKEND", "memory"};
};

TEST_F(GnomeAccessibilityPreferencesTest, ReadsAnimationsAndContrastAndReportsChanges) {
    GnomeAccessibilityPreferences preferences;
    ASSERT_TRUE(preferences.hasAnimationSetting());
    ASSERT_TRUE(preferences.hasContrastSetting());
    EXPECT_FALSE(preferences.reduceMotion());
    EXPECT_FALSE(preferences.reduceTransparency());

    int changes = 0;
    const auto id = preferences.addObserver([&] { ++changes; });
    set("org.gnome.desktop.interface", "enable-animations", false);
    drainMainContext();
    EXPECT_TRUE(preferences.reduceMotion());
    EXPECT_GE(changes, 1);

    set("org.gnome.desktop.a11y.interface", "high-contrast", true);
    drainMainContext();
    EXPECT_TRUE(preferences.reduceTransparency());
    const int seen = changes;
    EXPECT_GT(seen, 1);

    preferences.removeObserver(id);
    set("org.gnome.desktop.interface", "enable-animations", true);
    drainMainContext();
    EXPECT_FALSE(preferences.reduceMotion());
    EXPECT_EQ(changes, seen);
}

// Without GNOME's schemas both preferences read as off. GLib reads the schema folders once
// per process, so this holds only where nothing in the process looked them up before (each
// test runs in a process of its own under ctest).
TEST(GnomeAccessibilityPreferencesAbsentTest, WithoutTheSchemasBothAreOff) {
    test::ScopedEnv dataDirs("XDG_DATA_DIRS", "/nonexistent");
    test::ScopedEnv schemaDir("GSETTINGS_SCHEMA_DIR", std::nullopt);
    test::ScopedEnv backend("GSETTINGS_BACKEND", "memory");
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    if (source) {
        GSettingsSchema* schema = g_settings_schema_source_lookup(source, "org.gnome.desktop.interface", TRUE);
        if (schema) {
            g_settings_schema_unref(schema);
            GTEST_SKIP() << "this process read the installed schemas earlier";
        }
    }
    GnomeAccessibilityPreferences preferences;
    EXPECT_FALSE(preferences.hasAnimationSetting());
    EXPECT_FALSE(preferences.hasContrastSetting());
    EXPECT_FALSE(preferences.reduceMotion());
    EXPECT_FALSE(preferences.reduceTransparency());
}

}  // namespace
}  // namespace tovra
