/*
 * Records the last channel and, if the log variable names a file, appends it there.
 */
#include "TestTuner.h"

#include <cstdlib>
#include <fstream>

HResult TestTuner::AutoTune(std::int32_t channel) {
    FChannel = channel;
    if (const char* log = std::getenv("HALVIK_TEST_TUNER_LOG"); log != nullptr && *log != '\0') {
        std::ofstream out(log, std::ios::app);
        out << channel << '\n';
    }
    return kSOk;
}
