#include "ScanProgress.h"

namespace {

// Shows nothing; a scan with it is never paused or cancelled.
class SilentScanProgress final : public ScanProgress {
public:
    void SetHeading(const std::string&) override {}
    void SetPauseAvailable(bool) override {}
    void Show() override {}
    void UpdateProgress(const std::string&, const std::string&, int, int) override {}
    bool CancelRequested() const override { return false; }
    bool PauseRequested() const override { return false; }
    void ProcessMessages(bool) override {}
};

} // namespace

std::unique_ptr<ScanProgress> CreateSilentScanProgress() { return std::make_unique<SilentScanProgress>(); }
