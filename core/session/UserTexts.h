#pragma once
// The fixed texts that the user reads, in one place.

namespace korimba {

inline constexpr const char* kCaptionIdle = "m3u 作るぞ";                    ///< the main window at rest
inline constexpr const char* kCaptionSearching = "検索中";                   ///< while a batch is searched
inline constexpr const char* kDoneStatus = "出力完了!!";                     ///< the status label after an output
inline constexpr const char* kInUseText = "そのファイルは使用中です。";       ///< in-use message
inline constexpr const char* kInUseTitle = "警告";                           ///< its title
inline constexpr const char* kDoneText = "作ってやったぞ";                   ///< completion message
inline constexpr const char* kDoneTitle = "m3u 作成完了";                    ///< its title
inline constexpr const char* kNoPathText = "保存場所を指定してください";     ///< empty output path (text and title)
inline constexpr const char* kWriteFailedTitle = "m3u 作成失敗";             ///< title of a failed write
inline constexpr const char* kOptionsCaption = "Korimba - オプション";       ///< the options dialog's caption
inline constexpr const char* kSettingsProblemTitle = "Korimba - 設定ファイル";  ///< settings problems at start
inline constexpr const char* kNothingToSearchTitle = "Korimba";              ///< no given path exists
inline constexpr const char* kNotAnsweringText = "起動中の Korimba が応答しませんでした。";  ///< a second start not handed over
inline constexpr const char* kNotAnsweringAdvice =
    "しばらく待ってからもう一度試すか、\n起動中の Korimba を終了してから起動し直してください。";  ///< what to do then
inline constexpr const char* kNotAnsweringTitle = "Korimba";                 ///< its title
inline constexpr const char* kEndedBeforeTakenText =
    "起動中の Korimba は、パスを受け取る前に終了しました。";  ///< a second start whose running window answered and quit
inline constexpr const char* kEndedBeforeTakenAdvice = "もう一度起動してください。";  ///< what to do then

}  // namespace korimba
