#pragma once
// A page: a form that owns its components, renders itself to HTML (into a template from the
// Templates folder when it names one, else with absolutely positioned components) and takes a
// postback: the token must be one that a recent render handed out and that no post has used yet
// (two tabs of one session each hold a render of their own), posted values go into the inputs
// that render showed, and only a component it rendered visible and enabled may fire.

#include "web/Container.h"

#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace platform::web {

using PostedFields = std::multimap<std::string, std::string>;

struct RenderedPage {
    std::string contentType;
    std::string body;
};

class Form : public Container {
public:
    explicit Form(std::string name = "Form");
    ~Form() override;

    const std::string& Title() const noexcept { return title_; }
    void SetTitle(std::string title) { title_ = std::move(title); }
    // The template file under Templates; empty for absolute positioning.
    const std::string& TemplateFile() const noexcept { return templateFile_; }
    void SetTemplateFile(std::string name) { templateFile_ = std::move(name); }
    void SetLinkColor(std::string colour) { linkColor_ = std::move(colour); }
    void SetVisitedLinkColor(std::string colour) { visitedLinkColor_ = std::move(colour); }
    void SetBackgroundColor(std::string colour) { backgroundColor_ = std::move(colour); }
    // The control that has the focus when the page opens, so the user can type at once.
    void SetActiveControl(const Component& control) { activeControlPath_ = control.Path(); }
    bool IsActiveControl(const Component& control) const { return activeControlPath_ == control.Path(); }
    // A script the page loads in its head, e.g. "/files/picker.js".
    void AddScriptUrl(std::string url) { scriptUrls_.push_back(std::move(url)); }

    // Runs before every render; pages lay themselves out here.
    virtual void OnRender() {}

    // The whole page with a new form token; `alert` (if any) is shown in a message box.
    virtual RenderedPage RenderPage(const std::filesystem::path& templatesFolder,
                                    const std::string& alert);

    enum class PostResult { Accepted, Stale, TooLong };
    // Applies a postback. Stale (token missing, forged, used already or from a render too old
    // to be kept) or TooLong (a value longer than its input takes, which no browser sends):
    // nothing is copied and no event runs. Exceptions of the event handler pass to the caller.
    virtual PostResult ApplyPostback(const PostedFields& fields);

    // The token of the newest render.
    const std::string& Token() const noexcept { return token_; }
    // What the newest render's components showed (null when they kept nothing), and the
    // components going back to what a render showed, when the page is shown again from history.
    std::shared_ptr<const RenderedMeanings> NewestMeanings() const;
    void ReturnToRender(const RenderedMeanings& meanings);
    // A click of the post being applied was dropped because what it named is gone or changed:
    // the page's next render shows `line` once, at its top.
    void NoteDroppedClick(std::string line) { droppedLine_ = std::move(line); }

    // Did one of the recent renders hand out `token`, unused so far?
    bool HoldsToken(const std::string& token) const;
    // Would the post fire a component: its token is held, and that render showed the posted
    // event's component visible and enabled?
    bool PostFiresEvent(const PostedFields& fields) const;
    // Does the event the post fires say it never runs on an I/O thread, as the post's render
    // showed it?
    bool PostStaysOnWorkers(const PostedFields& fields) const;

protected:
    void RenderElement(RenderContext& context, Placement placement) override;
    // What the page as a whole showed in a render (which list, which view), kept with that
    // render; null keeps nothing. A post from the render, or its showing from history, hands
    // it back to ReturnToPageState before any component reads its value or fires, so the
    // page acts on what it showed whatever another tab's render has shown since.
    virtual std::shared_ptr<const RenderedMeaning> KeepPageState() { return nullptr; }
    virtual void ReturnToPageState(const RenderedMeaning& shown) {}
    // Starts a render: OnRender, a new token, a fresh record of active components.
    void BeginRender();
    void FinishRender(RenderContext& context);
    static const std::string* Field(const PostedFields& fields, const std::string& name);

private:
    // The template filled with the components it places.
    std::string RenderBody(RenderContext& context, const std::string& templateText);
    void AppendHeadExtras(std::string& page) const;
    // `body`, a whole document from a template whose <body> tag starts at `bodyTag`, with
    // the page's head extras, form and alert put in.
    std::string WrapDocument(const std::string& body, std::size_t bodyTag, const std::string& alert) const;
    void AppendFormOpening(std::string& page) const;
    // The page of a form without a template: our document round the form's own render,
    // written into one string as it renders.
    std::string RenderOwnDocument(const std::string& alert);
    void AppendDocumentOpening(std::string& page) const;
    static void AppendDocumentClosing(std::string& page, const std::string& alert);

    std::string title_;
    std::string templateFile_;
    std::string activeControlPath_;
    std::string linkColor_, visitedLinkColor_, backgroundColor_;
    std::vector<std::string> scriptUrls_;
    // What one render handed out. Consecutive renders of a page mostly show the same
    // components, so their sets are shared rather than copied.
    struct IssuedRender {
        std::string token;
        std::shared_ptr<const std::set<std::string>> activePaths;
        std::shared_ptr<const std::set<std::string>> inputPaths;
        // What the components' arguments stood for; null when none kept anything.
        std::shared_ptr<const RenderedMeanings> meanings;
    };
    std::deque<IssuedRender>::const_iterator FindRender(const std::string& token) const;
    // Does every posted value of `inputPaths` fit its input's limit?
    bool WithinLengths(const PostedFields& fields, const std::set<std::string>& inputPaths) const;

    std::string token_;
    std::string droppedLine_;  // shown by the next render
    std::string shownLine_;    // what the render in progress shows of it
    std::deque<IssuedRender> renders_;  // the newest last
    std::size_t lastBodyBytes_ = 16 * 1024;  // what the last render came to
};

// The hidden fields every postback carries.
inline constexpr const char* kTokenField = "_token";
inline constexpr const char* kEventField = "_event";
inline constexpr const char* kArgumentField = "_arg";

} // namespace platform::web
