#pragma once
// A caption on the page. Its text is escaped; only a label marked raw writes its caption as
// HTML, and page code must make that choice explicitly.

#include "web/Component.h"

namespace platform::web {

class Label : public Component {
public:
    using Component::Component;

    const std::string& Caption() const noexcept { return caption_; }
    void SetCaption(std::string caption) { caption_ = std::move(caption); }
    bool RawHtml() const noexcept { return rawHtml_; }
    void SetRawHtml(bool raw) noexcept { rawHtml_ = raw; }

protected:
    void RenderElement(RenderContext& context, Placement placement) override;

private:
    std::string caption_;
    bool rawHtml_ = false;
};

} // namespace platform::web
