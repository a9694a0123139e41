#pragma once
// Buttons that move through and edit a Dataset: first, prior, next, last, insert, delete,
// edit, post, cancel. Buttons that cannot act (prior on the first row, post while browsing)
// are drawn disabled and refuse their event; delete, post and cancel can ask for confirmation.
// A button acts from the row its render showed (another tab may have moved the cursor since);
// when that row is gone, or another row is being edited, it does nothing.

#include "web/Component.h"

#include "data/Dataset.h"

#include <array>
#include <functional>
#include <string>

namespace platform::web {

enum class NavButton { First, Prior, Next, Last, Insert, Delete, Edit, Post, Cancel };
inline constexpr std::size_t kNavButtonCount = 9;

class DBNavigator : public Component {
public:
    explicit DBNavigator(std::string name);

    void SetDataset(platform::data::Dataset* dataset) noexcept { dataset_ = dataset; }
    void SetButtonVisible(NavButton button, bool visible) noexcept;
    // The browser asks "OK/Cancel" with `text` before posting the button; empty asks nothing.
    void SetConfirmation(NavButton button, std::string text);
    // Pictures for a button, enabled and disabled (e.g. "/files/navfirst.gif", ".../navfirstd.gif").
    void SetPictures(NavButton button, std::string enabledUrl, std::string disabledUrl);

    // Runs before a button's action; an exception refuses the action (and is shown to the user).
    std::function<void(NavButton button)> BeforeAction;
    // Runs after a button's action on the dataset (e.g. to save it after Post or Delete).
    std::function<void(NavButton button)> AfterAction;

    bool CanAct(NavButton button) const;
    // A button acting on the dataset as it stands.
    void Fire(const std::string& argument) override;
    void FireFrom(const std::string& argument, const RenderedMeaning* shown) override;

protected:
    void RenderElement(RenderContext& context, Placement placement) override;

private:
    struct Look {
        bool visible = true;
        std::string confirmation;
        std::string enabledPicture, disabledPicture;
    };
    void Act(NavButton button);

    platform::data::Dataset* dataset_ = nullptr;
    std::array<Look, kNavButtonCount> looks_;
};

} // namespace platform::web
