#pragma once
// The fixed texts of the output step, as the user sees them.

namespace korimba {

inline constexpr const char* kInUseText = "そのファイルは使用中です。";       ///< in-use message
inline constexpr const char* kInUseTitle = "警告";                           ///< its title
inline constexpr const char* kDoneText = "作ってやったぞ";                   ///< completion message
inline constexpr const char* kDoneTitle = "m3u 作成完了";                    ///< its title
inline constexpr const char* kDoneStatus = "出力完了!!";                     ///< Label3 after an output
inline constexpr const char* kNoPathText = "保存場所を指定してください";     ///< empty output path (text and title)
inline constexpr const char* kWriteFailedTitle = "m3u 作成失敗";             ///< title of a failed write

}  // namespace korimba
