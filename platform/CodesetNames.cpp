#include "platform/CodesetNames.h"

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
    return n == "UTF8" || n == "CP65001" || n == "ANSIX3.41968" || n == "ASCII" || n == "USASCII" || n == "646";
}

bool names_shift_jis(std::string_view codeset) {
    const std::string n = normalized_codeset(codeset);
    return n == "SHIFTJIS" || n == "SJIS" || n == "CP932" || n == "WINDOWS31J" || n == "MSKANJI" ||
           n == "SHIFTJISX0213";
}

}  // namespace korimba::platform
