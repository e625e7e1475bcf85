#pragma once
// What the X server shows, read straight from it (no screenshot tool needed on the machine).
#include <QImage>
#include <QRect>

namespace tovra::test {

// The part `area` of the screen (the whole screen when `area` is null; clipped to the screen),
// as the X server of DISPLAY holds it now. Null when there is no server, the area lies off the
// screen or the server refuses the read.
QImage grabScreen(const QRect& area = {});

}  // namespace tovra::test
