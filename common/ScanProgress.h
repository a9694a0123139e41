#pragma once
// What the folder scanner needs of its progress window: show the folder, the file and the two
// counts, hand over the user's pause and cancel requests, and keep the windows alive. Tests
// supply their own to pause or cancel at a chosen entry without a display.

#include <functional>
#include <memory>
#include <string>

class ScanProgress {
public:
    virtual ~ScanProgress() = default;

    virtual void SetHeading(const std::string& heading) = 0;
    virtual void SetPauseAvailable(bool available) = 0;
    virtual void Show() = 0;
    virtual void UpdateProgress(const std::string& folder, const std::string& file, int scanned,
                                int added) = 0;
    virtual bool CancelRequested() const = 0;
    virtual bool PauseRequested() const = 0;
    // Handles pending window messages; `idle` says the scan waits (paused) and may sleep a little.
    virtual void ProcessMessages(bool idle) = 0;
};

using ScanProgressFactory = std::function<std::unique_ptr<ScanProgress>()>;

// A progress that shows nothing and is never paused or cancelled.
std::unique_ptr<ScanProgress> CreateSilentScanProgress();
