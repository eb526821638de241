#pragma once
// Stands in for the main window during the output step: records every step
// it is asked for, in order.

#include <functional>
#include <string>
#include <vector>

#include "core/output/OutputHost.h"

namespace korimba::testing {

class RecordingOutputHost : public OutputHost {
public:
    std::vector<std::string> calls;       ///< every call, as text
    std::vector<OutputDone> done;         ///< completion messages
    std::vector<OutputFailure> failures;  ///< failure messages
    std::vector<std::string> in_use;      ///< in-use messages (their paths)
    std::function<void()> on_yield;       ///< runs once inside the yield, as waiting events would
    bool ended = false;                   ///< end_program was called

    void set_caption(const std::string& caption) override { calls.push_back("caption " + caption); }
    void set_timer_enabled(bool enabled) override { calls.push_back(enabled ? "timer on" : "timer off"); }
    void hide_status_frame() override { calls.push_back("hide frame"); }
    void set_status_text(const std::string& text) override { calls.push_back("status '" + text + "'"); }
    void yield() override {
        calls.push_back("yield");
        if (on_yield) {
            auto once = std::move(on_yield);
            on_yield = nullptr;
            once();
        }
    }
    void hide_status_label() override { calls.push_back("hide label"); }
    void set_wait_cursor(bool waiting) override { calls.push_back(waiting ? "cursor wait" : "cursor default"); }
    void show_in_use(const std::string& path) override {
        calls.push_back("in use");
        in_use.push_back(path);
    }
    void show_failure(const OutputFailure& failure) override {
        calls.push_back("failure");
        failures.push_back(failure);
    }
    void show_done(const OutputDone& d) override {
        calls.push_back("done");
        done.push_back(d);
    }
    void end_program() override {
        calls.push_back("end");
        ended = true;
    }
};

}  // namespace korimba::testing
