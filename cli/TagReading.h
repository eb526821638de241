#pragma once
// The tags of a media file, read with TagLib, for korimba-cli --extended.
// Built only where TagLib is (KORIMBA_HAVE_TAGLIB).

#include <string>

#include "core/collection/FileTags.h"

namespace korimba::cli {

/// The length, artist and title of the file `path`; empty tags (length -1)
/// for a file TagLib cannot read. Safe on several threads at once.
FileTags read_file_tags(const std::string& path);

}  // namespace korimba::cli
