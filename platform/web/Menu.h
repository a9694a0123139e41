#pragma once
// A menu bar with drop-down sub-menus. Items can be hidden, disabled and added at run time;
// a click posts the item's index in the rendered menu, never its caption, and acts on the item
// that render showed (nothing when it has since been removed).

#include "web/Component.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace platform::web {

class MenuItem {
public:
    MenuItem(std::string name, std::string caption);
    MenuItem(const MenuItem&) = delete;
    MenuItem& operator=(const MenuItem&) = delete;

    // Unique in its menu for the menu's life: a removed item's number is never given again.
    std::uint64_t Id() const noexcept { return id_; }
    // The item numbered `id` here or below; null when there is none.
    MenuItem* FindId(std::uint64_t id) noexcept;

    const std::string& Name() const noexcept { return name_; }
    const std::string& Caption() const noexcept { return caption_; }
    void SetCaption(std::string caption) { caption_ = std::move(caption); }
    bool Visible() const noexcept { return visible_; }
    void SetVisible(bool visible) noexcept { visible_ = visible; }
    bool Enabled() const noexcept { return enabled_; }
    void SetEnabled(bool enabled) noexcept { enabled_ = enabled; }
    int Tag() const noexcept { return tag_; }
    void SetTag(int tag) noexcept { tag_ = tag; }
    // The item signs in or ends the session: see Component::StaysOnWorkers.
    bool StaysOnWorkers() const noexcept { return staysOnWorkers_; }
    void SetStaysOnWorkers(bool stays) noexcept { staysOnWorkers_ = stays; }

    MenuItem& Add(std::string name, std::string caption);
    const std::vector<std::unique_ptr<MenuItem>>& Items() const noexcept { return items_; }
    // The first item of that name here or below.
    MenuItem* Find(std::string_view name) noexcept;

    std::function<void(MenuItem& item)> OnClick;

private:
    std::string name_;
    std::string caption_;
    bool visible_ = true;
    bool enabled_ = true;
    int tag_ = 0;
    bool staysOnWorkers_ = false;
    std::vector<std::unique_ptr<MenuItem>> items_;
    std::uint64_t nextId_ = 1;       // the root's count, from which every item takes its number
    std::uint64_t* ids_ = &nextId_;  // the root's
    std::uint64_t id_ = 0;
};

class Menu : public Component {
public:
    explicit Menu(std::string name);

    // The invisible root; its items form the bar.
    MenuItem& Root() noexcept { return root_; }
    MenuItem& Add(std::string name, std::string caption) { return root_.Add(std::move(name), std::move(caption)); }
    MenuItem* Find(std::string_view name) noexcept { return root_.Find(name); }

    void SetItemCssClass(std::string css) { itemCss_.normal = std::move(css); }
    void SetSubItemCssClass(std::string css) { subItemCss_.normal = std::move(css); }
    // The classes an item takes while the pointer is on it, in the bar and in the drop-downs.
    void SetSelectedItemCssClass(std::string css) { itemCss_.selected = std::move(css); }
    void SetSelectedSubItemCssClass(std::string css) { subItemCss_.selected = std::move(css); }

    void FireFrom(const std::string& argument, const RenderedMeaning* shown) override;
    bool StaysOnWorkersFrom(const std::string& argument, const RenderedMeaning* shown) const override;

protected:
    void RenderElement(RenderContext& context, Placement placement) override;

private:
    // The clickable items one render showed, by their numbers in posted order.
    struct Shown;
    void RenderItems(std::string& out, const MenuItem& parent, int depth, Shown& record);
    // The item behind `argument` in the render `shown`; null when there is none any more.
    MenuItem* ShownItem(const std::string& argument, const RenderedMeaning* shown) const;

    struct ItemClasses {
        std::string normal;
        std::string selected;
    };
    // The class attribute of an item, and what lets the page script swap in the selected class.
    static std::string ClassAttributes(const ItemClasses& classes);

    // Mutable so that a lookup by number may hand out the item for the caller to act on.
    mutable MenuItem root_;
    ItemClasses itemCss_;
    ItemClasses subItemCss_;
};

// Parses a decimal index from a posted argument; nullopt for anything else.
std::optional<std::size_t> ParseIndex(const std::string& argument);

} // namespace platform::web
