// korimba-cli: takes the PATHs in as one drop would and prints the cleaned
// candidate list.
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "core/collection/Intake.h"
#include "platform/LocalTime.h"

namespace {

class PrintingHost final : public korimba::IntakeHost {
public:
    explicit PrintingHost(korimba::Collection& c) : collection_(c) {}
    void set_caption(const std::string&) override {}
    void set_timer_enabled(bool) override {}
    void hide_status_frame() override {}
    void set_status_text(const std::string&) override {}
    void kakunin() override { print(); }
    void save_pass() override { print(); }
    void yield() override {}

private:
    void print() {
        for (const auto& entry : collection_.List2.entries()) std::cout << entry << '\n';
    }
    korimba::Collection& collection_;
};

std::string current_folder() {
    std::vector<char> buffer(4096);
    while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE) return {};
        buffer.resize(buffer.size() * 2);
    }
    return buffer.data();
}

}  // namespace

int main(int argc, char** argv) {
    korimba::Collection collection;
    korimba::ProgramState state;
    PrintingHost host(collection);
    korimba::Intake intake(collection, state, host);
    collection.Text3 = korimba::threshold_text(korimba::platform::now_local());
    const std::vector<std::string> args(argv + 1, argv + argc);
    for (const auto& missing : intake.command_line(args, current_folder()))
        std::cerr << "korimba-cli: warning: '" << missing << "' does not exist; skipped.\n";
    return 0;
}
