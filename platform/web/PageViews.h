#pragma once
// The addresses under which a session's pages were shown. A post is answered with a redirect
// to an address of its own, "/?v=VIEW", which the browser's history keeps: loading it again
// (Back, Forward, Reload) shows that view's page as it now stands and runs no event. View
// names are random, so another site cannot name one; the newest views are kept, and a view
// evicted or of a page since freed shows the session's current page instead.

#include "web/RenderContext.h"

#include <cstddef>
#include <deque>
#include <memory>
#include <string>

namespace platform::web {

class Form;

class PageViews {
public:
    static constexpr std::size_t kKept = 64;

    // A new view of `form` whose first showing carries `alert`; its name.
    std::string Add(Form& form, std::string alert);

    struct Shown {
        Form* form = nullptr;  // null for a view not known (evicted, forgotten, never made)
        std::string alert;
        // What the view's first showing showed, to go back to; null before it was shown.
        std::shared_ptr<const RenderedMeanings> shown;
    };
    // The form of view `name`; its alert is handed out once, so a reload does not repeat it.
    Shown Take(const std::string& name);
    // The form of view `name`, leaving the view as it is; null for a view not known.
    Form* FormOf(const std::string& name) const;

    // The view `name` was shown for the first time, showing `shown`.
    void Remember(const std::string& name, std::shared_ptr<const RenderedMeanings> shown);

    // `form` is being freed: its views show the current page from now on.
    void Forget(const Form& form) noexcept;

private:
    struct View {
        std::string name;
        Form* form;
        std::string alert;
        std::shared_ptr<const RenderedMeanings> shown;
    };
    std::deque<View> views_;  // the newest last
};

// The address that shows view `name`.
std::string ViewAddress(const std::string& name);
// The view a request's query names ("v=NAME"); empty when none.
std::string ViewInQuery(const std::string& query);

} // namespace platform::web
