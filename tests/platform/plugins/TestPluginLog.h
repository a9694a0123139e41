#pragma once
// The call log of the test plug-in (TestRemotePlugin.c) in a temporary folder, and the
// environment that steers it. One per test; it resets what it set when the test ends.

#include "support/TempFolder.h"

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

class TestPluginLog {
public:
    TestPluginLog() {
        setenv("HALVIK_TEST_PLUGIN_LOG", (folder_ / "calls.log").c_str(), 1);
        unsetenv("HALVIK_TEST_PLUGIN_CODE");
        unsetenv("HALVIK_TEST_PLUGIN_RESULT");
        unsetenv("HALVIK_TEST_PLUGIN_FILL");
    }
    ~TestPluginLog() {
        for (const char* name : {"HALVIK_TEST_PLUGIN_LOG", "HALVIK_TEST_PLUGIN_CODE",
                                 "HALVIK_TEST_PLUGIN_RESULT", "HALVIK_TEST_PLUGIN_FILL"})
            unsetenv(name);
    }

    // What the plug-in's GetCode learns and returns.
    void Learn(const std::string& code, int result = 0) {
        setenv("HALVIK_TEST_PLUGIN_CODE", code.c_str(), 1);
        setenv("HALVIK_TEST_PLUGIN_RESULT", std::to_string(result).c_str(), 1);
    }

    std::vector<std::string> Calls() const {
        std::vector<std::string> calls;
        std::istringstream lines(testsupport::ReadAll(folder_ / "calls.log"));
        for (std::string line; std::getline(lines, line);)
            calls.push_back(line);
        return calls;
    }

private:
    testsupport::TempFolder folder_;
};
