#pragma once
#include <QString>

#include <optional>

#include "core/Clip.h"

namespace tovra {

class SecretDetector;

// The host of a link as the cards name it: the text read as a URL, its host in percent-encoded
// (ASCII) form; empty when the text is no URL or has none.
QString linkHost(const QString& url);

// The host a masked link clip's card may show, taken from the URL itself, not from its masked
// preview (the mask would make a host of the bullets): none when the clip is no link, or when a
// secret lies in the host itself. `url` is the clip's text, or the start of it.
std::optional<std::string> unmaskedLinkHost(const Clip& clip, const std::string& url, const SecretDetector& detector);

}  // namespace tovra
