#pragma once
// A component that owns others in creation order (forms, frames, regions). Children are
// walkable by kind, found by name, and rendered positioned inside the container.

#include "web/Component.h"

#include <memory>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::web {

class Container : public Component {
public:
    using Component::Component;

    // Creates a child of type T named `name`, owned by this container, after the others.
    template <class T, class... Args>
    T& Add(std::string name, Args&&... args) {
        auto child = std::make_unique<T>(std::move(name), std::forward<Args>(args)...);
        T& result = *child;
        Adopt(std::move(child));
        return result;
    }

    // Frees a child created at run time (a no-op when `child` is not one of ours).
    void Remove(Component& child);

    const std::vector<std::unique_ptr<Component>>& Children() const noexcept { return children_; }
    Component* FindChild(std::string_view name) const noexcept;
    // "a.b.c" from this container down; null when any step is missing.
    Component* FindByPath(std::string_view path) const noexcept;
    // The first component of that name anywhere below, in creation order.
    Component* FindDescendant(std::string_view name) const noexcept;

    // Calls `visit` for every component of kind T below this one, depth first, in order.
    template <class T, class Visitor>
    void ForEach(Visitor&& visit) const {
        for (const auto& child : children_) {
            if (auto* match = dynamic_cast<T*>(child.get()))
                visit(*match);
            if (auto* inner = dynamic_cast<Container*>(child.get()))
                inner->ForEach<T>(visit);
        }
    }

protected:
    // The children that are neither placed by a template nor hosted in a grid cell.
    void RenderChildren(RenderContext& context);

private:
    void Adopt(std::unique_ptr<Component> child);

    std::vector<std::unique_ptr<Component>> children_;
};

} // namespace platform::web
