#include "core/collection/GivenPath.h"

#include "core/text/Text.h"
#include "platform/LongPath.h"

namespace korimba {

std::string resolve_given_path(const std::string& path, const std::string& base) {
    return platform::find_long_path(to_ascii_upper(path), base);
}

}  // namespace korimba
