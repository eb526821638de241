// The platform layer's Windows implementations against the real system (or
// Wine): names in UTF-8, files held by other handles, the code page.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <fstream>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "platform/AtomicFile.h"
#include "platform/CommandLine.h"
#include "platform/DesktopFolder.h"
#include "platform/Encoding.h"
#include "platform/ErrorText.h"
#include "platform/FileLock.h"
#include "platform/LocalTime.h"
#include "platform/OnDiskSpelling.h"
#include "platform/PathKind.h"
#include "platform/PrivateFolder.h"
#include "platform/ProgramFolder.h"
#include "platform/RegularFile.h"
#include "core/collection/GivenPath.h"
#include "core/settings/SettingsFile.h"
#include "platform/windows/WideText.h"

namespace korimba::platform {
namespace {

using windows::narrow;
using windows::widen;

// A folder of its own below the system's temporary folder, removed with all it holds.
class TempFolder {
public:
    // The folder's name carries the process id and a counter, and CreateDirectoryW fails on a name
    // that exists. So two fixtures alive at once, or one left by an earlier process with the same
    // id, do not share a folder: when "korimba-test-1234-0" is there, "korimba-test-1234-1" is
    // tried next. The path is kept in UTF-8, as the functions under test take it.
    TempFolder() {
        wchar_t base[MAX_PATH + 1];
        ::GetTempPathW(MAX_PATH + 1, base);
        for (int i = 0;; ++i) {
            const std::wstring candidate = std::wstring(base) + L"korimba-test-" +
                                           std::to_wstring(::GetCurrentProcessId()) + L"-" + std::to_wstring(i);
            if (::CreateDirectoryW(candidate.c_str(), nullptr)) {
                root_ = narrow(candidate);
                break;
            }
        }
    }
    ~TempFolder() { remove(widen(root_)); }
    const std::string& root() const { return root_; }
    // Joins the name and creates nothing, so tests also use it for paths that must be missing. A
    // name may hold backslashes to reach further down.
    std::string at(const std::string& name) const { return root_ + "\\" + name; }
    // Makes the last level alone, so the parent must exist already. The result of CreateDirectoryW
    // is not looked at, and asking for a folder that exists simply gives its path again.
    std::string folder(const std::string& name) const {
        ::CreateDirectoryW(widen(at(name)).c_str(), nullptr);
        return at(name);
    }
    // CREATE_ALWAYS empties a file that is already there. The handle is closed before the path is
    // returned, so a test begins with no handle of the fixture on the file. The default contents,
    // "old", are what later checks look for to show that a refused write changed nothing.
    std::string file(const std::string& name, const std::string& contents = "old") const {
        const HANDLE h = ::CreateFileW(widen(at(name)).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                       FILE_ATTRIBUTE_NORMAL, nullptr);
        DWORD written = 0;
        ::WriteFile(h, contents.data(), static_cast<DWORD>(contents.size()), &written, nullptr);
        ::CloseHandle(h);
        return at(name);
    }

private:
    // Works depth first, since RemoveDirectoryW takes an empty folder only. The search handle is
    // closed before that last call, because an open one would keep the folder from going away.
    static void remove(const std::wstring& path) {
        WIN32_FIND_DATAW found;
        const HANDLE search = ::FindFirstFileW((path + L"\\*").c_str(), &found);
        if (search != INVALID_HANDLE_VALUE) {
            do {
                const std::wstring name = found.cFileName;
                // In a do-while loop, continue goes on to the condition, so FindNextFileW still
                // runs and the search moves past these two entries. Without the test, "." would
                // make the function call itself on the same folder without end.
                if (name == L"." || name == L"..") continue;
                // The attributes are reset before deletion because DeleteFileW refuses a read-only
                // file, and some tests leave one behind. Whether the child is a folder is then
                // read from the search result, which the reset does not alter.
                const std::wstring child = path + L"\\" + name;
                ::SetFileAttributesW(child.c_str(), FILE_ATTRIBUTE_NORMAL);
                if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
                    remove(child);
                else
                    ::DeleteFileW(child.c_str());
            } while (::FindNextFileW(search, &found));
            ::FindClose(search);
        }
        ::RemoveDirectoryW(path.c_str());
    }
    std::string root_;
};

std::string read_all(const std::string& path) {
    const HANDLE h = ::CreateFileW(widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                   OPEN_EXISTING, 0, nullptr);
    // A file that cannot be opened gives a text no test writes, so it is told apart from an empty
    // file, which gives "".
    if (h == INVALID_HANDLE_VALUE) return "<missing>";
    std::string bytes;
    char buffer[4096];
    DWORD got = 0;
    while (::ReadFile(h, buffer, sizeof buffer, &got, nullptr) && got > 0) bytes.append(buffer, got);
    ::CloseHandle(h);
    return bytes;
}

// The names in `folder`, "." and ".." left out.
std::vector<std::string> names_in(const std::string& folder) {
    // A folder that cannot be searched gives an empty list. The names come in the file system's
    // order, which is why callers compare either the number of names or a list of one.
    std::vector<std::string> names;
    WIN32_FIND_DATAW found;
    const HANDLE search = ::FindFirstFileW(widen(folder + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        const std::string name = narrow(found.cFileName);
        if (name != "." && name != "..") names.push_back(name);
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
    return names;
}

// A handle on `path` that another program could hold: opened with `sharing`.
class HeldFile {
public:
    // The file must exist, because OPEN_EXISTING creates nothing. `sharing` states which later
    // opens the system will still allow beside this handle: 0 refuses reading, writing and
    // deleting alike. A failed open is not reported here, so tests assert open() first; otherwise
    // they would run with nothing held. The hold ends with the object's scope.
    HeldFile(const std::string& path, DWORD sharing)
        : handle_(::CreateFileW(widen(path).c_str(), GENERIC_READ, sharing, nullptr, OPEN_EXISTING, 0, nullptr)) {}
    ~HeldFile() {
        if (handle_ != INVALID_HANDLE_VALUE) ::CloseHandle(handle_);
    }
    bool open() const { return handle_ != INVALID_HANDLE_VALUE; }

private:
    HANDLE handle_;
};

// Kanji, katakana and a blank in one name: a path that went through the ANSI calls on a system
// whose code page lacks these characters would no longer name the same file.
const std::string kJapaneseName = "音楽 フォルダ";

TEST(WindowsEncoding, TheSystemEncodingIsTheAnsiCodePage) {
    const Encoding& system = Encoding::system();
    const UINT code_page = ::GetACP();
    // The expected name is built from the number, so code page 1252 must be told as "CP1252";
    // 65001 is the exception and must be told as "UTF-8".
    EXPECT_EQ(system.codeset(), code_page == CP_UTF8 ? "UTF-8" : "CP" + std::to_string(code_page));
    EXPECT_EQ(system.is_utf8(), code_page == CP_UTF8);
    if (code_page == 932) {
        EXPECT_EQ(system.html_charset(), "x-sjis");
    }
}

// Each row is converted in both directions, so a mistake that one direction made and the other
// undid would still show. The names take several forms, with and without "CP", and the charset is
// the one meant for HTML, which may differ from the name given: "CP936" yields "GBK".
TEST(WindowsEncoding, CodePagesByTheirNames) {
    struct Case {
        const char* name;
        const char* utf8;
        const char* bytes;
        const char* charset;
    };
    const Case cases[] = {
        {"CP932", "音楽 a", "\x89\xB9\x8A\x79 a", "x-sjis"},
        {"Shift_JIS", "ファイル", "\x83\x74\x83\x40\x83\x43\x83\x8B", "x-sjis"},
        {"CP1252", "café", "caf\xE9", "windows-1252"},
        {"CP936", "音乐", "\xD2\xF4\xC0\xD6", "GBK"},
        {"CP949", "음악", "\xC0\xBD\xBE\xC7", "EUC-KR"},
        {"CP950", "音樂", "\xAD\xB5\xBC\xD6", "Big5"},
        {"CP874", "เพลง", "\xE0\xBE\xC5\xA7", "windows-874"},
        {"EUC-JP", "音楽", "\xB2\xBB\xB3\xDA", "EUC-JP"},
        {"CP65001", "音楽", "音楽", "UTF-8"},
    };
    for (const Case& c : cases) {
        const Encoding e(c.name);
        EXPECT_EQ(e.to_system(c.utf8), c.bytes) << c.name;
        EXPECT_EQ(e.from_system(c.bytes), c.utf8) << c.name;
        EXPECT_EQ(e.html_charset(), c.charset) << c.name;
    }
}

TEST(WindowsEncoding, WhatTheCodePageLacksIsToldAndReplacedNeverBestFitted) {
    const Encoding sjis("CP932");
    // For text the code page holds, both replacement columns are the same bytes. For the rest, the
    // default puts one "?" for each missing character, and CharacterReference puts its decimal
    // code point: "é" is U+00E9, so "&#233;". Literals such as "a\xFF" "b" are split because "b"
    // is a hexadecimal digit and would otherwise be read as part of the escape.
    struct Case {
        const char* utf8;
        bool held;
        const char* question_marks;
        const char* references;
    };
    // "é" would best-fit to "e" and "①" has a form of its own in code page 932.
    const Case cases[] = {
        {"a😀b", false, "a?b", "a&#128512;b"},
        {"café", false, "caf?", "caf&#233;"},
        {"①ア", true, "\x87\x40\x83\x41", "\x87\x40\x83\x41"},
        {"a\xFF" "b", true, "a\xFF" "b", "a\xFF" "b"},  // no UTF-8: a name's own bytes
        {"a\xE3\x83", true, "a\xE3\x83", "a\xE3\x83"},  // cut off inside a character
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sjis.holds(c.utf8), c.held) << c.utf8;
        EXPECT_EQ(sjis.to_system(c.utf8), c.question_marks) << c.utf8;
        EXPECT_EQ(sjis.to_system(c.utf8, Unheld::CharacterReference), c.references) << c.utf8;
    }
    // Bytes that are no Shift_JIS pass back unchanged.
    EXPECT_EQ(sjis.from_system("a\xA0" "b\x81"), "a\xA0" "b\x81");
}

// The probe has to answer Held whatever the other handle shares, Free once no handle is left, and
// Unknown where there is no file to ask about.
TEST(WindowsFileLock, AFileHeldOpenInAnyWayIsInUse) {
    TempFolder temp;
    const std::string playlist = temp.file(kJapaneseName + ".m3u");
    struct Case {
        const char* held_as;
        DWORD sharing;
        LockProbe probe;
    };
    const Case cases[] = {
        {"no sharing", 0, LockProbe::Held},
        {"read and write shared, delete not", FILE_SHARE_READ | FILE_SHARE_WRITE, LockProbe::Held},
        // Renaming it onto itself succeeds then, but replacing it is refused.
        {"everything shared", FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, LockProbe::Held},
    };
    for (const Case& c : cases) {
        // The handle lives for one pass of the loop, so each way of sharing is probed alone and
        // nothing holds the file by the time Free is expected below.
        HeldFile held(playlist, c.sharing);
        ASSERT_TRUE(held.open()) << c.held_as;
        EXPECT_EQ(probe_file_lock(playlist), c.probe) << c.held_as;
    }
    EXPECT_EQ(probe_file_lock(playlist), LockProbe::Free);
    EXPECT_EQ(read_all(playlist), "old");  // the probe leaves the file as it was
    // The probe may try a rename, so the folder is listed too: the file must still have its own
    // name and have no companion.
    EXPECT_EQ(names_in(temp.root()), std::vector<std::string>{kJapaneseName + ".m3u"});
    EXPECT_EQ(probe_file_lock(temp.at("missing.m3u")), LockProbe::Unknown);
    EXPECT_EQ(probe_file_lock(temp.folder("folder.m3u")), LockProbe::Unknown);

    // A read-only file is not in use: the write says what stops it.
    const std::string read_only = temp.file("read-only.m3u");
    ASSERT_TRUE(::SetFileAttributesW(windows::widen(read_only).c_str(), FILE_ATTRIBUTE_READONLY));
    // Held alone is ruled out; which of the other answers comes back is left open. Held would tell
    // the user that another program has the file, when its attribute is the cause.
    EXPECT_NE(probe_file_lock(read_only), LockProbe::Held);
    ::SetFileAttributesW(windows::widen(read_only).c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST(WindowsAtomicFile, ReplacesTheFileWholeAndLeavesNothingBeside) {
    TempFolder temp;
    const std::string target = temp.file(kJapaneseName + ".m3u");
    // The line breaks must arrive byte for byte. A write in text mode would turn each "\r\n" into
    // "\r\r\n" and fail the next check.
    ASSERT_TRUE(write_file_atomically(target, "new\r\n\r\n").ok());
    EXPECT_EQ(read_all(target), "new\r\n\r\n");
    // Also through "/" separators, as the core joins some names.
    ASSERT_TRUE(write_file_atomically(temp.root() + "/" + kJapaneseName + ".m3u", "again").ok());
    EXPECT_EQ(read_all(target), "again");
    const std::string fresh = temp.at("新しい.m3u");
    ASSERT_TRUE(write_file_atomically(fresh, "").ok());
    EXPECT_EQ(read_all(fresh), "");
    // The two names are the replaced file and the new one, so a temporary file left by one of the
    // three writes would make it more.
    EXPECT_EQ(names_in(temp.root()).size(), 2u);
}

// The system's message for `code` in the user's language, as the reasons give it: without its line
// break and full stop.
std::string system_text(DWORD code) {
    // FormatMessageW returns 0 for a code without a message and for one longer than the buffer.
    // Both give an empty text, which callers assert against, so that two empty strings do not pass
    // for a match.
    wchar_t text[512] = {};
    if (::FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text, 512,
                         nullptr) == 0)
        return {};
    // Strips from the end as long as the last character is a line break, a blank, a full stop or
    // the ideographic full stop U+3002. "Access is denied.\r\n" becomes "Access is denied" in
    // three steps.
    std::wstring message = text;
    while (!message.empty() && std::wcschr(L"\r\n .\x3002", message.back()) != nullptr) message.pop_back();
    return narrow(message);
}

TEST(WindowsAtomicFile, AFailedWriteLeavesTheOldFileAndNoTemporaryFile) {
    TempFolder temp;
    const std::string target = temp.file("list.m3u");
    struct Case {
        const char* what;
        std::string path;
        // Stands in for the call that writes the bytes; an empty one leaves the real call in
        // place. This allows a full disk to be tested without filling one.
        WriteCall write_call;
        int error;
        DWORD code;  // the system's own code the reason is the text of; 0: the C runtime's errno alone
    };
    // Fails the way a C runtime write does, with -1 and errno. No Windows call has failed in this
    // row, so the result is expected to carry system code 0.
    const auto full_disk = [](int, const char*, std::size_t) -> long {
        errno = ENOSPC;
        return -1;
    };
    // The table is built before the loop starts, so folder.m3u exists from the first row on. The
    // count of two names therefore holds for each row, including the one for the full disk.
    const Case cases[] = {
        {"a full disk", target, full_disk, ENOSPC, 0},
        // What the system says of a folder opened as a file.
        {"a folder", temp.folder("folder.m3u"), {}, EISDIR, ERROR_ACCESS_DENIED},
        // The path, not the file: the reason tells more than the kind.
        {"a missing folder", temp.at("missing\\list.m3u"), {}, ENOENT, ERROR_PATH_NOT_FOUND},
        {"a file as its folder", temp.at("list.m3u\\x.m3u"), {}, ENOENT, ERROR_PATH_NOT_FOUND},
    };
    for (const Case& c : cases) {
        const WriteResult result = write_file_atomically(c.path, "new", c.write_call);
        EXPECT_EQ(result.error, c.error) << c.what;
        EXPECT_EQ(result.system_code, c.code) << c.what;
        // The row for the full disk is the single one without a system code. Its reason must be
        // the text that belongs to ENOSPC, which is that of ERROR_DISK_FULL.
        const std::string expected = system_text(c.code != 0 ? c.code : ERROR_DISK_FULL);
        ASSERT_FALSE(expected.empty()) << c.what;
        EXPECT_EQ(result.reason, expected) << c.what;
        EXPECT_EQ(read_all(target), "old") << c.what;
        EXPECT_EQ(names_in(temp.root()).size(), 2u) << c.what;  // list.m3u and folder.m3u
    }
}

TEST(WindowsAtomicFile, AFileHeldWithoutSharingIsNotReplaced) {
    TempFolder temp;
    const std::string target = temp.file("list.m3u");
    {
        // Sharing reads alone refuses other handles that want to write or delete, and replacing a
        // file needs its deletion. The error may be EACCES or EBUSY, since the test does not fix
        // which refusal is met first.
        HeldFile held(target, FILE_SHARE_READ);
        ASSERT_TRUE(held.open());
        const WriteResult result = write_file_atomically(target, "new");
        EXPECT_FALSE(result.ok());
        EXPECT_TRUE(result.error == EACCES || result.error == EBUSY) << result.error;
    }
    EXPECT_EQ(read_all(target), "old");
    EXPECT_EQ(names_in(temp.root()), std::vector<std::string>{"list.m3u"});
}

TEST(WindowsAtomicFile, TemporaryFilesLeftByAnEndedWriteGoAndAWriteUnderWayKeepsItsOwn) {
    TempFolder temp;
    const std::string target = temp.file("list.m3u");
    // A temporary file is named after its target: a dot, the target's name, ".korimba-" and six
    // letters or digits. The names in `kept` each miss by one feature: an underscore among the
    // six, five characters in place of six, or another target.
    const std::string abandoned = temp.file(".list.m3u.korimba-abc123");
    const std::string under_way = temp.file(".list.m3u.korimba-zz9999");
    // Names of another shape, and another target's temporary file, stay (names here ignore case).
    const std::vector<std::string> kept = {temp.file(".list.m3u.korimba-abc_12"), temp.file(".list.m3u.korimba-abc12"),
                                           temp.file(".other.m3u.korimba-abc123")};
    {
        // An open handle that shares nothing is what marks a write as under way, because the
        // clean-up cannot delete the file beneath it. The abandoned file has no such handle, so
        // the same write to list.m3u removes it.
        HeldFile writer(under_way, 0);
        ASSERT_TRUE(writer.open());
        ASSERT_TRUE(write_file_atomically(target, "new").ok());
    }
    EXPECT_EQ(path_status(abandoned).kind, PathKind::None);
    EXPECT_EQ(path_status(under_way).kind, PathKind::File);
    for (const auto& name : kept) EXPECT_EQ(path_status(name).kind, PathKind::File) << name;
    EXPECT_EQ(read_all(target), "new");
}

TEST(WindowsAtomicFile, AReadOnlyFileIsKept) {
    TempFolder temp;
    const std::string target = temp.file("list.m3u");
    ASSERT_TRUE(::SetFileAttributesW(widen(target).c_str(), FILE_ATTRIBUTE_READONLY));
    const WriteResult result = write_file_atomically(target, "new");
    // EACCES alone could also mean missing rights, so the flag tells the caller that the file's
    // own attribute is the reason.
    EXPECT_TRUE(result.read_only);
    EXPECT_EQ(result.error, EACCES);
    EXPECT_EQ(read_all(target), "old");
    EXPECT_EQ(names_in(temp.root()), std::vector<std::string>{"list.m3u"});
}

TEST(WindowsPathKind, WhatAPathNames) {
    TempFolder temp;
    struct Case {
        std::string path;
        PathKind kind;
        int error;
    };
    // A braced list is evaluated in order, and the rows rely on it: the first makes the folder
    // that the second puts its file into, and the third names that same file with "/" separators.
    // Moving a row up would break the ones after it.
    const Case cases[] = {
        {temp.folder(kJapaneseName), PathKind::Folder, 0},
        {temp.file(kJapaneseName + "\\曲.mp3"), PathKind::File, 0},
        {temp.root() + "/" + kJapaneseName + "/曲.mp3", PathKind::File, 0},
        {temp.at("missing"), PathKind::None, ENOENT},
        {temp.at("missing\\below.mp3"), PathKind::None, ENOENT},
        {"NUL", PathKind::Other, 0},
    };
    for (const Case& c : cases) {
        const PathStatus status = path_status(c.path);
        EXPECT_EQ(status.kind, c.kind) << c.path;
        EXPECT_EQ(status.error, c.error) << c.path;
    }
    // A file that another program holds without any sharing is still a file.
    const std::string held_path = temp.file("held.mp3");
    HeldFile held(held_path, 0);
    ASSERT_TRUE(held.open());
    EXPECT_EQ(path_status(held_path).kind, PathKind::File);
}

// Past MAX_PATH a path reaches the system in its "\\?\" form; "/" in it must
// still separate.
TEST(WindowsPathKind, PathsPastTheOldLimit) {
    TempFolder temp;
    std::string deep = temp.root();
    // Four levels of 90 characters and a separator add 364 characters, which is past MAX_PATH
    // (260) however short the temporary folder's path is. CreateDirectoryW is given the "\\?\"
    // form here, since the plain form may be refused at such a length.
    for (int level = 0; level < 4; ++level) {
        deep += "\\" + std::string(90, static_cast<char>('a' + level));
        ASSERT_TRUE(::CreateDirectoryW(widen("\\\\?\\" + deep).c_str(), nullptr)) << deep;
    }
    ASSERT_GT(deep.size(), static_cast<std::size_t>(MAX_PATH));
    // The system does not treat "/" as a separator in the "\\?\" form, so path_status must turn it
    // into "\" before adding the prefix, or the folder would not be found.
    std::string slashed = deep;
    std::replace(slashed.begin(), slashed.end(), '\\', '/');
    EXPECT_EQ(path_status(deep).kind, PathKind::Folder);
    EXPECT_EQ(path_status(slashed).kind, PathKind::Folder);
    EXPECT_EQ(path_status(deep + "\\missing.mp3").error, ENOENT);
}

TEST(WindowsLongPath, ShortNamesComeBackLong) {
    TempFolder temp;
    temp.folder("Long Folder Name");
    const std::string long_path = temp.file("Long Folder Name\\" + kJapaneseName + ".mp3");
    wchar_t short_path[MAX_PATH];
    // On a volume that keeps no short names this call gives back the long path, and the next check
    // then still holds, though it shows less.
    const DWORD n = ::GetShortPathNameW(widen(long_path).c_str(), short_path, MAX_PATH);
    ASSERT_GT(n, 0u);
    EXPECT_EQ(find_on_disk_spelling(narrow(short_path)), long_path);
    EXPECT_EQ(find_on_disk_spelling(temp.at("missing\\a.mp3")), "");
    // A relative path is looked up in the given base and stays relative.
    EXPECT_EQ(find_on_disk_spelling("Long Folder Name\\" + kJapaneseName + ".mp3", temp.root()),
              "Long Folder Name\\" + kJapaneseName + ".mp3");
}

TEST(WindowsLongPath, EveryCallTakesALongPathInItsLongForm) {
    const std::wstring folder = L"C:\\" + std::wstring(240, L'a');
    const std::wstring share = L"\\\\server\\share\\" + std::wstring(240, L'a');
    // The long rows are 252, 253 and 255 characters: below MAX_PATH, yet past the 248 that
    // CreateDirectoryW takes in the plain form. The prefix turns off the system's own tidying, so
    // "/", ".", ".." and doubled separators must be worked out before it is added:
    // C:\x\..\Music\.\\Album. becomes \\?\C:\Music\Album. with its dot kept. A share swaps its two
    // leading backslashes for "UNC\" behind the prefix. A relative path has no such form.
    const std::pair<std::wstring, std::wstring> cases[] = {
        {L"C:\\short\\list.m3u", L"C:\\short\\list.m3u"},
        {folder + L"\\list.m3u", L"\\\\?\\" + folder + L"\\list.m3u"},
        {L"C:/" + std::wstring(250, L'b'), L"\\\\?\\C:\\" + std::wstring(250, L'b')},
        {share, L"\\\\?\\UNC\\server\\share\\" + std::wstring(240, L'a')},
        {L"\\\\?\\" + folder, L"\\\\?\\" + folder},
        {std::wstring(260, L'r'), std::wstring(260, L'r')},  // relative: as it is
        // A name that ends in a dot or a blank keeps it only in the long form, at any length.
        {L"C:\\Music\\Album.", L"\\\\?\\C:\\Music\\Album."},
        {L"C:/Music/list.m3u. ", L"\\\\?\\C:\\Music\\list.m3u. "},
        {L"C:\\Music.\\a.mp3", L"\\\\?\\C:\\Music.\\a.mp3"},
        {L"C:\\x\\..\\Music\\.\\\\Album.", L"\\\\?\\C:\\Music\\Album."},
        {L"\\\\server\\share\\Album.", L"\\\\?\\UNC\\server\\share\\Album."},
        {L"C:\\Music\\..\\a.mp3", L"C:\\Music\\..\\a.mp3"},  // no such name: as it is
    };
    // Within the loop, `openable` alone is the expected value of the row; the function has to be
    // called by its qualified name.
    for (const auto& [path, openable] : cases) EXPECT_EQ(windows::openable(path), openable) << narrow(path);
}

TEST(WindowsProgram, KorimbaCliCarriesTheManifestOfAModernProgram) {
    std::string program = KORIMBA_CLI_PROGRAM;
    if (program.front() == '/') program = "Z:" + program;  // the build machine's path, as Wine shows it
    std::replace(program.begin(), program.end(), '/', '\\');
    // Loaded as data, the program is mapped without running its code or loading the libraries it
    // depends on.
    const HMODULE module = ::LoadLibraryExW(widen(program).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(module, nullptr) << program;
    const HRSRC found = ::FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));  // RT_MANIFEST
    ASSERT_NE(found, nullptr);
    const HGLOBAL loaded = ::LoadResource(module, found);
    // The resource is not ended by a null, so its length comes from SizeofResource. The bytes are
    // copied into the string before FreeLibrary, which takes away the memory that LockResource
    // points to.
    const std::string manifest(static_cast<const char*>(::LockResource(loaded)), ::SizeofResource(module, found));
    ::FreeLibrary(module);
    // These are plain substring searches, so the manifest must match them in spacing and attribute
    // order. The dpiAwareness entry stops after its first value, which lets further values follow
    // in the list.
    for (const char* entry : {
             "<longPathAware xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">true</longPathAware>",
             "name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\"",
             "<dpiAwareness xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">PerMonitorV2",
             "<supportedOS Id=\"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}\"/>",
             "<requestedExecutionLevel level=\"asInvoker\"",
         })
        EXPECT_NE(manifest.find(entry), std::string::npos) << entry;
}

TEST(WindowsLocalTime, LocalReadingsAndInstantsConvertBothWays) {
    // Each instant goes to a local reading and back, so the check does not depend on the time zone
    // of the machine that runs it.
    for (const std::int64_t seconds : {0LL, 951782400LL, 1700000000LL, 4102444800LL}) {
        const auto local = unix_seconds_to_local(seconds);
        ASSERT_TRUE(local.has_value()) << seconds;
        EXPECT_EQ(local_to_unix_seconds(*local), seconds) << seconds;
    }
    // SYSTEMTIME starts in 1601.
    EXPECT_FALSE(local_to_unix_seconds(CivilTime{1600, 12, 31, 0, 0, 0}).has_value());
    // The extra 86400 seconds are a whole day, more than a zone's offset, so the local reading
    // falls before 1601 wherever the test runs.
    EXPECT_FALSE(unix_seconds_to_local(-11644473601LL - 86400).has_value());
    const CivilTime now = now_local();
    EXPECT_GE(now.year, 2024);
}

TEST(WindowsFolders, TheUsersFoldersExistAndProgramFolderIsTheExecutables) {
    struct Case {
        const char* what;
        std::string folder;
    };
    const Case cases[] = {
        {"home", home_folder()},
        {"configuration", config_home()},
        {"desktop", desktop_folder()},
        {"program", program_folder()},
    };
    for (const Case& c : cases) EXPECT_EQ(path_status(c.folder).kind, PathKind::Folder) << c.what << ": " << c.folder;
    wchar_t roaming[MAX_PATH];
    ASSERT_GT(::GetEnvironmentVariableW(L"APPDATA", roaming, MAX_PATH), 0u);
    EXPECT_EQ(config_home(), narrow(roaming));

    TempFolder temp;
    // The same question is asked before and after the folder is made and must get different
    // answers, so the result may not be remembered between calls.
    EXPECT_EQ(desktop_folder_for(temp.root(), ""), temp.root());  // no Desktop there
    temp.folder("Desktop");
    EXPECT_EQ(desktop_folder_for(temp.root(), ""), temp.at("Desktop"));
}

TEST(WindowsCommandLine, TheCurrentFolderComesAsUtf8) {
    TempFolder temp;
    const std::string folder = temp.folder(kJapaneseName);
    wchar_t before[MAX_PATH];
    ::GetCurrentDirectoryW(MAX_PATH, before);
    // The current folder belongs to the whole process. It is put back before the checks, because
    // Windows keeps the current folder open and TempFolder could not remove it.
    ASSERT_TRUE(::SetCurrentDirectoryW(widen(folder).c_str()));
    const std::string current = current_folder();
    ::SetCurrentDirectoryW(before);
    EXPECT_EQ(current, folder);
    // With no arguments passed in, the result can only come from the system's own command line,
    // and not from argv, which is limited to the code page.
    EXPECT_FALSE(program_arguments(0, nullptr).empty());  // the program's own name at least
}

TEST(WindowsCommandLine, ADriveRelativePathStartsAtThatDrivesCurrentFolder) {
    // cmd keeps a current folder for each drive (the "=C:" variable): "C:Sub
    // Folder" given while the current folder is on another drive lies there.
    TempFolder temp;
    const std::string sub = temp.folder("Sub Folder");
    ASSERT_EQ(temp.root().substr(0, 2), "C:");
    ASSERT_TRUE(::SetEnvironmentVariableW(L"=C:", widen(temp.root()).c_str()));
    const std::string drive_folder = current_folder_of_drive('c');
    // The given base lies on Z:, so finding the folder shows that the drive's own variable was
    // used. Both answers are taken while the variable is set and compared after it has been
    // cleared; the last check then looks below "C:\", where there is no such folder, and gets an
    // empty path.
    const GivenPath resolved = resolve_given_path("C:Sub Folder", "Z:\\");
    ::SetEnvironmentVariableW(L"=C:", nullptr);
    EXPECT_EQ(drive_folder, temp.root());
    EXPECT_EQ(resolved.path, sub);
    EXPECT_EQ(resolve_given_path("C:Sub Folder", temp.root().substr(0, 3)).path, "");  // C:'s own current folder: its root
}

TEST(WindowsCommandLine, TheConsolesCodePageStaysAsTheUserHadIt) {
    // Text reaches a console as UTF-16; changing its code page would leave
    // the user's console window in it for every later program.
    if (!::SetConsoleOutputCP(932)) {
        // Under ctest there is no console; windows.console_code_page runs this case in one.
        if (std::getenv("KORIMBA_IN_CONSOLE") != nullptr) FAIL() << "no console to write to";
        // GTEST_SKIP returns from the test, so the code page is compared only where the call above
        // was able to set it.
        GTEST_SKIP() << "no console";
    }
    prepare_standard_streams();
    EXPECT_EQ(::GetConsoleOutputCP(), 932u);
    // Code page 932 has no "ö", so this line needs the UTF-16 path to be written whole. The check
    // covers the state of the stream, not what the console shows.
    std::cout << "音楽 Björk\n" << std::flush;
    EXPECT_TRUE(std::cout.good());
}

TEST(WindowsErrors, ReasonsAreTheSystemsOwnWordsAndEachErrorKeepsItsKind) {
    // Told apart rather than all as an input/output error.
    const std::pair<DWORD, int> kinds[] = {
        {ERROR_NOT_READY, ENXIO},          {ERROR_UNEXP_NET_ERR, ENETDOWN}, {ERROR_NETNAME_DELETED, ECONNRESET},
        {ERROR_SEM_TIMEOUT, ETIMEDOUT},    {ERROR_CANT_ACCESS_FILE, EPERM}, {ERROR_ACCESS_DENIED, EACCES},
        {ERROR_SHARING_VIOLATION, EBUSY},  {ERROR_DISK_FULL, ENOSPC},
    };
    std::vector<std::string> texts;
    for (const auto& [code, kind] : kinds) {
        EXPECT_EQ(windows::errno_from(code), kind) << code;
        // Inside the loop this array hides the function system_text. It keeps the message uncut,
        // with its full stop and line break.
        wchar_t system_text[512] = {};
        ASSERT_GT(::FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                                   system_text, 512, nullptr),
                  0u);
        const std::string text = error_text(kind);
        // The system's message, without its line break and full stop.
        EXPECT_FALSE(text.empty()) << code;
        // rfind with position 0 asks whether the message begins with `text`: "Access is denied"
        // passes against "Access is denied.\r\n". An empty text would pass as well, hence the
        // check before it.
        EXPECT_EQ(narrow(system_text).rfind(text, 0), 0u) << code << ": " << text;
        // The kinds in this table must each have words of their own; two that shared a message
        // could not be told apart by the user.
        EXPECT_EQ(std::find(texts.begin(), texts.end(), text), texts.end()) << text;
        texts.push_back(text);
    }
    EXPECT_NE(error_text(EACCES), std::strerror(EACCES));
}

TEST(WindowsErrors, EveryKindIsToldInTheSystemsWordsAndAnErrorsOwnCodeTellsMore) {
    // Each errno value the C runtime and the program's own checks give, and
    // the Windows error whose message is its reason: never the C library's
    // English name ("Is a directory").
    const std::pair<int, DWORD> kinds[] = {
        {ENOENT, ERROR_FILE_NOT_FOUND},      {ENOTDIR, ERROR_DIRECTORY},
        {EACCES, ERROR_ACCESS_DENIED},       {EISDIR, ERROR_ACCESS_DENIED},
        {EBUSY, ERROR_SHARING_VIOLATION},    {ETXTBSY, ERROR_SHARING_VIOLATION},
        {ENOSPC, ERROR_DISK_FULL},           {EFBIG, ERROR_DISK_FULL},
        {EMFILE, ERROR_TOO_MANY_OPEN_FILES}, {ENFILE, ERROR_TOO_MANY_OPEN_FILES},
        {ENAMETOOLONG, ERROR_FILENAME_EXCED_RANGE}, {EINVAL, ERROR_INVALID_NAME},
        {EROFS, ERROR_WRITE_PROTECT},        {ELOOP, ERROR_CANT_RESOLVE_FILENAME},
        {EPIPE, ERROR_BROKEN_PIPE},          {EBADF, ERROR_INVALID_HANDLE},
        {EXDEV, ERROR_NOT_SAME_DEVICE},      {ENOTSUP, ERROR_NOT_SUPPORTED},
        {ENETUNREACH, ERROR_NETWORK_UNREACHABLE}, {EINTR, ERROR_OPERATION_ABORTED},
        {ECANCELED, ERROR_CANCELLED},        {EIO, ERROR_IO_DEVICE},
    };
    // Several kinds may share one message here, as EACCES and EISDIR do, so the texts are compared
    // with the expected code and not with one another.
    for (const auto& [kind, code] : kinds) {
        const std::string expected = system_text(code);
        ASSERT_FALSE(expected.empty()) << kind;
        EXPECT_EQ(error_text(kind), expected) << kind;
        EXPECT_NE(error_text(kind), std::strerror(kind)) << kind;
        // Without a code of its own, the kind's words.
        EXPECT_EQ(error_text(kind, 0), expected) << kind;
    }
    // Two codes of one kind keep their own words.
    EXPECT_EQ(windows::errno_from(ERROR_PATH_NOT_FOUND), ENOENT);
    // The second argument is the system's own code, and its words win over those of the kind. Both
    // codes map to ENOENT, yet a missing folder and a missing file are told differently.
    EXPECT_EQ(error_text(ENOENT, ERROR_PATH_NOT_FOUND), system_text(ERROR_PATH_NOT_FOUND));
    EXPECT_NE(error_text(ENOENT, ERROR_PATH_NOT_FOUND), error_text(ENOENT, ERROR_FILE_NOT_FOUND));
    // A code the system has no words for falls back on its kind's.
    EXPECT_EQ(error_text(EACCES, 0x2000FFFFu), system_text(ERROR_ACCESS_DENIED));
    // A value no Windows error stands for is named by its number.
    EXPECT_EQ(error_text(9999), "error 9999");
}

TEST(WindowsErrors, ALookUpAndAListingCarryTheSystemsOwnCode) {
    TempFolder temp;
    const std::string file = temp.file("list.m3u");
    const PathStatus missing = path_status(temp.at("missing\\list.m3u"));
    EXPECT_EQ(missing.kind, PathKind::None);
    EXPECT_EQ(missing.error, ENOENT);
    // The folder is what is missing, so the code is ERROR_PATH_NOT_FOUND, where a missing file in
    // an existing folder would give ERROR_FILE_NOT_FOUND. The cast gives both sides one type,
    // since the macro is a signed constant.
    EXPECT_EQ(missing.system_code, static_cast<SystemCode>(ERROR_PATH_NOT_FOUND));
    const GivenPath given = resolve_given_path(temp.at("missing\\list.m3u"));
    EXPECT_EQ(given.path, "");
    EXPECT_EQ(given.system_code, static_cast<SystemCode>(ERROR_PATH_NOT_FOUND));
    EXPECT_EQ(path_status(file).system_code, 0u);
}

TEST(WindowsRegularFile, OnlyARegularFileIsRead) {
    TempFolder temp;
    const std::string settings = temp.file(kJapaneseName + ".ini", "0,\"C:\\a.m3u\",0,0,1\r\n");
    using Status = RegularFileRead::Status;
    struct Case {
        std::string path;
        Status status;
        int error;
        std::string bytes;
    };
    // A folder and the NUL device exist, so they are NotRegular with error 0; ENOENT is kept for
    // paths that name nothing, whether the file or its folder is missing.
    const Case cases[] = {
        {settings, Status::Read, 0, "0,\"C:\\a.m3u\",0,0,1\r\n"},
        {temp.folder("folder.ini"), Status::NotRegular, 0, ""},
        {"NUL", Status::NotRegular, 0, ""},
        {temp.at("missing.ini"), Status::Missing, ENOENT, ""},
        {temp.at("missing\\below.ini"), Status::Missing, ENOENT, ""},
    };
    for (const Case& c : cases) {
        const RegularFileRead read = read_regular_file(c.path, 4096);
        EXPECT_EQ(read.status, c.status) << c.path;
        EXPECT_EQ(read.error, c.error) << c.path;
        EXPECT_EQ(read.bytes, c.bytes) << c.path;
    }
    EXPECT_EQ(read_regular_file(settings, 3).bytes, "0,\"");  // at most the limit
    // Another program writing it meanwhile does not keep it from being read.
    const HANDLE writer = ::CreateFileW(widen(settings).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                        nullptr, OPEN_EXISTING, 0, nullptr);
    // The writer is open for writing, so the reader must itself share writing, or its own open
    // would be refused. The writer shares reading, which leaves that as the one thing under test.
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(read_regular_file(settings, 4096).ok());
    ::CloseHandle(writer);
}

TEST(WindowsSettings, AFirstStartMakesTheFoldersAndWritesTheCodePage) {
    // The configuration folder below the roaming folder does not exist yet.
    TempFolder temp;
    // Neither "ユーザー" nor "korimba" exists below the temporary folder, so create_settings has two
    // levels to make before it can write the file.
    const std::string path = temp.at("ユーザー\\korimba\\TOVEN.ini");
    const Encoding sjis("CP932");
    const SettingsFile settings(path, sjis);
    ASSERT_FALSE(settings.exists());
    ProgramState state;
    state.default_file = "C:\\Users\\ユーザー\\Desktop\\Favorites.m3u";
    EXPECT_TRUE(settings.create_settings(state).empty());
    EXPECT_TRUE(settings.exists());
    EXPECT_EQ(path_status(temp.at("ユーザー\\korimba")).kind, PathKind::Folder);
    // The record on disk holds the path in the bytes of code page 932, while ProgramState holds it
    // in UTF-8. The read that follows must convert it back to the same text.
    EXPECT_EQ(read_all(path), "0,\"C:\\Users\\\x83\x86\x81\x5B\x83\x55\x81\x5B\\Desktop\\Favorites.m3u\",0,0,1\r\n");
    const SettingsRead read = settings.read_settings(state);
    EXPECT_TRUE(read.problems.empty());
    EXPECT_EQ(read.record.save_path, state.default_file);
}

TEST(WindowsFolders, APrivateFolderIsMadeOnceAndItsParentMustExist) {
    TempFolder temp;
    struct Case {
        std::string path;
        int error;
    };
    const Case cases[] = {
        {temp.at(kJapaneseName), 0},
        {temp.at(kJapaneseName), EEXIST},
        {temp.file("file"), EEXIST},
        {temp.at("missing\\below"), ENOENT},
    };
    // The calls run in table order, and the second row depends on the first having made its
    // folder. Here an existing folder is reported as EEXIST and not as success, and a missing
    // parent is not made.
    for (const Case& c : cases) EXPECT_EQ(create_user_only_folder(c.path), c.error) << c.path;
    EXPECT_EQ(path_status(temp.at(kJapaneseName)).kind, PathKind::Folder);
}

TEST(WindowsPrivateFolder, MadeForTheUserAloneAndCheckedAsOpened) {
    TempFolder temp;
    const std::string folder = temp.at("korimba-" + current_user_id());
    EXPECT_EQ(current_user_id().rfind("S-1-", 0), 0u) << current_user_id();
    // The second pass meets the folder made by the first, so the check must also accept an
    // existing folder whose access list is still the one it was given.
    for (int pass = 0; pass < 2; ++pass) {  // made, then found as it was left
        const PrivateFolderCheck check = make_private_folder(folder);
        EXPECT_TRUE(check.usable()) << pass << ": " << check.description();
    }
    EXPECT_EQ(make_private_folder(temp.file("file")).problem, PrivateFolderProblem::NotAFolder);
    EXPECT_EQ(make_private_folder(temp.at("missing\\below")).problem, PrivateFolderProblem::CannotMake);
    // A folder that inherits its parent's access list is open to whoever the parent lets in.
    const std::string shared = temp.folder("shared");
    // The folder was made without an access list of its own and so inherits one. Where that list
    // already names nobody else, there is nothing to detect and the test is skipped.
    const PrivateFolderCheck check = make_private_folder(shared);
    if (check.usable()) GTEST_SKIP() << "this system gives a plain folder no entry for anybody else";
    EXPECT_EQ(check.problem, PrivateFolderProblem::OpenToOthers) << check.description();
}

}  // namespace
}  // namespace korimba::platform
