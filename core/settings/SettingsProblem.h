#pragma once
// What was wrong with the settings file. The program never stops for it: it
// goes on with the defaults for what is missing or broken, and the app tells
// the user.

#include <string>
#include <vector>

namespace korimba {

struct SettingsProblem {
    enum class Kind {
        CannotCreate,  ///< the default file could not be written (error, reason)
        CannotRead,    ///< the file could not be opened or read (error, reason); all defaults
        CannotWrite,   ///< the record could not be written at OK (error, reason)
        Missing,       ///< the file holds fewer values; `field` and the ones after it are defaults
        NotInteger,    ///< `field` holds `text`, which is no integer of its width; its default is used
        NulInPath,     ///< `field` holds `text`, a path with a NUL byte; its default is used
        NotAFile,      ///< something other than a regular file (a FIFO, a device, a folder) is there; all defaults
        BadPath,       ///< the path holds a double quote, a line break or a NUL, which the format cannot store
    };
    Kind kind = Kind::CannotRead;  ///< what went wrong
    std::string path;              ///< the settings file
    std::string field;             ///< the value concerned (Missing, NotInteger, NulInPath)
    std::string text;              ///< the text found (NotInteger, NulInPath) or the path refused (BadPath)
    int error = 0;                 ///< errno (CannotCreate, CannotRead, CannotWrite)
    std::string reason;            ///< the system's description of `error`
    bool read_only = false;        ///< CannotWrite: the file is read-only to the user and was left as it was
    bool withheld = false;         ///< the file is another user's: `text` is empty and never shown
    /// A message for the user (Japanese) naming the file and what was wrong;
    /// the names in it are cleaned for display (printable()), values also cut
    /// short (quoted_value()).
    std::string message() const;

private:
    std::string composed_message() const;  // message() from fields already cleaned
};

/// The messages of several problems, one per line; empty when there are none.
std::string settings_problems_message(const std::vector<SettingsProblem>& problems);

}  // namespace korimba
