#pragma once
// File URLs: the HTML list's links and a playlist's entries in the URL form
// are made by this one encoder, so that both name a file the same way.

#include <string>
#include <string_view>

#include "core/text/PathParts.h"

namespace korimba {

/// The address of the file `path`: "file://" and the percent-encoded path for
/// an absolute path (in the Windows style "file:///C:/..." and "file://srv/share/..."),
/// the percent-encoded path alone otherwise. Only A-Z a-z 0-9 - . _ ~ and "/"
/// stay as they are.
std::string file_url(std::string_view path, PathStyle style = kNativePathStyle);

/// file_url(path, style) appended to `out`.
void append_file_url(std::string& out, std::string_view path, PathStyle style = kNativePathStyle);

}  // namespace korimba
