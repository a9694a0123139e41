#include "web/Container.h"

#include <algorithm>

namespace platform::web {

void Container::Adopt(std::unique_ptr<Component> child) {
    child->parent_ = this;
    children_.push_back(std::move(child));
}

void Container::Remove(Component& child) {
    auto it = std::find_if(children_.begin(), children_.end(),
                           [&](const auto& owned) { return owned.get() == &child; });
    if (it != children_.end())
        children_.erase(it);
}

Component* Container::FindChild(std::string_view name) const noexcept {
    for (const auto& child : children_) {
        if (child->Name() == name)
            return child.get();
    }
    return nullptr;
}

Component* Container::FindByPath(std::string_view path) const noexcept {
    const auto dot = path.find('.');
    Component* first = FindChild(path.substr(0, dot));
    if (first == nullptr || dot == std::string_view::npos)
        return first;
    auto* inner = dynamic_cast<Container*>(first);
    return inner == nullptr ? nullptr : inner->FindByPath(path.substr(dot + 1));
}

Component* Container::FindDescendant(std::string_view name) const noexcept {
    for (const auto& child : children_) {
        if (child->Name() == name)
            return child.get();
        if (auto* inner = dynamic_cast<Container*>(child.get())) {
            if (auto* found = inner->FindDescendant(name))
                return found;
        }
    }
    return nullptr;
}

void Container::RenderChildren(RenderContext& context) {
    for (const auto& child : children_) {
        if (child->HostedInCell() || context.IsPlacedByTemplate(child.get()))
            continue;
        child->Render(context, Placement::Absolute);
    }
}

} // namespace platform::web
