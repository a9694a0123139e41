/*
 * Writes the program folder's data files from resources of type "File", each wrapped in its own
 * RunStartupStep labelled with its file name.
 */
#include "DataFileExport.h"

#include "AppPaths.h"
#include "ResourceExport.h"
#include "StartupStep.h"

namespace {

struct DataFileTemplate {
    const char* fileName;
    const char* resourceName;
};

constexpr DataFileTemplate kDataFiles[] = {
    {"main.ini", "mainini"}, {"Device.xml", "Devicefile"}, {"Server.xml", "Serverfile"},
    {"audio.xml", "Audio"},  {"video.xml", "Video"},       {"image.xml", "Image"},
};

} // namespace

void ExportDataFiles(const ProgramPaths& paths) {
    for (const auto& file : kDataFiles) {
        RunStartupStep(file.fileName, [&] {
            // The target is built by plain concatenation, so AppPath must already end in a
            // separator.
            ExportResource(file.resourceName, "File", paths.AppPath + file.fileName);
        });
    }
}
