#include "PlayerTools.h"

#include "support/TempFolder.h"

#include <atomic>
#include <cstdlib>
#include <unistd.h>

namespace testsupport {

ToolRun RunTool(const std::filesystem::path& scratch, const std::string& command) {
    static std::atomic<int> counter{0};
    const auto id = std::to_string(counter++);
    const auto out = scratch / ("tool-out" + id + ".txt");
    const auto err = scratch / ("tool-err" + id + ".txt");
    ToolRun run;
    const auto started = std::chrono::steady_clock::now();
    run.status =
        std::system((command + " >'" + out.string() + "' 2>'" + err.string() + "'").c_str());
    run.took = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - started);
    run.out = ReadAll(out);
    run.err = ReadAll(err);
    return run;
}

std::string FfmpegDecodeCommand(const std::string& url, int seconds) {
    return "timeout 60 ffmpeg -nostdin -v error -i '" + url + "' -t " + std::to_string(seconds) +
           " -f null -";
}

bool HaveVlc() {
    return std::system("command -v cvlc >/dev/null 2>&1") == 0;
}

std::string VlcCommand(const std::filesystem::path& home) {
    std::string command;
    if (::geteuid() == 0)
        command += "runuser -u nobody -- ";
    return command + "env HOME='" + home.string() + "' cvlc -I dummy";
}

void OpenForVlc(const std::filesystem::path& folder) {
    namespace fs = std::filesystem;
    fs::create_directories(folder);
    fs::permissions(folder, fs::perms::all);
    for (auto parent = folder.parent_path();
         parent != parent.root_path() && parent != fs::temp_directory_path();
         parent = parent.parent_path())
        fs::permissions(parent, fs::perms::others_exec | fs::perms::group_exec,
                        fs::perm_options::add);
}

} // namespace testsupport
