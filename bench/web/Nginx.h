// nginx serving one folder, as the baseline a static-file server is measured against: the
// usual settings of a tuned static site (sendfile, keep-alive, no access log), started for the
// bench and stopped with it.
#pragma once

#include <filesystem>
#include <optional>
#include <sys/types.h>

namespace bench {

class Nginx {
public:
    // The installed nginx, if any.
    static std::optional<std::filesystem::path> Find();

    // Serves `root` on 127.0.0.1:`port` with `workers` worker processes; its files live in
    // `scratch`. Throws when it does not start.
    Nginx(const std::filesystem::path& binary, const std::filesystem::path& root,
          const std::filesystem::path& scratch, int port, int workers);
    ~Nginx();
    Nginx(const Nginx&) = delete;
    Nginx& operator=(const Nginx&) = delete;

    // CPU time its master and workers have used so far.
    double CpuSeconds() const;

private:
    pid_t pid_ = -1;
};

} // namespace bench
