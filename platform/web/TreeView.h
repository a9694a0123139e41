#pragma once
// A tree of items with pictures; a click posts the item's index in the rendered tree and runs
// the tree's item-click handler, then the item's own handler. Branches the user opens or closes
// in the browser post their state back, so a post-back shows the tree as the user left it.

#include "web/Component.h"

#include <functional>
#include <memory>
#include <vector>

namespace platform::web {

class TreeItem {
public:
    // `parent` is null for a top-level item; `isRoot` marks a tree's invisible root.
    TreeItem(std::string name, std::string caption, TreeItem* parent, bool isRoot = false);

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
    std::vector<std::unique_ptr<TreeItem>> items_;
};

class TreeView : public Component {
public:
    explicit TreeView(std::string name);

    TreeItem& Add(std::string name, std::string caption) { return root_.Add(std::move(name), std::move(caption)); }
    const std::vector<std::unique_ptr<TreeItem>>& Items() const noexcept { return root_.Items(); }
    TreeItem* Find(std::string_view name) noexcept;

    std::function<void(TreeItem& item)> OnTreeItemClick;

    void Fire(const std::string& argument) override;
    bool TakesInput() const noexcept override { return true; }
    void ReadPostedValue(const std::string* value) override;

protected:
    void RenderElement(RenderContext& context, Placement placement) override;

private:
    void RenderItems(std::string& out, const TreeItem& parent, bool shown);

    TreeItem root_;
    std::vector<TreeItem*> rendered_;
    std::vector<TreeItem*> branches_;  // the rendered items with children, in page order
};

} // namespace platform::web
