#pragma once
// What one render of a form collects besides its HTML: which components may fire an event and
// which inputs may post a value on the next postback, so a post can name nothing else, and what
// the arguments each component handed out stood for.

#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>

namespace platform::web {

class Component;

// Where a component is drawn: at its position inside its container, or in the flow of a
// template or a grid cell.
enum class Placement { Absolute, Inline };

// What a component's posted arguments meant in one render: the record behind a grid row, the
// item behind a tree or menu entry, the row a data control showed. A post from that render
// hands it back to the component, so a click acts on what its page showed whatever a newer
// render of the page (another tab's) shows.
class RenderedMeaning {
public:
    virtual ~RenderedMeaning() = default;
};

// The meanings of one render by component path.
using RenderedMeanings = std::map<std::string, std::shared_ptr<const RenderedMeaning>>;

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

    // What `component`'s arguments in this render stand for.
    void KeepMeaning(const Component& component, std::shared_ptr<const RenderedMeaning> meaning);
    RenderedMeanings TakeMeanings() { return std::move(meanings_); }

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
    RenderedMeanings meanings_;
    std::set<const Component*> templatePlaced_;
};

} // namespace platform::web
