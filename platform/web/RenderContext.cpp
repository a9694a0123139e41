/*
 * Collects, for one render, the paths of active and input components and the meaning behind each
 * path, and builds the script call that posts a component's event.
 */
#include "web/RenderContext.h"

#include "web/Component.h"
#include "web/HtmlEscape.h"

namespace platform::web {

void RenderContext::MarkActive(const Component& component) {
    active_.insert(component.Path());
}

void RenderContext::MarkInput(const Component& component) {
    inputs_.insert(component.Path());
}

void RenderContext::KeepMeaning(const Component& component, std::shared_ptr<const RenderedMeaning> meaning) {
    // A later meaning for the same path replaces the earlier one.
    meanings_[component.Path()] = std::move(meaning);
}

std::string RenderContext::PostCall(const Component& component, std::string_view argument,
                                    bool cancelDefault) {
    // The path and the argument are both escaped because they sit inside single-quoted script
    // strings.
    return std::string(cancelDefault ? "return " : "") + "hvPost('" + EscapeJsString(component.Path()) + "','" +
           EscapeJsString(argument) + "')";
}

} // namespace platform::web
