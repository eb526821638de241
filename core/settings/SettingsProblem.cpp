/*
 * Turns a recorded settings problem into the Japanese text shown to the user. The public call
 * works on a copy whose path, field and text are cleaned first, and the private composer then
 * picks the wording by kind and joins those strings in as they are. Calling the composer directly
 * would therefore skip the cleaning. For a list, the finished texts are joined in their order.
 */
#include "core/settings/SettingsProblem.h"

#include "core/settings/SettingsRecord.h"
#include "core/text/Printable.h"
#include "core/text/Reasons.h"

namespace korimba {
namespace {

// "「自動終了」の値", or " 2 番目の値" for the path, which has no label.
std::string value_of(const std::string& field) {
    const std::string shown = shown_setting_name(field);
    // The path's name already ends in 値, so adding の値 would double it; rfind from position 0 tests
    // the prefix only.
    return shown.rfind("「", 0) == 0 ? shown + "の値" : " " + shown;
}

}  // namespace

std::string SettingsProblem::message() const {
    SettingsProblem shown = *this;
    for (std::string* name : {&shown.path, &shown.field}) *name = printable(*name);
    // A refused path is shown at full length, while a value read from the file is also cut short.
    shown.text = kind == Kind::BadPath ? printable(text) : quoted_value(text);
    return shown.composed_message();
}

std::string SettingsProblem::composed_message() const {
    switch (kind) {
        case Kind::CannotCreate:
            return "設定ファイルを作成できませんでした。\n" + path + "\n理由: " + japanese_reason(error, reason) + "\n既定の設定で続けます。";
        case Kind::CannotRead:
            return "設定ファイルを読み込めませんでした。\n" + path + "\n理由: " + japanese_reason(error, reason) + "\n既定の設定で続けます。";
        case Kind::CannotWrite:
            if (read_only)
                return "設定ファイルは読み取り専用のため書き込みませんでした。\n" + path + "\n元の設定ファイルはそのままです。";
            return "設定ファイルに書き込めませんでした。\n" + path + "\n理由: " + japanese_reason(error, reason) +
                   "\n元の設定ファイルはそのままです。";
        case Kind::Missing:
            return "設定ファイルの値が足りません。\n" + path + "\n" + shown_setting_name(field) + "から後は既定値を使います。";
        case Kind::NotInteger:
            // The text is empty here, so the usual wording would show an empty 「」.
            if (withheld)
                return "設定ファイルの" + value_of(field) + "は整数として読めません（他のユーザーのファイルのため値は表示しません）。\n" +
                       path + "\n既定値を使います。";
            return "設定ファイルの" + value_of(field) + "「" + text + "」は整数として読めません。\n" + path +
                   "\n既定値を使います。";
        case Kind::NulInPath:
            if (withheld)
                return "設定ファイルの" + value_of(field) + "は NUL 文字を含むため使えません（他のユーザーのファイルのため値は表示しません）。\n" +
                       path + "\n既定値を使います。";
            return "設定ファイルの" + value_of(field) + "「" + text + "」は NUL 文字を含むため使えません。\n" + path +
                   "\n既定値を使います。";
        case Kind::NotAFile:
            return "設定ファイルを読み込めませんでした。\n" + path + "\n理由: 通常のファイルではありません\n既定の設定で続けます。";
        case Kind::BadPath:
            return "保存場所のパスに二重引用符 (\") か改行が含まれているため、設定を保存できません。\n" + text;
    }
    // Reached only when kind holds none of the listed values; without a default case, compilers
    // can warn about an unhandled new kind.
    return {};
}

std::string settings_problems_message(const std::vector<SettingsProblem>& problems) {
    std::string text;
    for (const auto& p : problems) {
        // The break goes only between messages. Each spans several lines itself, so two NotInteger
        // problems give six lines with no blank one between.
        if (!text.empty()) text += "\n";
        text += p.message();
    }
    return text;
}

}  // namespace korimba
