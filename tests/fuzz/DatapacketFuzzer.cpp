// Loads arbitrary bytes as a datapacket: every failure must be a clean exception.
#include "data/Dataset.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    platform::data::Dataset dataset;
    try {
        dataset.LoadFromBytes(std::string(reinterpret_cast<const char*>(data), size));
        // What loads must also save and load again.
        std::string saved = dataset.SaveToBytes({.keepChangeLog = true});
        platform::data::Dataset again;
        again.LoadFromBytes(saved);
        for (again.First(); !again.Eof(); again.Next())
            for (std::size_t i = 0; i < again.FieldCount(); ++i) (void)again.FieldAt(i).AsString();
    } catch (const std::exception&) {
    }
    return 0;
}
