#pragma once
// The base of every page element: a named component with the common look settings, owned by
// its container. A component renders itself only when it and its containers are visible, and
// records whether it was rendered enabled, which is what lets a later post fire its event.

#include "web/Font.h"
#include "web/RenderContext.h"

#include <functional>
#include <string>

namespace platform::web {

class Container;
class Form;

class Component {
public:
    explicit Component(std::string name);
    virtual ~Component();
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    const std::string& Name() const noexcept { return name_; }
    Container* Parent() const noexcept { return parent_; }
    // The names from the form down to this component, joined by "."; unique within a form.
    std::string Path() const;
    Form* OwningForm() const noexcept;

    int Tag() const noexcept { return tag_; }
    void SetTag(int tag) noexcept { tag_ = tag; }
    bool Visible() const noexcept { return visible_; }
    void SetVisible(bool visible) noexcept { visible_ = visible; }
    bool Enabled() const noexcept { return enabled_; }
    void SetEnabled(bool enabled) noexcept { enabled_ = enabled; }
    // Visible and enabled here and in every container above.
    bool EffectivelyVisible() const noexcept;
    bool EffectivelyEnabled() const noexcept;

    int Left() const noexcept { return left_; }
    int Top() const noexcept { return top_; }
    int Width() const noexcept { return width_; }
    int Height() const noexcept { return height_; }
    void SetLeft(int left) noexcept { left_ = left; }
    void SetTop(int top) noexcept { top_ = top; }
    void SetWidth(int width) noexcept { width_ = width; }
    void SetHeight(int height) noexcept { height_ = height; }
    void SetBounds(int left, int top, int width, int height) noexcept;
    int ZIndex() const noexcept { return zIndex_; }
    void SetZIndex(int z) noexcept { zIndex_ = z; }

    const std::string& CssClass() const noexcept { return cssClass_; }
    void SetCssClass(std::string css) { cssClass_ = std::move(css); }
    // Rendered as inline CSS over the class's look.
    const Font& GetFont() const noexcept { return font_; }
    void SetFont(Font font) { font_ = std::move(font); }
    const std::string& FontColor() const noexcept { return font_.color; }
    void SetFontColor(std::string colour) { font_.color = std::move(colour); }
    // A CSS colour for the element's background; empty keeps the browser's.
    const std::string& BackgroundColor() const noexcept { return backgroundColor_; }
    void SetBackgroundColor(std::string colour) { backgroundColor_ = std::move(colour); }
    const std::string& BorderColor() const noexcept { return borderColor_; }
    void SetBorderColor(std::string colour) { borderColor_ = std::move(colour); }
    int BorderWidth() const noexcept { return borderWidth_; }
    void SetBorderWidth(int width) noexcept { borderWidth_ = width; }
    const std::string& Hint() const noexcept { return hint_; }
    void SetHint(std::string hint) { hint_ = std::move(hint); }

    // Shown inside a grid cell instead of by its own container. A Grid marks the controls of
    // its cells itself; controls that a data grid's render hook places are marked by the page.
    bool HostedInCell() const noexcept { return hostedInCell_ || host_ != nullptr; }
    void SetHostedInCell(bool hosted) noexcept { hostedInCell_ = hosted; }
    // The grid showing this component; it is told when the component goes away.
    void SetHost(Component* host) noexcept { host_ = host; }

    // Writes the component when it is visible; records it as active when also enabled.
    void Render(RenderContext& context, Placement placement);

    // Inputs: the posted value under the component's path (null when the browser sent none).
    virtual bool TakesInput() const noexcept { return false; }
    virtual void ReadPostedValue(const std::string* value) {}
    // The most characters the input takes (its page's maxlength); 0 for no limit of its own.
    // A post with a longer value is refused whole, before any of it is read.
    virtual std::size_t MaxPostedCharacters() const noexcept { return 0; }
    // Runs the component's event; `argument` is what the rendered page posted with it.
    virtual void Fire(const std::string& argument) {}
    // An event that signs in or ends a session is never run on an I/O thread, however quickly
    // its earlier runs went: one that checks no password when refused would otherwise earn
    // the I/O thread for the next that does.
    virtual bool StaysOnWorkers(const std::string& argument) const { return staysOnWorkers_; }

    // A post from one of the form's renders, with what this component kept at that render
    // (null when it kept nothing). Components whose arguments stand for what they showed (rows,
    // items, the current record) act on that; the others take the plain forms above.
    virtual void ReadPostedValueFrom(const std::string* value, const RenderedMeaning* shown) {
        ReadPostedValue(value);
    }
    virtual void FireFrom(const std::string& argument, const RenderedMeaning* shown) { Fire(argument); }
    virtual bool StaysOnWorkersFrom(const std::string& argument, const RenderedMeaning* shown) const {
        return StaysOnWorkers(argument);
    }
    // The page is shown again from the browser's history: go back to what that render showed
    // (a paging grid to its first row) where that is still there.
    virtual void ReturnToShown(const RenderedMeaning& shown) {}
    void SetStaysOnWorkers(bool stays) noexcept { staysOnWorkers_ = stays; }

protected:
    // A component this one hosts is being destroyed.
    virtual void ForgetHosted(Component& hosted) noexcept {}
    virtual void RenderElement(RenderContext& context, Placement placement) = 0;

    // id, class, title and style attributes (with a leading space), escaped.
    std::string CommonAttributes(Placement placement) const;
    std::string StyleDeclarations(Placement placement) const;
    bool RenderedEnabled() const noexcept { return renderedEnabled_; }

private:
    friend class Container;

    std::string name_;
    Container* parent_ = nullptr;
    int tag_ = 0;
    bool visible_ = true;
    bool enabled_ = true;
    int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    int zIndex_ = 0;
    Font font_;
    std::string cssClass_, backgroundColor_, borderColor_, hint_;
    int borderWidth_ = 0;
    bool hostedInCell_ = false;
    Component* host_ = nullptr;
    bool renderedEnabled_ = false;
    bool staysOnWorkers_ = false;
};

// The handler type of clicks: the component that fired is passed as the sender.
using ClickHandler = std::function<void(Component& sender)>;

// A click handler that calls `owner`'s member `handler`:
//   imgfPlay.OnClick = ClickOn(this, &TfrmAudioForm::PlayClick);
template <class Owner>
ClickHandler ClickOn(Owner* owner, void (Owner::*handler)(Component& sender)) {
    return [owner, handler](Component& sender) { (owner->*handler)(sender); };
}

} // namespace platform::web
