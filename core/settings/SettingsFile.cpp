#include "core/settings/SettingsFile.h"

#include <cerrno>
#include <cstring>
#include <string_view>

#include "core/settings/SettingsFormat.h"
#include "core/text/PathParts.h"
#include "platform/AtomicFile.h"
#include "platform/ErrorText.h"
#include "platform/PathKind.h"
#include "platform/RegularFile.h"
#include "platform/SavedText.h"

namespace korimba {
namespace {

// The record is one short line; this much is read at most.
constexpr std::size_t kReadLimit = 1 << 20;

SettingsProblem system_problem(SettingsProblem::Kind kind, const std::string& path, int error) {
    return {kind, path, {}, {}, error, platform::error_text(error)};
}

// Creates the missing folders above `path`, each for this user alone, as
// configuration folders are meant to be.
int create_folders_for(const std::string& path) {
    const auto slash = path.find_last_of(kNativePathStyle == PathStyle::Windows ? "\\/" : "/");
    if (slash == std::string::npos || slash == 0) return 0;
    const std::string folder = path.substr(0, slash);
    const platform::PathKind kind = platform::path_status(folder).kind;
    if (kind != platform::PathKind::None) return kind == platform::PathKind::Folder ? 0 : ENOTDIR;
    if (const int error = create_folders_for(folder); error != 0) return error;
    const int error = platform::create_user_only_folder(folder);
    return error == EEXIST ? 0 : error;  // made meanwhile by another
}

// The characters the format cannot carry inside the quoted path: a quote or
// a line break ends it, a NUL ends it for every reader of a C string.
constexpr std::string_view kUnstorableInPath{"\"\r\n\0", 4};

}  // namespace

OutputFormat stored_format(std::int16_t stored) {
    return stored == kStoredPlaylist ? OutputFormat::Playlist : OutputFormat::HtmlList;
}

SettingsFile::SettingsFile(std::string path, const platform::Encoding& encoding)
    : path_(std::move(path)), encoding_(&encoding) {}

bool SettingsFile::exists() const { return platform::path_status(path_).kind != platform::PathKind::None; }

std::vector<SettingsProblem> SettingsFile::create_settings(ProgramState& state) const {
    const SettingsRecord defaults = default_settings(state.default_file);
    state.save_path = defaults.save_path;
    state.format = stored_format(defaults.format);
    if (const int error = create_folders_for(path_); error != 0)
        return {system_problem(SettingsProblem::Kind::CannotCreate, path_, error)};
    std::vector<SettingsProblem> problems = write(defaults);
    for (auto& p : problems)
        if (p.kind == SettingsProblem::Kind::CannotWrite) p.kind = SettingsProblem::Kind::CannotCreate;
    return problems;
}

SettingsRead SettingsFile::read_settings(ProgramState& state) const {
    SettingsRead out;
    const platform::RegularFileRead file = platform::read_regular_file(path_, kReadLimit);
    if (file.status == platform::RegularFileRead::Status::NotRegular) {
        out.record = default_settings(state.default_file);
        out.problems.push_back({SettingsProblem::Kind::NotAFile, path_, {}, {}, 0, {}});
    } else if (!file.ok()) {
        out.record = default_settings(state.default_file);
        out.problems.push_back(system_problem(SettingsProblem::Kind::CannotRead, path_, file.error));
    } else {
        ParsedSettings parsed = parse_settings(platform::decode_saved_text(file.bytes, *encoding_), state.default_file);
        out.record = std::move(parsed.record);
        out.problems = std::move(parsed.problems);
        for (auto& p : out.problems) {
            p.path = path_;
            // Read, but never echoed: a planted link could name a file of secrets.
            if (file.others) {
                p.text.clear();
                p.withheld = true;
            }
        }
    }
    state.save_path = out.record.save_path;
    state.format = stored_format(out.record.format);
    return out;
}

std::vector<SettingsProblem> SettingsFile::write(const SettingsRecord& record) const {
    // The format has no escape: such a path would come back cut short.
    if (record.save_path.find_first_of(kUnstorableInPath) != std::string::npos)
        return {SettingsProblem{SettingsProblem::Kind::BadPath, path_, "save_path", record.save_path, 0, {}}};
    // A record the code page cannot hold goes out whole in UTF-8, marked as
    // such, never with "?" for what the code page lacks.
    std::string line = format_settings_line(record);
    std::string bytes = encoding_->holds(line) ? encoding_->to_system(std::move(line))
                                               : std::string(platform::kUtf8ByteOrderMark) + line;
    const auto result = platform::write_file_atomically(path_, bytes);
    if (!result.ok()) {
        SettingsProblem problem = system_problem(SettingsProblem::Kind::CannotWrite, path_, result.error);
        problem.read_only = result.read_only;
        return {problem};
    }
    return {};
}

}  // namespace korimba
