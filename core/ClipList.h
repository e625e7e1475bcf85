#pragma once
#include <memory>
#include <vector>

#include "core/Clip.h"

namespace tovra {

// A list of clips that its holders share instead of copying (a surface's state, its model and
// the read that answered it): never changed once made. A read with no answer (locked, failed)
// gives a null list.
using ClipList = std::shared_ptr<const std::vector<Clip>>;

inline ClipList makeClipList(std::vector<Clip> clips) {
    return std::make_shared<const std::vector<Clip>>(std::move(clips));
}

// The clips of `list`; none for a null list.
inline const std::vector<Clip>& clipsOf(const ClipList& list) {
    static const std::vector<Clip> none;
    return list ? *list : none;
}

}  // namespace tovra
