#pragma once

namespace tovra {

// The two system permissions the program depends on, in this order.
enum class Permission {
    accessibility,    // posting the paste keystroke
    screenRecording,  // taking screenshots
};

}  // namespace tovra
