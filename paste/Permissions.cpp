/*
 * Each call goes straight to the platform service behind the permission: the keyboard for
 * accessibility, the screenshot tool for screen recording.
 */
#include "paste/Permissions.h"

namespace tovra {

bool Permissions::isGranted(Permission permission) const {
    switch (permission) {
        case Permission::accessibility: return keyboard_.isTrusted();
        case Permission::screenRecording: return screenshots_.isAvailable();
    }
    // Reached only by a value outside the enumeration, such as a cast integer, which counts as not
    // granted.
    return false;
}

void Permissions::request(Permission permission) {
    switch (permission) {
        case Permission::accessibility: keyboard_.requestTrust(); return;
        case Permission::screenRecording: screenshots_.requestAccess(); return;
    }
}

void Permissions::openSettings(Permission permission) {
    switch (permission) {
        case Permission::accessibility: keyboard_.openTrustSettings(); return;
        case Permission::screenRecording: screenshots_.openAccessSettings(); return;
    }
}

}  // namespace tovra
