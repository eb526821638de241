#pragma once
// Names the folder walk passes over: the trash folders that systems keep on
// their drives (what is in them was deleted), the folder of a Mac's resource
// companions, and those companions themselves ("._01.mp3": a Mac leaves one
// beside every file it writes to a stick; it ends in the file's own
// extension, but no player can play it).

#include <string_view>

namespace korimba {

/// True when a folder named `name` is never entered: ".Trash", ".Trash-NNNN"
/// (a user's number), ".Trashes", "$RECYCLE.BIN", "RECYCLER" and
/// ".AppleDouble", ASCII case ignored on every system (the drives they are
/// on travel between systems, and each writes its own case).
bool is_left_out_folder_name(std::string_view name);

/// True when a file named `name` is never found: its name starts with "._".
bool is_left_out_file_name(std::string_view name);

/// True when the walk passes over the listing entry `name` whatever it turns
/// out to be: a left-out folder name, or a left-out file name with a media
/// ending (a folder of that name is no concern, and only media files are
/// found). One cheap test per entry, before its kind is known.
bool is_left_out_entry_name(std::string_view name);

}  // namespace korimba
