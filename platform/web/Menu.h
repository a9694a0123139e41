#pragma once
// A menu bar with drop-down sub-menus. Items can be hidden, disabled and added at run time;
// a click posts the item's index in the rendered menu, never its caption.

#include "web/Component.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace platform::web {

class MenuItem {
public:
    MenuItem(std::string name, std::string caption);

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

    void Fire(const std::string& argument) override;
    bool StaysOnWorkers(const std::string& argument) const override;

protected:
    void RenderElement(RenderContext& context, Placement placement) override;

private:
    void RenderItems(std::string& out, const MenuItem& parent, int depth);

    struct ItemClasses {
        std::string normal;
        std::string selected;
    };
    // The class attribute of an item, and what lets the page script swap in the selected class.
    static std::string ClassAttributes(const ItemClasses& classes);

    MenuItem root_;
    ItemClasses itemCss_;
    ItemClasses subItemCss_;
    std::vector<MenuItem*> rendered_;
};

// Parses a decimal index from a posted argument; nullopt for anything else.
std::optional<std::size_t> ParseIndex(const std::string& argument);

} // namespace platform::web
