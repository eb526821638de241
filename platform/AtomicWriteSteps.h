#pragma once
// The steps of an atomic write that are the same on every system: the
// temporary file's name beside its target, and the loop that writes the
// contents whole. Each system's AtomicFile.cpp brings its own calls (create,
// flush, rename) around them.
//
//   target  "Favorites.m3u"
//   temp    ".Favorites.m3u.korimba-" + six of [a-z0-9]   (the prefix, then the suffix)

#include <cstddef>
#include <random>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/AtomicFile.h"

namespace korimba::platform::atomic_write {

inline constexpr std::size_t kSuffixLength = 6;
inline constexpr std::string_view kSuffixChars = "abcdefghijklmnopqrstuvwxyz0123456789";

/// The start of the temporary names of the target named `target_name`: a dot,
/// the name (cut to 200 units, so that the whole stays within a name's
/// limit), ".korimba-".
template <typename Char>
std::basic_string<Char> temporary_prefix(std::basic_string_view<Char> target_name) {
    std::basic_string<Char> prefix(1, Char('.'));
    prefix += target_name.substr(0, 200);
    for (const char c : std::string_view(".korimba-")) prefix += Char(c);
    return prefix;
}

/// Whether `name` is one of the temporary names that start with `prefix`.
template <typename Char>
bool is_temporary_name(std::basic_string_view<Char> name, std::basic_string_view<Char> prefix) {
    if (name.size() != prefix.size() + kSuffixLength || name.substr(0, prefix.size()) != prefix) return false;
    for (const Char c : name.substr(prefix.size())) {
        const auto code = static_cast<std::make_unsigned_t<Char>>(c);
        if (code > 0x7F || kSuffixChars.find(static_cast<char>(code)) == std::string_view::npos) return false;
    }
    return true;
}

/// A fresh suffix drawn from `engine` (each system seeds its own).
template <typename Char>
std::basic_string<Char> temporary_suffix(std::mt19937_64& engine) {
    std::basic_string<Char> suffix(kSuffixLength, Char('x'));
    for (Char& c : suffix) c = Char(kSuffixChars[engine() % kSuffixChars.size()]);
    return suffix;
}

/// The most one call of write_all hands the system. Linux backs a large
/// write with large page-cache pages, cut from memory freed in large blocks,
/// which a virtual machine may have handed back to its host and must fetch
/// again page by page (some 40 us each); small writes mostly take pages just
/// freed. A 95 MB HTML list took 1.1 to 1.2 s in one write there, 0.14 to
/// 0.84 s in these pieces.
inline constexpr std::size_t kWritePiece = 64 * 1024;

/// Writes all of `contents` to `fd` with `call`, in pieces of at most
/// kWritePiece bytes, again after EINTR and after a short write. Gives 0, or
/// the errno of the failure (EIO for a write that wrote nothing).
int write_all(int fd, std::string_view contents, const WriteCall& call);

/// write_all of every piece of `source`, stopping at the first failure.
int write_pieces(int fd, const ByteSource& source, const WriteCall& call);

}  // namespace korimba::platform::atomic_write
