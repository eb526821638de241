#include "core/settings/SettingsFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "core/settings/SettingsFormat.h"
#include "platform/AtomicFile.h"

namespace korimba {
namespace {

// The record is one short line; this much is read at most.
constexpr std::size_t kReadLimit = 1 << 20;

SettingsProblem system_problem(SettingsProblem::Kind kind, const std::string& path, int error) {
    return {kind, path, {}, {}, error, std::strerror(error)};
}

// Creates the missing folders above `path`, each for this user alone, as
// configuration folders are meant to be.
int create_folders_for(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos || slash == 0) return 0;
    const std::string folder = path.substr(0, slash);
    struct stat st {};
    if (::stat(folder.c_str(), &st) == 0) return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
    if (const int error = create_folders_for(folder); error != 0) return error;
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return errno;
    return 0;
}

}  // namespace

OutputFormat stored_format(std::int16_t stored) {
    return stored == kStoredPlaylist ? OutputFormat::Playlist : OutputFormat::HtmlList;
}

SettingsFile::SettingsFile(std::string path, const platform::Encoding& encoding)
    : path_(std::move(path)), encoding_(&encoding) {}

bool SettingsFile::exists() const {
    std::error_code ec;
    return std::filesystem::exists(path_, ec);
}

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
    std::string bytes;
    const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    int error = fd < 0 ? errno : 0;
    if (fd >= 0) {
        char buffer[4096];
        while (bytes.size() < kReadLimit && bytes.find('\n') == std::string::npos) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                error = errno;
                break;
            }
            if (n == 0) break;
            bytes.append(buffer, static_cast<std::size_t>(n));
        }
        ::close(fd);
    }
    if (error != 0) {
        out.record = default_settings(state.default_file);
        out.problems.push_back(system_problem(SettingsProblem::Kind::CannotRead, path_, error));
    } else {
        ParsedSettings parsed = parse_settings(encoding_->from_system(bytes), state.default_file);
        out.record = std::move(parsed.record);
        out.problems = std::move(parsed.problems);
        for (auto& p : out.problems) p.path = path_;
    }
    state.save_path = out.record.save_path;
    state.format = stored_format(out.record.format);
    return out;
}

std::vector<SettingsProblem> SettingsFile::write(const SettingsRecord& record) const {
    // The format has no escape: such a path would come back cut short.
    if (record.save_path.find_first_of("\"\r\n") != std::string::npos)
        return {SettingsProblem{SettingsProblem::Kind::BadPath, path_, "save_path", record.save_path, 0, {}}};
    const auto result = platform::write_file_atomically(path_, encoding_->to_system(format_settings_line(record)));
    if (!result.ok()) {
        SettingsProblem problem = system_problem(SettingsProblem::Kind::CannotWrite, path_, result.error);
        problem.read_only = result.read_only;
        return {problem};
    }
    return {};
}

}  // namespace korimba
