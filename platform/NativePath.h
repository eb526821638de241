#pragma once
// How this system writes paths, chosen once for the whole program: the core
// takes its path style from here instead of asking which system it runs on.

namespace korimba::platform {

#ifdef _WIN32
/// The separator the system writes between the components of a path.
inline constexpr char kNativeSeparator = '\\';
/// Whether paths have drive letters and "\\server\share" roots.
inline constexpr bool kWindowsPaths = true;
#else
inline constexpr char kNativeSeparator = '/';
inline constexpr bool kWindowsPaths = false;
#endif

/// Whether `c` separates the components of a path: "/" always, and "\" too
/// in Windows paths (the system's, unless told otherwise).
template <typename Char>
constexpr bool is_separator(Char c, bool windows_paths = kWindowsPaths) {
    return c == Char('/') || (windows_paths && c == Char('\\'));
}

}  // namespace korimba::platform
