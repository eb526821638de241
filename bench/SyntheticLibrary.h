#pragma once
// A reproducible synthetic music library for the benchmarks.
//
// The same file count and seed always give the same tree: artist folders with
// several albums of 10 to 15 tracks (some split into "Disc 1", "Disc 2"),
// compilations, soundtracks, videos and podcasts; names with blanks, digits,
// accents and Japanese; the media extensions in lower, upper and mixed case
// beside look-alikes (".mp3x", ".flac", "mp3" without a dot, a folder named
// like a media file) and the usual extras (cover art, ".nfo", ".m3u", ".txt");
// links to files, one broken link and one link to a folder. Last writes lie up
// to ten years before now and never within half a day of the 1000-day mark, so
// tools that each read the clock a few seconds apart still agree on what was
// written within 1000 days. A link's own time lies on the other side of that
// mark from its target's, so a tool that reads the wrong one is caught.
//
//   root/Artist/2003 - Album/01 Title.mp3
//   root/Artist/Album/Disc 2/07 - Title.MP3
//   root/Podcasts/Show/2019/Episode 042 - Title.mp3

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace korimba::bench {

/// One entry of a synthetic library, relative to its root.
struct LibraryEntry {
    enum class Kind { Folder, File, FileLink, FolderLink, BrokenLink };
    Kind kind = Kind::File;
    std::string path;              ///< relative to the root, "/"-separated
    std::string target;            ///< a link's text, relative to the link's folder
    std::size_t target_entry = 0;  ///< the entry a file or folder link points at
    std::int64_t age_seconds = 0;  ///< its own last write lies this long before now
};

/// A planned library: what to create, in an order where folders precede their contents.
class SyntheticLibrary {
public:
    /// Plans about `file_count` files (links included) from `seed`.
    SyntheticLibrary(std::size_t file_count, std::uint64_t seed);

    /// Every entry, parents before children.
    const std::vector<LibraryEntry>& entries() const { return entries_; }
    /// Entries that are not folders (files and links).
    std::size_t file_count() const { return file_count_; }

    /// How many paths a walk that follows links reports when it selects files
    /// ending in one of the 33 media extensions (any case) written within
    /// `days` days, judged by the link target's time: a folder link adds its
    /// target's files once more, a broken link adds nothing.
    std::size_t expected_selection(int days) const;

    /// Creates every entry under the existing folder `root`; an entry that is
    /// already there is made over, so a broken-off run can simply be repeated.
    /// Throws std::runtime_error naming the path that failed.
    void create(const std::string& root) const;

    /// Sets every entry's last write (links: their own) to `now_unix` minus its age.
    void set_times(const std::string& root, std::int64_t now_unix) const;

private:
    std::vector<LibraryEntry> entries_;
    std::size_t file_count_ = 0;
};

}  // namespace korimba::bench
