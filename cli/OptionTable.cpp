/*
 * Holds the command line's options and the exit statuses as two constant tables and hands each out
 * as a read-only span. A row keeps what the code needs to know of an option, such as its names and
 * kind of value, beside the wording shown to the user, so the manual page and the shell
 * completions, which are built by walking these rows, agree with each other. Nothing is computed
 * or changed here at run time, so the rows can be read at any moment and from any thread. The
 * order of the rows is the order in which those texts list them.
 */
#include "cli/OptionTable.h"

namespace korimba::cli {
namespace {

// A row gives the id, short name, long name, value name, kind of value, whether the option ends
// the run, help text, summary, value label and manual text. '\0' means no short name, and an empty
// value name goes with ValueKind::None. A Choice names its words with "|" between them. Summaries
// are put inside single quotes and, for zsh, square brackets, so they must hold neither a single
// quote nor a closing bracket. Manual text is raw roff, copied as it stands, so its dashes are
// escaped here. The #ifdef changes only the help text of --extended; its row exists in both
// builds.
constexpr OptionSpec kOptions[] = {
    {OptionId::Output, 'o', "output", "FILE", ValueKind::File, false,
     "write to FILE (default: the path in the settings, else\n"
     "Favorites.m3u on the desktop); with --html, FILE's final\n"
     "\".m3u\" becomes \".htm\", and a FILE ending in \".htm\" or\n"
     "\".html\" is kept as it is; \"-\" writes to standard output",
     "write to FILE (\"-\": standard output)", "output file",
     "Write to\n"
     ".I FILE\n"
     "(default: the path in the settings, else\n"
     ".I Favorites.m3u\n"
     "on the desktop).\n"
     "With\n"
     ".BR \\-\\-html ,\n"
     "a final\n"
     ".RI \\(lq .m3u \\(rq\n"
     "of\n"
     ".I FILE\n"
     "becomes\n"
     ".RI \\(lq .htm \\(rq,\n"
     "a\n"
     ".I FILE\n"
     "ending in\n"
     ".RI \\(lq .htm \\(rq\n"
     "or\n"
     ".RI \\(lq .html \\(rq\n"
     "(any case) is kept as it is, and anything else gets\n"
     ".RI \\(lq .htm \\(rq\n"
     "appended.\n"
     ".RB \\(lq \\- \\(rq\n"
     "writes to standard output: no temporary file, no in-use check, no path line;\n"
     "a failed write of standard output (a closed pipe, a full disk) is an error.\n"
     ".IR /dev/stdout ,\n"
     ".I /dev/stderr\n"
     "and\n"
     ".I /dev/fd/N\n"
     "are written the same way, where they stand, and a FIFO that no program reads is refused at once.\n"},
    {OptionId::FilesFrom, '\0', "files-from", "FILE", ValueKind::File, false,
     "take more PATHs from FILE, one per line (\"-\": standard input)",
     "take more PATHs from FILE, one per line (\"-\": standard input)", "file of PATHs",
     "Take more\n"
     ".IR PATH s\n"
     "from\n"
     ".IR FILE ,\n"
     "one per line\n"
     ".RB ( \\(lq\\-\\(rq :\n"
     "standard input).\n"},
    {OptionId::Null, '0', "null", "", ValueKind::None, false,
     "the PATHs of --files-from end in a NUL byte, not a newline,\n"
     "as 'find -print0' writes them",
     "the PATHs of --files-from end in a NUL byte", "",
     "The\n"
     ".IR PATH s\n"
     "of\n"
     ".B \\-\\-files\\-from\n"
     "end in a NUL byte, not a newline, as\n"
     ".B find \\-print0\n"
     "writes them.\n"},
    {OptionId::Html, '\0', "html", "", ValueKind::None, false, "write the HTML list", "write the HTML list", "",
     "Write the HTML list.\n"},
    {OptionId::M3u, '\0', "m3u", "", ValueKind::None, false,
     "write the M3U playlist (the default unless the settings say HTML)", "write the M3U playlist", "",
     "Write the M3U playlist (the default unless the settings say HTML).\n"},
    {OptionId::Relative, '\0', "relative", "", ValueKind::None, false,
     "write each entry (and the HTML list's links) relative to the\n"
     "output file's folder, with \"/\" on every system, so that the\n"
     "folder copied elsewhere with its list still plays; with -o -,\n"
     "relative to the working folder. An entry that no relative path\n"
     "reaches (on another drive) stays absolute. One that starts with\n"
     "\"#\" or a blank, or reads as an address (\"http:x.mp3\"), starts\n"
     "with \"./\". \"..\" is taken in the text, as the PATHs are: it\n"
     "goes back over a link's name, not the link's target. VLC reads\n"
     "names with \"#\", \"?\" or \"%\" wrongly in such a list (see --urls)",
     "write entries relative to the folder of the output file", "",
     "Write each entry, and each link of the HTML list, relative to the folder of\n"
     "the output file\n"
     ".RB ( \\(lq../Albums/x.mp3\\(rq ,\n"
     ".BR \\(lqAlbums/x.mp3\\(rq ),\n"
     "with\n"
     ".RB \\(lq / \\(rq\n"
     "on every system (Windows reads it too),\n"
     "so that the folder copied elsewhere with its list (a USB stick, a phone, a\n"
     "share mounted at another place, another system) still names every file.\n"
     "An entry that starts with\n"
     ".RB \\(lq # \\(rq\n"
     "(a comment to every playlist reader) or a blank (which players strip), or\n"
     "whose first name holds a\n"
     ".RB \\(lq : \\(rq\n"
     "(read as an address or a drive), starts with\n"
     ".RB \\(lq ./ \\(rq.\n"
     "VLC reads a relative entry as an address: names with\n"
     ".RB \\(lq # \\(rq,\n"
     ".RB \\(lq ? \\(rq\n"
     "or\n"
     ".RB \\(lq % \\(rq\n"
     "and names that are not UTF-8 do not play there; for VLC, see\n"
     ".BR \\-\\-urls .\n"
     "With\n"
     ".BR \\-o\\ \\- ,\n"
     "which has no folder, entries are relative to the working folder.\n"
     "An entry that no relative path reaches (one on another drive) stays absolute.\n"
     "The paths are compared as the\n"
     ".IR PATH s\n"
     "are normalised, in the text alone:\n"
     ".RB \\(lq .. \\(rq\n"
     "goes back over the name before it, also when that name is a link, as the\n"
     "shell's\n"
     ".B cd\n"
     "does, not to the link's target's parent.\n"},
    {OptionId::Urls, '\0', "urls", "", ValueKind::None, false,
     "write each entry as a percent-encoded file:// URL\n"
     "(file:///C:/... on Windows): VLC needs it to play names with\n"
     "\"#\", \"?\" or \"%\" and names that are not UTF-8, which it\n"
     "reads wrongly in a plain path; mpv and Audacious play both.\n"
     "Not with --relative; the HTML list's links are URLs already",
     "write entries as file:// URLs (for VLC)", "",
     "Write each entry of the playlist as a percent-encoded\n"
     ".B file://\n"
     "URL\n"
     ".RB ( file:///home/me/Music/%231%20Record/01.mp3 ,\n"
     "on Windows\n"
     ".BR file:///C:/Music/... ).\n"
     "VLC needs it: it reads a plain path as an address, so that\n"
     ".RB \\(lq # \\(rq,\n"
     ".RB \\(lq ? \\(rq\n"
     "and\n"
     ".RB \\(lq % \\(rq\n"
     "in a name, and bytes that are not UTF-8, make it open another file, a whole\n"
     "folder or nothing. mpv and Audacious play plain paths and URLs alike.\n"
     "It does not go with\n"
     ".BR \\-\\-relative :\n"
     "mpv reads a relative address as a path, VLC as an address, so no relative\n"
     "entry of such a name plays in both.\n"
     "The HTML list's links are URLs already.\n"},
    {OptionId::Days, '\0', "days", "N", ValueKind::Number, false,
     "take files written in the last N days (default 1000)",
     "take files written in the last N days (default 1000)", "number of days",
     "Take files written in the last\n"
     ".I N\n"
     "days (default 1000; at most 3650000).\n"
     "With\n"
     ".BR \\-\\-time\\ added ,\n"
     "files that arrived in the last\n"
     ".I N\n"
     "days.\n"},
    {OptionId::Newest, '\0', "newest", "N", ValueKind::Number, false,
     "write only the N newest entries, the newest first (those of\n"
     "one time in path order), by the time of --time",
     "write only the N newest entries, newest first", "number of entries",
     "Write only the\n"
     ".I N\n"
     "newest entries, the newest first, so that a list of what is new is read\n"
     "from the top; entries of the same time stay in path order.\n"
     "The time is the one of\n"
     ".BR \\-\\-time .\n"
     "The HTML list is ordered and cut the same way.\n"},
    {OptionId::Time, '\0', "time", "added|modified", ValueKind::Choice, false,
     "what --days and --newest go by:\n"
     "\"modified\" (the default), the last write; \"added\", when the\n"
     "file arrived: its birth time where the file system keeps one,\n"
     "else its last status change (on Windows its creation time), so\n"
     "that an album copied with its old dates ('cp -p', 'rsync -a',\n"
     "unzipped) is new",
     "the time --days and --newest go by", "time",
     "The time that\n"
     ".B \\-\\-days\n"
     "and\n"
     ".B \\-\\-newest\n"
     "go by.\n"
     ".B modified\n"
     "(the default) is the last write of each file.\n"
     ".B added\n"
     "is when the file arrived: its birth time where the file system keeps one\n"
     "(ext4, XFS, Btrfs, tmpfs), else the time its status last changed (which a\n"
     "copy, a move or a rename also sets); on Windows its creation time, which a\n"
     "copy sets to the time of the copy.\n"
     "So an album unzipped, or copied with\n"
     ".B cp \\-p\n"
     "or\n"
     ".BR rsync\\ \\-a ,\n"
     "which keep the old modification times, is new by\n"
     ".BR added .\n"
     "Only\n"
     ".B added\n"
     "asks the system for more than a plain\n"
     ".BR stat .\n"},
    {OptionId::Ext, '\0', "ext", "LIST", ValueKind::Text, false,
     "take files with these endings too, besides the 33 media types:\n"
     "LIST is endings split by commas (\"flac,m4a,opus\"), letter case\n"
     "ignored; the option may be given more than once",
     "take files with these endings too (\"flac,m4a\")", "endings",
     "Take files whose names end in these endings too, besides the 33 media types:\n"
     ".I LIST\n"
     "is endings split by commas, with or without their dot\n"
     ".RB ( flac,m4a,opus ),\n"
     "letter case ignored; each is up to 8 letters, digits,\n"
     ".RB \\(lq - \\(rq,\n"
     ".RB \\(lq _ \\(rq\n"
     "or\n"
     ".RB \\(lq + \\(rq.\n"
     "The option may be given more than once.\n"
     "A run that passes over files whose endings players play but the 33 do not hold\n"
     "(such as\n"
     ".IR .flac ,\n"
     ".IR .m4a ,\n"
     ".IR .opus ,\n"
     ".IR .aac ,\n"
     ".IR .webm ,\n"
     ".IR .mkv )\n"
     "says how many and which on standard error, in one line, also with\n"
     ".BR \\-\\-quiet :\n"
     "an all-FLAC folder gives an empty playlist otherwise.\n"},
    {OptionId::Extended, '\0', "extended", "", ValueKind::None, false,
#ifdef KORIMBA_HAVE_TAGLIB
     "write an extended M3U: \"#EXTM3U\" first, and before each entry\n"
     "\"#EXTINF:SECONDS,ARTIST - TITLE\" from the file's tags (the name\n"
     "without its ending where there are none; -1 where the length is\n"
     "unknown). Not with --html",
#else
     "write an extended M3U with each file's length and title; not in\n"
     "this build (it has no TagLib to read the tags with)",
#endif
     "write an extended M3U: each entry with its length and title", "",
     "Write an extended M3U playlist:\n"
     ".RB \\(lq #EXTM3U \\(rq\n"
     "first, and before each entry\n"
     "\\(lq#EXTINF:SECONDS,ARTIST \\- TITLE\\(rq\n"
     "from the file's tags, read with TagLib: the title alone where the file names no\n"
     "artist, the file's name without its ending where it names no title, and\n"
     ".B \\-1\n"
     "where the length is unknown.\n"
     "Players show the titles and lengths without reading each file first.\n"
     "The files are read while the folders are searched, on the same threads;\n"
     "without this option no file is opened.\n"
     "It writes the playlist, also where the settings say HTML, and does not go with\n"
     ".BR \\-\\-html .\n"
     "The Windows build of korimba-cli does not have it.\n"},
    {OptionId::Settings, '\0', "settings", "FILE", ValueKind::File, false,
     "read the settings from FILE (they are never written)", "read the settings from FILE (never written)",
     "settings file",
     "Read the settings from\n"
     ".I FILE\n"
     "(they are never written).\n"},
    {OptionId::Quiet, 'q', "quiet", "", ValueKind::None, false, "print nothing on success: no path, no progress",
     "print nothing on success", "",
     "Print nothing on success: no path, no progress.\n"
     "Warnings and errors still go to standard error.\n"},
    {OptionId::Help, 'h', "help", "", ValueKind::None, true, "show this help", "show the help", "",
     "Show the help and exit.\n"},
    {OptionId::Version, '\0', "version", "", ValueKind::None, true, "show the version", "show the version", "",
     "Show the version and exit.\n"},
};

// A row gives the code, the help wording and the roff for the manual. The codes repeat those of
// ExitCode as plain numbers, and nothing here ties the two together, so a status added or
// renumbered there needs its row changed by hand. By these texts, 1 and 3 part on whether an
// output was written: of two PATHs, one missing and the other searched and written gives 3, while
// two that cannot be searched give 1. As with the options, each manual text ends in a newline so
// that the .TP of the next entry starts a line.
constexpr ExitStatusSpec kExitStatuses[] = {
    {0, "written", "Written.\n"},
    {1, "nothing written; the reason is on stderr (also when no PATH could be\nsearched)",
     "Nothing written; the reason is on standard error.\n"
     "Also when no\n"
     ".I PATH\n"
     "could be searched.\n"},
    {2, "bad usage; nothing written", "Bad usage; nothing written.\n"},
    {3,
     "written, but not everything: a PATH or folder could not be searched and\n"
     "was skipped, entries were left out (or are only in the UTF-8 NAME.m3u8\n"
     "written beside), or the written file's path could not be printed; each is\n"
     "warned about on stderr",
     "Written, but not everything: some\n"
     ".I PATH\n"
     "or some folder below one could not be searched (a\n"
     ".I PATH\n"
     "that does not exist, cannot be opened, or is neither a file nor a folder, or\n"
     "a sub-folder that cannot be read), entries were left out (a name that cannot\n"
     "be a playlist line; one that the system's code page cannot write is in the\n"
     "UTF-8\n"
     ".I NAME.m3u8\n"
     "written beside, see\n"
     ".BR FILES ),\n"
     "or the written file's path could not be printed on standard output.\n"
     "Each is warned about once on standard error, with the system's reason; a\n"
     "script can trust the file as written.\n"},
};

}  // namespace

// The span points at the static array itself: nothing is copied, it stays valid for as long as the
// program runs, and callers cannot change a row through it. Its length comes from the array, so a
// new row reaches each loop over the table with no count to adjust. A new row of kind File, for
// example, joins the bash arm that offers files, gets _files in zsh and -r -F in fish, and has its
// manual entry, all without a change to the code that builds them.
std::span<const OptionSpec> option_table() { return kOptions; }

// A view of the static rows, under the same terms as option_table(). manual_exit_statuses() makes
// one entry of each row: the row for 2 becomes .TP, then .B 2, then "Bad usage; nothing written."
// It takes only the code and the last text; the middle one is plain text with line breaks of its
// own and no roff, so the two wordings have to be kept in step by hand.
std::span<const ExitStatusSpec> exit_status_table() { return kExitStatuses; }

}  // namespace korimba::cli
