#pragma once

class QAbstractItemView;

namespace tovra {

// Cards that move under a pointer that stands still hear no hover move: gives `view`'s hover
// (the card drawn with its buttons, which takes the click) to the card the pointer is on now.
// Asks for the pointer only while it is over the view, whose leave cleared the hover; an open
// menu holds the pointer, and the card it was opened on keeps the hover.
void hoverAtPointer(QAbstractItemView& view);

}  // namespace tovra
