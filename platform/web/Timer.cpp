#include "web/Timer.h"

#include "web/HtmlEscape.h"

namespace platform::web {

void Timer::Fire(const std::string&) {
    if (OnTimer)
        OnTimer(*this);
}

void Timer::RenderElement(RenderContext& context, Placement) {
    if (!RenderedEnabled() || intervalMs_ <= 0)
        return;
    context.Out() += "<script>setTimeout(function(){" + RenderContext::PostCall(*this, "", false) +
                     ";}," + std::to_string(intervalMs_) + ");</script>";
}

} // namespace platform::web
