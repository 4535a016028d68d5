#pragma once
// Runs a clean-up when the scope ends, however it ends.
#include <utility>

template <class F>
class TScopeExit {
public:
    explicit TScopeExit(F cleanUp) : cleanUp_(std::move(cleanUp)) {}
    ~TScopeExit() { cleanUp_(); }
    TScopeExit(const TScopeExit&) = delete;
    TScopeExit& operator=(const TScopeExit&) = delete;

private:
    F cleanUp_;
};
