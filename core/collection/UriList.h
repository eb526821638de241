#pragma once
// What a drop carries: a "text/uri-list" (one URI per line, CR LF between
// lines, "#" starting a comment line). Its file URIs are decoded to bytes here,
// not through any text type, so that a name that is not UTF-8 reaches the list
// byte for byte.

#include <string>
#include <string_view>
#include <vector>

namespace korimba {

/// The local paths of the file URIs in `uri_list`, in order: "file:///p",
/// "file:/p" and "file://HOST/p" where HOST is empty, "localhost" or
/// `host_name` (letter case ignored). The path is percent-decoded; a query or
/// fragment is dropped. Other URIs, and paths that would hold a NUL byte, are
/// left out.
std::vector<std::string> local_paths_in_uri_list(std::string_view uri_list, std::string_view host_name = {});

}  // namespace korimba
