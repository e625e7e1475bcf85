#pragma once
#include <optional>
#include <string>
#include <vector>

#include "platform/HtmlToText.h"

namespace tovra {

// A small HTML reader for tests: drops tags, turns <br> and block ends into line feeds and
// decodes the common entities. Records its inputs. Main thread only.
class FakeHtmlToText final : public HtmlToText {
public:
    FakeHtmlToText() = default;

    std::optional<std::string> plainText(const Bytes& html) override;

    // Fault switch: every conversion gives absent, as a reader that rejects its input.
    void setFails(bool fails) { fails_ = fails; }
    int conversions() const { return conversions_; }

private:
    bool fails_ = false;
    int conversions_ = 0;
};

}  // namespace tovra
