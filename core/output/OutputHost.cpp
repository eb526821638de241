/*
 * Words the outcome of an output step for the user, by left-out count or failure kind.
 */
#include "core/output/OutputHost.h"

#include "core/output/OutputTexts.h"

namespace korimba {

std::string OutputDone::message() const {
    std::string text = kDoneText;
    // With left_out at 2 a second line names the 2 entries; at 0 none is added.
    if (left_out > 0)
        text += "\n改行を含む " + std::to_string(left_out) + " 件の項目は書き出していません。";
    return text;
}

std::string OutputFailure::message() const {
    if (kind == Kind::NoPath) return kNoPathText;
    return "ファイルを書き込めませんでした。\n" + path + "\n理由: " + reason +
           "\n元のファイルはそのままです。リストは消していません。";
}

std::string OutputFailure::title() const { return kind == Kind::NoPath ? kNoPathText : kWriteFailedTitle; }

}  // namespace korimba
