#pragma once
// What a command-line program needs from the system before it starts work:
// its arguments as UTF-8, its current folder, and standard streams that pass
// bytes through unchanged.

#include <iosfwd>
#include <string>
#include <vector>

namespace korimba::platform {

/// The program's arguments, the program's name first, as UTF-8: `argv` itself
/// on POSIX; on Windows the wide command line, since argv holds them in the
/// ANSI code page, which may not have every character of a name.
std::vector<std::string> program_arguments(int argc, char** argv);

/// The current folder; empty when it cannot be found.
std::string current_folder();

/// Windows: the current folder of drive `drive` ("D:\\Music" for 'D'), which
/// the system keeps for each drive (cmd's "D:" then "cd Music"); the drive's
/// root when it has none. Empty on POSIX, which has no drives.
std::string current_folder_of_drive(char drive);

/// True when standard error goes to a terminal (a console).
bool standard_error_is_terminal();

/// Sets the standard streams up: a reader that went away is a failed write,
/// not a signal that ends the program (POSIX's SIGPIPE). On Windows standard
/// input passes bytes unchanged (no end of file at Ctrl-Z), and the UTF-8
/// text of std::cout and std::cerr reaches a console as UTF-16
/// (WriteConsoleW: the console's code page is never changed) and a pipe or a
/// file in the system's ANSI code page, as Windows console programs write,
/// each line ending in CR LF. A text for standard output that the code page
/// cannot hold fails the stream (badbit) and is not written: a name printed
/// with "?" would match no file; standard error gets "?" for it.
void prepare_standard_streams();

/// Standard output for bytes that are already what the reader is to get (a
/// playlist in its own encoding): std::cout on POSIX; on Windows the handle
/// itself, never converted.
std::ostream& standard_output_bytes();

}  // namespace korimba::platform
