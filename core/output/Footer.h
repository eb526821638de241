#pragma once
// The footer of the HTML list: who made the program and how to reach them.
// The values are fixed when the program is built (KORIMBA_FOOTER_* in CMake);
// an empty one leaves its part out of the page.

#include <string>

namespace korimba {

struct Footer {
    std::string credit;    ///< credit text before the mail link
    std::string contact;   ///< contact address of the mail link
    std::string author;    ///< author name shown as the mail link
    std::string homepage;  ///< home page address
};

/// The footer this program was built with.
const Footer& built_footer();

}  // namespace korimba
