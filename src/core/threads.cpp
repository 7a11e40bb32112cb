/*
 * Runs a named body on a detached thread and catches every exception there, so a failure prints
 * one line with the thread's name instead of ending the process.
 */
#include "core/threads.hpp"

#include <cstdio>
#include <exception>
#include <thread>

namespace korvel {

void startThread(std::string name, std::function<void()> body) {
    std::thread([name = std::move(name), body = std::move(body)] {
        try {
            body();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "KorvelHTTP: %s thread: %s\n", name.c_str(), e.what());
        } catch (...) {
            std::fprintf(stderr, "KorvelHTTP: %s thread: unknown failure\n", name.c_str());
        }
    }).detach();
}

}  // namespace korvel
