// GLib first: its headers use names that Qt defines as macros.
#include <gio/gio.h>

#include <optional>
#include <string>

#include "platform/linux/GnomeAccessibilityPreferences.h"

namespace tovra {

// One boolean key of one schema, when installed, with its change signal connected.
struct GnomeAccessibilityPreferences::Watch {
    // Stays null when the schema or the key is not installed; value() and the destructor test for
    // that.
    GSettings* settings = nullptr;
    gulong handler = 0;
    // The pointer is kept, not the text, so the string must outlive the Watch; the constructor
    // calls below pass literals.
    const char* key = nullptr;

    Watch(const char* schemaID, const char* watchedKey, GnomeAccessibilityPreferences* owner) : key(watchedKey) {
        GSettingsSchemaSource* source = g_settings_schema_source_get_default();
        if (!source) return;
        // GLib aborts the process when settings are created for a schema that is not installed or
        // an unknown key is read, so both are looked up first. TRUE includes parent schema sources
        // in the search.
        GSettingsSchema* schema = g_settings_schema_source_lookup(source, schemaID, TRUE);
        if (!schema) return;
        if (g_settings_schema_has_key(schema, key)) {
            settings = g_settings_new_full(schema, nullptr, nullptr);
            // The detail after "changed::" limits the signal to this one key.
            const std::string signal = std::string("changed::") + key;
            handler = g_signal_connect(settings, signal.c_str(), G_CALLBACK(&Watch::changed), owner);
        }
        // The lookup's reference is dropped whether or not the key exists; the settings object
        // holds its own.
        g_settings_schema_unref(schema);
    }
    ~Watch() {
        if (!settings) return;
        // Disconnected before the reference is dropped, since an object kept alive elsewhere could
        // otherwise still call back into a destroyed owner.
        if (handler) g_signal_handler_disconnect(settings, handler);
        g_object_unref(settings);
    }
    Watch(const Watch&) = delete;
    Watch& operator=(const Watch&) = delete;

    std::optional<bool> value() const {
        if (!settings) return std::nullopt;
        return g_settings_get_boolean(settings, key) != FALSE;
    }

    static void changed(GSettings*, gchar*, gpointer owner) {
        static_cast<GnomeAccessibilityPreferences*>(owner)->observers_.notify();
    }
};

GnomeAccessibilityPreferences::GnomeAccessibilityPreferences()
    : animations_(std::make_unique<Watch>("org.gnome.desktop.interface", "enable-animations", this)),
      contrast_(std::make_unique<Watch>("org.gnome.desktop.a11y.interface", "high-contrast", this)) {}

// Defined here because destroying the watches needs the complete Watch type.
GnomeAccessibilityPreferences::~GnomeAccessibilityPreferences() = default;

bool GnomeAccessibilityPreferences::reduceMotion() const {
    const auto enabled = animations_->value();
    // A missing setting counts as animations being on, so the result is true only for a stored
    // false.
    return enabled.has_value() && !*enabled;
}

bool GnomeAccessibilityPreferences::reduceTransparency() const { return contrast_->value().value_or(false); }

bool GnomeAccessibilityPreferences::hasAnimationSetting() const { return animations_->settings != nullptr; }
bool GnomeAccessibilityPreferences::hasContrastSetting() const { return contrast_->settings != nullptr; }

}  // namespace tovra
