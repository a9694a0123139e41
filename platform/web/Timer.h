#pragma once
// Makes the open page post an event after an interval, e.g. to keep a session alive.

#include "web/Component.h"

namespace platform::web {

class Timer : public Component {
public:
    using Component::Component;

    int IntervalMs() const noexcept { return intervalMs_; }
    void SetIntervalMs(int ms) noexcept { intervalMs_ = ms; }

    ClickHandler OnTimer;

    void Fire(const std::string& argument) override;

protected:
    void RenderElement(RenderContext& context, Placement placement) override;

private:
    int intervalMs_ = 1000;
};

} // namespace platform::web
