#include "UnansweredCap.h"

#include <algorithm>
#include <numeric>
#include <unordered_map>

namespace platform::media {

std::vector<std::size_t> ConnectionsOverCaps(const std::vector<UnansweredConnection>& waiting,
                                             const UnansweredLimits& limits,
                                             std::chrono::steady_clock::time_point now) {
    std::vector<std::size_t> byAge(waiting.size());
    std::iota(byAge.begin(), byAge.end(), std::size_t{0});
    std::stable_sort(byAge.begin(), byAge.end(),
                     [&](std::size_t a, std::size_t b) { return waiting[a].since < waiting[b].since; });

    std::unordered_map<std::string_view, std::size_t> perAddress;
    for (const auto& connection : waiting)
        ++perAddress[connection.address];

    std::vector<bool> closing(waiting.size(), false);
    std::size_t staying = waiting.size();
    for (const auto i : byAge) {
        auto& count = perAddress[waiting[i].address];
        if (count > limits.perAddress && now - waiting[i].since >= limits.grace) {
            closing[i] = true;
            --count;
            --staying;
        }
    }
    for (const auto i : byAge) {
        if (staying <= limits.total)
            break;
        if (!closing[i]) {
            closing[i] = true;
            --staying;
        }
    }

    std::vector<std::size_t> victims;
    for (const auto i : byAge)
        if (closing[i])
            victims.push_back(i);
    return victims;
}

} // namespace platform::media
