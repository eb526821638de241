/*
 * Maps common errno values to fixed Japanese texts by a linear search of one table; a value
 * without a row falls back to the text the caller passed in.
 */
#include "core/text/Reasons.h"

#include <cerrno>

namespace korimba {
namespace {

struct Reason {
    int error;
    const char* text;
};

// One table for every message of the window.
constexpr Reason kReasons[] = {
    {ENOENT, "見つかりません"},
    {EACCES, "アクセスが拒否されました"},
    {EPERM, "この操作は許可されていません"},
    {EISDIR, "フォルダーです"},
    {ENOTDIR, "フォルダーではありません"},
    {ENOSPC, "ディスクの空き容量が足りません"},
#ifdef EDQUOT
    {EDQUOT, "ディスクの使用量の上限 (クォータ) を超えました"},
#endif
    {EROFS, "読み取り専用のファイル システムです"},
    {EBUSY, "使用中です"},
    {ETXTBSY, "使用中です"},
    {ENAMETOOLONG, "名前が長すぎます"},
    {ELOOP, "シンボリック リンクがループしているか、多すぎます"},
    {EIO, "入出力エラーが起きました"},
};

}  // namespace

std::string japanese_reason(int error, const std::string& system_text) {
    // Zero means no error, so it gets the caller's text whatever the table holds.
    for (const Reason& r : kReasons)
        if (r.error == error && error != 0) return r.text;
    return system_text;
}

}  // namespace korimba
