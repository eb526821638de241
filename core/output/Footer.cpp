/*
 * Builds the footer from the build-time texts on the first call; later calls return the same
 * constant object.
 */
#include "core/output/Footer.h"

#include "core/output/FooterValues.h"

namespace korimba {

const Footer& built_footer() {
    static const Footer footer{KORIMBA_FOOTER_CREDIT_TEXT, KORIMBA_FOOTER_CONTACT_TEXT, KORIMBA_FOOTER_AUTHOR_TEXT,
                               KORIMBA_FOOTER_HOMEPAGE_TEXT};
    return footer;
}

}  // namespace korimba
