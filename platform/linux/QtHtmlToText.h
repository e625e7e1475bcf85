#pragma once
#include "platform/HtmlToText.h"

namespace tovra {

// HTML to plain text through QTextDocument, with resource loading switched off: stock
// QTextDocument reads local files that copied markup names (images, style sheets), which
// could hang on a FIFO or a device file and would reveal files to whoever crafted the copy.
// Needs a QGuiApplication.
class QtHtmlToText final : public HtmlToText {
public:
    std::optional<std::string> plainText(const Bytes& html) override;
};

}  // namespace tovra
