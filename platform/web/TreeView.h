#pragma once
// A tree of items with pictures; a click posts the item's index in the rendered tree and runs
// the tree's item-click handler, then the item's own handler, for the item that render showed
// (nothing when it has since been removed). Branches the user opens or closes in the browser
// post their state back, so a post-back shows the tree as the user left it.

#include "web/Component.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace platform::web {

class TreeItem {
public:
    // `parent` is null for a top-level item; `isRoot` marks a tree's invisible root.
    TreeItem(std::string name, std::string caption, TreeItem* parent, bool isRoot = false);
    TreeItem(const TreeItem&) = delete;
    TreeItem& operator=(const TreeItem&) = delete;

    // Unique in its tree for the tree's life: a removed item's number is never given again.
    std::uint64_t Id() const noexcept { return id_; }
    // The item numbered `id` here or below; null when there is none.
    TreeItem* FindId(std::uint64_t id) noexcept;

    const std::string& Name() const noexcept { return name_; }
    const std::string& Caption() const noexcept { return caption_; }
    void SetCaption(std::string caption) { caption_ = std::move(caption); }
    const std::string& Hint() const noexcept { return hint_; }
    void SetHint(std::string hint) { hint_ = std::move(hint); }
    const std::string& PictureUrl() const noexcept { return pictureUrl_; }
    void SetPictureUrl(std::string url) { pictureUrl_ = std::move(url); }
    int Tag() const noexcept { return tag_; }
    void SetTag(int tag) noexcept { tag_ = tag; }
    bool Expanded() const noexcept { return expanded_; }
    void SetExpanded(bool expanded) noexcept { expanded_ = expanded; }
    void SetCssClass(std::string css) { css_ = std::move(css); }
    const std::string& CssClass() const noexcept { return css_; }
    TreeItem* Parent() const noexcept { return parent_; }

    TreeItem& Add(std::string name, std::string caption);
    const std::vector<std::unique_ptr<TreeItem>>& Items() const noexcept { return items_; }
    void ClearItems() noexcept { items_.clear(); }

    std::function<void(TreeItem& item)> OnClick;

private:
    std::string name_, caption_, hint_, pictureUrl_, css_;
    int tag_ = 0;
    bool expanded_ = false;
    TreeItem* parent_;
    bool isRoot_;
    std::uint64_t nextId_ = 1;          // the root's count, from which every item takes its number
    std::uint64_t* ids_ = &nextId_;     // the root's
    std::uint64_t id_ = 0;
    std::vector<std::unique_ptr<TreeItem>> items_;
};

class TreeView : public Component {
public:
    explicit TreeView(std::string name);

    TreeItem& Add(std::string name, std::string caption) { return root_.Add(std::move(name), std::move(caption)); }
    const std::vector<std::unique_ptr<TreeItem>>& Items() const noexcept { return root_.Items(); }
    TreeItem* Find(std::string_view name) noexcept;

    std::function<void(TreeItem& item)> OnTreeItemClick;

    void FireFrom(const std::string& argument, const RenderedMeaning* shown) override;
    bool TakesInput() const noexcept override { return true; }
    void ReadPostedValueFrom(const std::string* value, const RenderedMeaning* shown) override;

protected:
    void RenderElement(RenderContext& context, Placement placement) override;

private:
    // The items one render showed, by their numbers.
    struct Shown;
    void RenderItems(std::string& out, const TreeItem& parent, bool shown, Shown& record);

    TreeItem root_;
};

} // namespace platform::web
