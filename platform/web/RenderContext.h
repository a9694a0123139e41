#pragma once
// What one render of a form collects besides its HTML: which components may fire an event and
// which inputs may post a value on the next postback, so a post can name nothing else.

#include <set>
#include <string>
#include <string_view>

namespace platform::web {

class Component;

// Where a component is drawn: at its position inside its container, or in the flow of a
// template or a grid cell.
enum class Placement { Absolute, Inline };

class RenderContext {
public:
    // `expectedBytes`: about what the page came to last time, so that it grows in place.
    explicit RenderContext(std::size_t expectedBytes = 16 * 1024) { html_.reserve(expectedBytes); }

    std::string& Out() noexcept { return html_; }
    std::string TakeHtml() { return std::move(html_); }

    void MarkActive(const Component& component);
    void MarkInput(const Component& component);
    const std::set<std::string>& ActivePaths() const noexcept { return active_; }
    const std::set<std::string>& InputPaths() const noexcept { return inputs_; }

    // Components a template places itself; their containers leave them out.
    void PlaceByTemplate(const Component* component) { templatePlaced_.insert(component); }
    bool IsPlacedByTemplate(const Component* component) const {
        return templatePlaced_.count(component) != 0;
    }

    // An onclick/onchange attribute value that posts `component`'s event with `argument`.
    // `cancelDefault` stops the browser's own action (a link's navigation, a native submit);
    // check boxes keep theirs so the new state is what gets posted and shown.
    static std::string PostCall(const Component& component, std::string_view argument,
                                bool cancelDefault = true);

private:
    std::string html_;
    std::set<std::string> active_;
    std::set<std::string> inputs_;
    std::set<const Component*> templatePlaced_;
};

} // namespace platform::web
