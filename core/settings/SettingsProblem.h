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
        BadPath,       ///< the path holds a double quote or a line break, which the format cannot store
    };
    Kind kind = Kind::CannotRead;  ///< what went wrong
    std::string path;              ///< the settings file
    std::string field;             ///< the value concerned (Missing, NotInteger)
    std::string text;              ///< the text found (NotInteger) or the path refused (BadPath)
    int error = 0;                 ///< errno (CannotCreate, CannotRead, CannotWrite)
    std::string reason;            ///< the system's description of `error`
    bool read_only = false;        ///< CannotWrite: the file is read-only to the user and was left as it was
    /// A message for the user (Japanese) naming the file and what was wrong.
    std::string message() const;
};

/// The messages of several problems, one per line; empty when there are none.
std::string settings_problems_message(const std::vector<SettingsProblem>& problems);

}  // namespace korimba
