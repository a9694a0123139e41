#pragma once

#include <functional>
#include <string>

// The skin component of a main window: the skin file in force and the style sheet it applies.
class TSkinData {
public:
    // Receives the style sheet text to apply ("" for the built-in look).
    using Applier = std::function<void(const std::string& styleSheet)>;

    // Applies skins to the whole application.
    TSkinData();
    explicit TSkinData(Applier apply);

    // The skin file in force; empty while the built-in skin is.
    const std::string& SkinFile() const noexcept { return FSkinFile; }

    // Applies the style sheet in `fileName` at once ("" returns to the built-in look).
    // Throws std::system_error when the file cannot be read; the skin in force then stays.
    void SetSkinFile(const std::string& fileName);

private:
    std::string FSkinFile;
    Applier FApply;
};
