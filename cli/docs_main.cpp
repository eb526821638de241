// korimba-cli-docs: writes a text made from korimba-cli's option table, at
// build time. Usage: korimba-cli-docs manual|bash|zsh|fish OUT [TEMPLATE]
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "cli/OptionDocs.h"

int main(int argc, char** argv) {
    using namespace korimba::cli;
    // Both argv[1] and argv[2] exist once argc is above 2; with fewer, the empty name matches no
    // branch and ends in the usage message.
    const std::string what = argc > 2 ? argv[1] : "";
    std::string text;
    // The manual alone takes a template: "manual OUT TEMPLATE" makes argc 4, the completions make
    // it 3.
    if (what == "manual" && argc == 4) {
        std::ifstream in(argv[3], std::ios::binary);
        if (!in) {
            std::cerr << "korimba-cli-docs: cannot read '" << argv[3] << "'.\n";
            return 1;
        }
        text = manual_page(std::string(std::istreambuf_iterator<char>(in), {}));
    } else if (what == "bash" && argc == 3) {
        text = bash_completion();
    } else if (what == "zsh" && argc == 3) {
        text = zsh_completion();
    } else if (what == "fish" && argc == 3) {
        text = fish_completion();
    } else {
        std::cerr << "Usage: korimba-cli-docs manual OUT TEMPLATE | bash OUT | zsh OUT | fish OUT\n";
        return 2;
    }
    // Opening truncates OUT, so it waits until the text is made: an unreadable template leaves an
    // existing OUT as it was.
    std::ofstream out(argv[2], std::ios::binary);
    out << text;
    // Closing flushes the buffer, so a write that fails only then still shows in the check below.
    out.close();
    if (!out) {
        std::cerr << "korimba-cli-docs: cannot write '" << argv[2] << "'.\n";
        return 1;
    }
    return 0;
}
