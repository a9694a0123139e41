#pragma once
// Regions group components on a page; a frame is a reusable group with its own class (a menu
// bar, a toolbar) that pages embed like any other component.

#include "web/Container.h"

namespace platform::web {

class Region : public Container {
public:
    using Container::Container;

protected:
    void RenderElement(RenderContext& context, Placement placement) override;
};

class Frame : public Region {
public:
    using Region::Region;
};

} // namespace platform::web
