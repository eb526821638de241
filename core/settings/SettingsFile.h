#pragma once
// The settings file at a given path (settings_path() in the program, any
// path in tests and for the command line's --settings). Each operation opens,
// reads or writes, and closes the file; writing replaces it atomically.

#include <string>
#include <vector>

#include "core/ProgramState.h"
#include "core/settings/SettingsProblem.h"
#include "core/settings/SettingsRecord.h"
#include "platform/Encoding.h"

namespace korimba {

/// The format a stored value selects: exactly 1 the playlist, anything else the HTML list.
OutputFormat stored_format(std::int16_t stored);

/// The outcome of read_settings.
struct SettingsRead {
    SettingsRecord record;                  ///< the five values (defaults for what was missing or broken)
    std::vector<SettingsProblem> problems;  ///< empty when the file was read whole
};

class SettingsFile {
public:
    /// The file at `path`, written in `encoding`; a record that `encoding`
    /// cannot hold is written in UTF-8 with a byte-order mark. Read: a mark
    /// means UTF-8, so does well-formed UTF-8 beyond ASCII; anything else is
    /// in `encoding`.
    explicit SettingsFile(std::string path, const platform::Encoding& encoding = platform::Encoding::system());

    /// The settings path.
    const std::string& path() const { return path_; }

    /// True when a file exists at the path.
    bool exists() const;

    /// Writes the default record (0, default_file, 0, 0, 1); save_path and
    /// format take these values at once. Creates the missing folders of the
    /// path (0700). Nothing on success, else the CannotCreate problem.
    std::vector<SettingsProblem> create_settings(ProgramState& state) const;

    /// Reads the record; save_path and format in `state` take values 2 and
    /// 5 at once, the others when the options model applies the record. A file that cannot
    /// be read gives the defaults and a CannotRead problem; something that is no regular
    /// file (a FIFO, a device, a folder) is never read and gives them with NotAFile.
    SettingsRead read_settings(ProgramState& state) const;

    /// Writes `record` as the file's one line. Refuses (BadPath) a path with
    /// a double quote, CR, LF or NUL, which the format cannot read back.
    std::vector<SettingsProblem> write(const SettingsRecord& record) const;

private:
    std::string path_;
    const platform::Encoding* encoding_;
};

}  // namespace korimba
