#include "core/session/Notice.h"

#include "core/session/UserTexts.h"

namespace korimba {
namespace {

std::string joined_lines(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines) text += "\n" + line;
    return text;
}

}  // namespace

std::string Notice::text() const {
    switch (kind) {
        case Kind::Written:
            if (left_out == 0) return kDoneText;
            return std::string(kDoneText) + "\n改行を含む " + std::to_string(left_out) +
                   " 件の項目は書き出していません。";
        case Kind::InUse: return kInUseText;
        case Kind::NoOutputPath:
        case Kind::OptionsNeedPath: return kNoPathText;
        case Kind::WriteFailed:
            return "ファイルを書き込めませんでした。\n" + path + "\n理由: " + reason +
                   "\n元のファイルはそのままです。リストは消していません。";
        case Kind::PathsMissing: return "見つからないパスを飛ばしました。" + joined_lines(paths);
        case Kind::NothingToSearch:
            return "指定されたパスが見つかりません。" + joined_lines(paths) + "\n何も書き出していません。";
        case Kind::SettingsProblems:
        case Kind::SettingsNotStored: return settings_problems_message(problems);
    }
    return {};
}

std::string Notice::title() const {
    switch (kind) {
        case Kind::Written: return kDoneTitle;
        case Kind::InUse: return kInUseTitle;
        case Kind::NoOutputPath:
        case Kind::OptionsNeedPath: return kNoPathText;
        case Kind::WriteFailed: return kWriteFailedTitle;
        case Kind::PathsMissing:
        case Kind::NothingToSearch: return kNothingToSearchTitle;
        case Kind::SettingsProblems: return kSettingsProblemTitle;
        case Kind::SettingsNotStored: return kOptionsCaption;
    }
    return {};
}

}  // namespace korimba
