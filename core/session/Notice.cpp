#include "core/session/Notice.h"

#include <algorithm>

#include "core/session/UserTexts.h"
#include "core/text/Printable.h"
#include "core/text/PathParts.h"
#include "core/text/Reasons.h"

namespace korimba {
namespace {

// Ends all three WriteFailed messages; the session keeps its candidates after a failed write, so
// the list is still there.
constexpr const char* kKeptAsItWas = "元のファイルはそのままです。リストは消していません。";

// The path as meant: what came before the swallowed quote.
std::string quote_free(const std::string& path) { return path.substr(0, path.find('"')); }

// "ほか N 件" after the first items of a list of `count`, when more there are.
std::string more_line(std::size_t shown, std::size_t count) {
    return count > shown ? "\nほか " + std::to_string(count - shown) + " 件" : std::string();
}

// One line per path, the first kListedInMessage of them; a path that exists
// says why it was skipped.
std::string unsearched_lines(const std::vector<Unsearched>& unsearched) {
    std::string text;
    const std::size_t shown = std::min(unsearched.size(), kListedInMessage);
    for (std::size_t i = 0; i < shown; ++i) {
        const Unsearched& u = unsearched[i];
        text += "\n" + u.path;
        if (u.swallowed_quote)
            text += "（閉じる \" の直前の \\ は \" を名前の一部にします。最後の \\ を省くか、\\\\ と二つ重ねてください: \"" +
                    quote_free(u.path) + "\" または \"" + quote_free(u.path) + "\\\\\"）";
        if (u.why == Unsearched::Why::Unreadable) text += "（読めません: " + japanese_reason(u.error, u.reason) + "）";
        if (u.why == Unsearched::Why::NoFolder) text += "（ファイルでもフォルダでもありません）";
        if (u.why == Unsearched::Why::HoldsNul) text += "（NUL 文字を含むため使えません）";
        if (u.why == Unsearched::Why::Cycle) text += "（自分を含むフォルダーと同じフォルダーです。ファイルシステムのループのため入りません）";
    }
    return text + more_line(shown, unsearched.size());
}

// The entries named, one per line, and how many more there are.
std::string entry_lines(const std::vector<std::string>& named, std::size_t count) {
    std::string text;
    const std::size_t shown = std::min(named.size(), kListedInMessage);
    for (std::size_t i = 0; i < shown; ++i) text += "\n" + named[i];
    return text + more_line(shown, count);
}

// One path skipped for another reason is enough to change the NothingToSearch opening; an empty
// list counts as all missing.
bool all_missing(const std::vector<Unsearched>& unsearched) {
    for (const auto& u : unsearched)
        if (u.why != Unsearched::Why::Missing) return false;
    return true;
}

}  // namespace

std::string Notice::text() const {
    Notice shown = *this;
    shown.path = printable(path);
    shown.beside = printable(beside);
    // Only what the text lists is cleaned.
    for (std::size_t i = 0; i < shown.first_unheld.size() && i < kListedInMessage; ++i)
        shown.first_unheld[i] = printable(shown.first_unheld[i]);
    for (std::size_t i = 0; i < shown.unsearched.size() && i < kListedInMessage; ++i)
        shown.unsearched[i].path = printable(shown.unsearched[i].path);
    return shown.composed_text();  // the settings problems clean their own
}

// Without a path no empty line is left under the fixed text.
std::string Notice::file_lines() const { return path.empty() ? std::string() : "\n" + path; }

std::string Notice::composed_text() const {
    switch (kind) {
        case Kind::Written: {
            // Where the file went: the options field is greyed, and without a
            // desktop folder the default place is the home folder.
            std::string text = kDoneText + file_lines();
            // An empty list that replaced a long one must not look like any other success.
            text += "\n" + std::to_string(written) + " 件の項目を書き出しました。";
            if (left_out > 0) text += "\n改行を含む " + std::to_string(left_out) + " 件の項目は書き出していません。";
            if (unheld > 0 && !beside.empty())
                text += "\n" + file_name_part(path) + " には、このシステムの文字コードで書けない文字を含む " +
                        std::to_string(unheld) + " 件の項目がありません。" + entry_lines(first_unheld, unheld) +
                        "\nすべての項目を UTF-8 で次のファイルにも書きました。\n" + beside;
            else if (unheld > 0)
                text += "\nこのシステムの文字コードで書けない文字を含む " + std::to_string(unheld) +
                        " 件の項目は書き出していません。";
            if (skipped_paths > 0) text += "\n検索できなかった " + std::to_string(skipped_paths) + " 件のパスは飛ばしました。";
            if (unreadable_folders > 0)
                text += "\n読めなかった " + std::to_string(unreadable_folders) + " 件のフォルダは飛ばしました。";
            return text;
        }
        case Kind::InUse: return kInUseText;
        case Kind::NoOutputPath:
        case Kind::OptionsNeedPath: return kNoPathText;
        case Kind::WriteFailed: {
            // The UTF-8 playlist beside, written before this one failed, is told: it may have replaced one.
            const std::string written_beside =
                beside.empty() ? std::string() : "\nすべての項目を UTF-8 で次のファイルに書きました。\n" + beside;
            if (read_only)
                return "ファイルは読み取り専用のため書き込みませんでした。\n" + path + "\n" + kKeptAsItWas + written_beside;
            if (planted)
                return "誰でも書き込めるフォルダーにある他のユーザーのリンクかファイルのため、書き込みませんでした。\n" + path +
                       "\n" + kKeptAsItWas + written_beside;
            return "ファイルを書き込めませんでした。\n" + path + "\n理由: " + japanese_reason(error, reason) + "\n" +
                   kKeptAsItWas + written_beside;
        }
        case Kind::SomeUnsearched: return "検索できないパスを飛ばしました。" + unsearched_lines(unsearched);
        case Kind::NothingToSearch:
            return std::string(all_missing(unsearched) ? "指定されたパスが見つかりません。" : "指定されたパスを検索できません。") +
                   unsearched_lines(unsearched) + "\n何も書き出していません。";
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
        case Kind::SomeUnsearched:
        case Kind::NothingToSearch: return kNothingToSearchTitle;
        case Kind::SettingsProblems: return kSettingsProblemTitle;
        // Titled as the options dialog, which stays open, though the body is built like that of
        // SettingsProblems.
        case Kind::SettingsNotStored: return kOptionsCaption;
    }
    return {};
}

}  // namespace korimba
