/*
 * Keeps a bounded deque of views, oldest first, each holding a random name, its form, a one-shot
 * alert and what its first showing rendered. Add makes views and evicts the oldest past kKept.
 * Take, FormOf and Remember look views up from the newest end with a constant-time token
 * comparison. Forget drops a form's views before that form is freed, so no view keeps its pointer.
 */
#include "web/PageViews.h"

#include "web/RandomToken.h"

#include <algorithm>
#include <utility>

namespace platform::web {

namespace {

constexpr const char* kViewParameter = "v=";

// The view named `name`, looked for from the newest: the address a post has just led to is
// the one asked for nearly always.
template <class Views>
auto FindView(Views& views, const std::string& name) {
    return std::find_if(views.rbegin(), views.rend(), [&](const auto& each) { return TokensEqual(each.name, name); });
}

} // namespace

std::string PageViews::Add(Form& form, std::string alert) {
    std::string name = NewRandomToken();
    views_.push_back({name, &form, std::move(alert), nullptr});
    // Adding the 65th view drops the oldest, which Take then treats as unknown.
    if (views_.size() > kKept)
        views_.pop_front();
    return name;
}

PageViews::Shown PageViews::Take(const std::string& name) {
    // An empty name, as ViewInQuery gives for a query without "v=", matches nothing and skips the
    // search.
    if (name.empty())
        return {};
    const auto view = FindView(views_, name);
    if (view == views_.rend())
        return {};
    // The stored alert is emptied, so a second Take of the same name returns the form and shown
    // but no alert.
    return {view->form, std::exchange(view->alert, std::string()), view->shown};
}

Form* PageViews::FormOf(const std::string& name) const {
    if (name.empty())
        return nullptr;
    const auto view = FindView(views_, name);
    return view == views_.rend() ? nullptr : view->form;
}

void PageViews::Remember(const std::string& name, std::shared_ptr<const RenderedMeanings> shown) {
    const auto view = FindView(views_, name);
    // Only the first showing is kept; later showings do not replace it.
    if (view != views_.rend() && !view->shown)
        view->shown = std::move(shown);
}

void PageViews::Forget(const Form& form) noexcept {
    std::erase_if(views_, [&](const View& view) { return view.form == &form; });
}

std::string ViewAddress(const std::string& name) {
    return std::string("/?") + kViewParameter + name;
}

std::string ViewInQuery(const std::string& query) {
    std::size_t start = 0;
    const std::string parameter = kViewParameter;
    while (start < query.size()) {
        auto end = query.find('&', start);
        if (end == std::string::npos)
            end = query.size();
        // The parameter matches only at the start of a field, and the first match wins: "x=1&v=ab"
        // gives "ab", while "xv=ab" gives nothing.
        if (query.compare(start, parameter.size(), parameter) == 0)
            return query.substr(start + parameter.size(), end - start - parameter.size());
        start = end + 1;
    }
    return {};
}

} // namespace platform::web
