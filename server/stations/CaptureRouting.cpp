/*
 * Applies the routing rules through the ICrossbar and ITvTuner interfaces and picks capture
 * devices by name. RouteCrossbarInput reads the pin counts and takes the first input of the wanted
 * connector type together with its related pin. It routes each of them to the first output that
 * accepts it. SelectTVInput maps the TV page's input names to fixed input numbers on output 0, and
 * SetTunerChannel passes the channel to AutoTune; both discard result codes and exceptions. Device
 * names are compared after ASCII upper-casing.
 */
#include "CaptureRouting.h"

#include "text/CaseFold.h"

namespace {

// Routes `input` to the first output that can take it.
HResult RouteToFirstOutput(ICrossbar& crossbar, std::int32_t outputs, std::int32_t input) {
    for (std::int32_t output = 0; output < outputs; ++output) {
        CrossbarPinInfo info;
        // An error while querying any output ends the search with that code, even if a later
        // output could take the input; the info itself is not used.
        if (const HResult result = crossbar.OutputPinInfo(output, info); result != kSOk)
            return result;
        if (crossbar.CanRoute(output, input) == kSOk)
            return crossbar.Route(output, input);
    }
    // Also reached when there are no outputs at all.
    return kEFail;
}

void RouteIfPossible(ICrossbar& crossbar, std::int32_t output, std::int32_t input) {
    if (crossbar.CanRoute(output, input) == kSOk)
        crossbar.Route(output, input);
}

bool SameName(std::string_view a, std::string_view b) {
    return platform::text::UpperAscii(a) == platform::text::UpperAscii(b);
}

} // namespace

HResult RouteCrossbarInput(ICrossbar* crossbar, std::int32_t physicalType) {
    if (crossbar == nullptr)
        return kEFail;
    try {
        std::int32_t outputs = 0, inputs = 0;
        if (const HResult result = crossbar->PinCounts(outputs, inputs); result != kSOk)
            return result;
        std::optional<std::int32_t> chosen;
        std::int32_t related = -1;
        // The loop stops at the first input of the wanted type; later inputs of that type are
        // ignored.
        for (std::int32_t input = 0; input < inputs && !chosen; ++input) {
            CrossbarPinInfo info;
            if (const HResult result = crossbar->InputPinInfo(input, info); result != kSOk)
                return result;
            // The related pin is recorded here as well, for example the tuner audio that goes with
            // the tuner video.
            if (info.physicalType == physicalType) {
                chosen = input;
                related = info.relatedPin;
            }
        }
        if (!chosen)
            return kEFail;
        if (const HResult result = RouteToFirstOutput(*crossbar, outputs, *chosen); result != kSOk)
            return result;
        // A related pin of -1 means there is none. If routing the related pin fails, its code is
        // returned although the main input is already routed.
        if (related >= 0)
            if (const HResult result = RouteToFirstOutput(*crossbar, outputs, related); result != kSOk)
                return result;
        return kSOk;
    } catch (...) {
        return kEFail;
    }
}

void SelectTVInput(ICrossbar* crossbar, std::string_view inputName) {
    if (crossbar == nullptr)
        return;
    try {
        const auto upper = platform::text::UpperAscii(inputName);
        // "TV Tuner" and the S-Video names must match exactly, while the composite names are
        // matched upper-cased, so "composit video" works but "tv tuner" does not.
        if (inputName == "TV Tuner")
            RouteIfPossible(*crossbar, 0, 1);
        else if (inputName == "S Video" || inputName == "Super Video")
            RouteIfPossible(*crossbar, 0, 0);
        else if (upper == "COMPOSIT" || upper == "COMPOSIT VIDEO")
            RouteIfPossible(*crossbar, 0, 2);
    } catch (...) {
        // A card that refuses the input keeps the one it has.
    }
}

void SetTunerChannel(ITvTuner* tuner, std::int32_t channel) {
    if (tuner == nullptr)
        return;
    try {
        // The tuner's result code is dropped, so an unknown channel fails silently.
        tuner->AutoTune(channel);
    } catch (...) {
        // A channel the tuner cannot take leaves it where it was.
    }
}

std::optional<std::size_t> ChooseAudioDevice(const std::vector<CaptureDevice>& devices,
                                             std::string_view name) {
    for (std::size_t i = 0; i < devices.size(); ++i)
        if (SameName(devices[i].displayName, name))
            return i;
    return std::nullopt;
}

std::optional<std::size_t> ChooseVideoDevice(const std::vector<CaptureDevice>& devices,
                                             std::string_view name, std::int32_t deviceIndex) {
    std::optional<std::size_t> chosen;
    std::int32_t matches = 0;
    for (std::size_t i = 0; i < devices.size(); ++i) {
        if (!SameName(devices[i].displayName, name))
            continue;
        chosen = i;
        // For example, with devices named "Cam" at positions 1, 4 and 6, index 2 stops at 4. Index
        // 0 or 5 lets the loop run on and gives 6. If no name matches, chosen stays empty.
        if (++matches == deviceIndex)
            break;
    }
    return chosen;
}
