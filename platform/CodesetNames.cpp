/*
 * Decides which encoding a codeset name means, whatever its case, hyphens or underscores, and
 * turns it into an HTML charset label. Each query first reduces the name to one normalized form
 * and compares that with literals in the same form. The label lookup asks the UTF-8 and Shift_JIS
 * tests before its table, so further aliases of those two belong in the tests.
 */
#include "platform/CodesetNames.h"

#include <utility>

#include "platform/AsciiCase.h"

namespace korimba::platform {

std::string normalized_codeset(std::string_view name) {
    std::string out;
    for (char c : name) {
        if (c == '-' || c == '_') continue;
        out += raise_ascii(c);
    }
    return out;
}

bool names_utf8(std::string_view codeset) {
    const std::string n = normalized_codeset(codeset);
    // "ANSI_X3.4-1968" arrives here as ANSIX3.41968: the dot stays, since only hyphens and
    // underscores are dropped.
    return n == "UTF8" || n == "CP65001" || n == "ANSIX3.41968" || n == "ASCII" || n == "USASCII" || n == "646";
}

bool names_shift_jis(std::string_view codeset) {
    const std::string n = normalized_codeset(codeset);
    return n == "SHIFTJIS" || n == "SJIS" || n == "CP932" || n == "WINDOWS31J" || n == "MSKANJI" ||
           n == "SHIFTJISX0213";
}

std::string html_charset_label(std::string_view codeset) {
    if (names_utf8(codeset)) return "UTF-8";
    if (names_shift_jis(codeset)) return "x-sjis";
    // Browsers read these labels; "CP936" and the like fall back to windows-1252 there.
    static const std::pair<std::string_view, std::string_view> kLabels[] = {
        {"CP936", "GBK"},          {"GBK", "GBK"},             {"GB2312", "GBK"},        {"EUCCN", "GBK"},
        {"CP54936", "gb18030"},    {"GB18030", "gb18030"},     {"CP949", "EUC-KR"},      {"UHC", "EUC-KR"},
        {"EUCKR", "EUC-KR"},       {"CP950", "Big5"},          {"BIG5", "Big5"},         {"BIG5HKSCS", "Big5"},
        {"CP874", "windows-874"},  {"TIS620", "windows-874"},  {"CP20932", "EUC-JP"},    {"EUCJP", "EUC-JP"},
        {"CP1250", "windows-1250"}, {"CP1251", "windows-1251"}, {"CP1252", "windows-1252"},
        {"CP1253", "windows-1253"}, {"CP1254", "windows-1254"}, {"CP1255", "windows-1255"},
        {"CP1256", "windows-1256"}, {"CP1257", "windows-1257"}, {"CP1258", "windows-1258"},
        {"CP866", "IBM866"},       {"CP20866", "KOI8-R"},      {"KOI8R", "KOI8-R"},      {"CP21866", "KOI8-U"},
        {"KOI8U", "KOI8-U"},
    };
    std::string n = normalized_codeset(codeset);
    // "windows-1252" is the code page "CP1252".
    if (n.compare(0, 7, "WINDOWS") == 0 && n.size() > 7 && n[7] >= '0' && n[7] <= '9') n = "CP" + n.substr(7);
    // Table keys must be in normalized form or they never match: "EUC-CN" is found as EUCCN.
    for (const auto& [name, label] : kLabels)
        if (n == name) return std::string(label);
    // The caller's spelling goes back, not n: "ISO-8859-1" keeps its hyphens instead of becoming
    // ISO88591.
    return std::string(codeset);
}

}  // namespace korimba::platform
