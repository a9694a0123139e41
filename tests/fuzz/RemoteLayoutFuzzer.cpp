// Reads arbitrary bytes as a remote-control layout: the first part as the layout file, the
// second as its item table and the third as a plug-in descriptor (parts split at the first two
// NUL bytes), the way the editor and the TV page read them. Checks that a library path never
// leaves the plug-in folder.

#include "HtmlColor.h"
#include "RemPlugin.h"
#include "RemoteLayout.h"

#include "data/Dataset.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace {

void Check(bool condition) {
    if (!condition)
        __builtin_trap();
}

// The files of one run, removed when the fuzzer ends.
struct RunFolder {
    RunFolder() : path(std::filesystem::temp_directory_path() / ("halvik-fuzz-remote-" + std::to_string(getpid()))) {
        std::filesystem::create_directories(path / "Plugins");
    }
    ~RunFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::filesystem::path path;
};

const std::filesystem::path& Folder() {
    static const RunFolder folder;
    return folder.path;
}

void WriteFile(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
}

std::string_view NextPart(std::string_view& rest) {
    const auto end = rest.find('\0');
    const std::string_view part = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    return part;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    const auto remote = Folder() / "fuzz.rmc";
    const auto items = Folder() / "fuzz.rml";
    const auto descriptor = Folder() / "Plugins/fuzz.cfg";
    WriteFile(remote, NextPart(rest));
    WriteFile(items, NextPart(rest));
    WriteFile(descriptor, NextPart(rest));
    const std::string app = Folder().string() + "/";

    RemoteRecord record = ReadRemoteRecord(remote);
    Check(ReadRemoteLayout(record, remote));
    ResolveLayoutPath(app, record.Imagefile);
    try {
        platform::data::Dataset table;
        table.LoadFromFile(items);
        for (table.First(); !table.Eof(); table.Next()) {
            for (const char* field : {"type", "ImageFile", "Color", "FontColor", "Code"})
                if (const auto index = table.FieldIndex(field)) {
                    const std::string value = table.FieldAt(*index).AsString();
                    RemoteItemTypeOf(value);
                    HexToColor(value);
                    ResolveLayoutPath(app, value);
                }
        }
    } catch (const std::runtime_error&) {
        // A damaged item table is refused as a whole.
    }

    const TRemPlugin plugin(descriptor);
    for (const std::string& value : {plugin.Plugin, record.Plugin})
        if (const auto library = PluginLibraryPath(app + "Plugins/", value)) {
            const std::string text = library->lexically_normal().string();
            Check(text.starts_with(app + "Plugins/"));
        }
    return 0;
}
