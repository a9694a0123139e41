#pragma once
// Start-up goes on past a step that fails; the reason goes to the error output.

#include <exception>
#include <iostream>

template <class Step>
void RunStartupStep(const char* what, Step&& step) noexcept {
    try {
        step();
    } catch (const std::exception& error) {
        std::cerr << "Halvik: " << what << ": " << error.what() << std::endl;
    } catch (...) {
        std::cerr << "Halvik: " << what << " failed" << std::endl;
    }
}
