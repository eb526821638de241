// The session's output step (write_output), on candidates handed over by drops.
#ifdef _WIN32
#include <io.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include <gtest/gtest.h>

#ifdef _WIN32
#include "HeldFile.h"
#else
#include "ChildLock.h"
#include "Unprivileged.h"
#endif
#include "SessionFixture.h"
#include "core/output/HtmlPage.h"
#include "core/output/OutputPath.h"
#include "core/session/UserTexts.h"
#include "core/text/Reasons.h"
#include "platform/ErrorText.h"
#include "platform/PathKind.h"

namespace korimba {
namespace {

#ifndef _WIN32
using testing::ChildLock;
#endif
using testing::line_diff;
using testing::read_bytes;
using testing::TempTree;
using testing::write_bytes;
using Calls = std::vector<std::string>;

constexpr char kSeparator = platform::kNativeSeparator;
/// `name` in `folder`, joined as the system joins paths.
std::string in(const std::string& folder, const std::string& name) { return folder + kSeparator + name; }

/// A write(2) or the C run-time's _write on Windows.
long write_to(int fd, const char* data, std::size_t size) {
#ifdef _WIN32
    // The C run-time takes an unsigned int as the count, hence the cast; the one caller here
    // passes at most three bytes.
    return ::_write(fd, data, static_cast<unsigned>(size));
#else
    return ::write(fd, data, size);
#endif
}

// The calls of an output step that wrote its file and told the user.
const Calls kWrittenCalls = {"status Writing", "events", "caption m3u 作るぞ", "status Written",
                             "tell Written", "status Resting"};
// The calls of an output step that kept everything after a failure.
// The step runs its events first and only then takes its target: what it could not write is told after them.
Calls kept_calls(const std::string& told) {
    return {"status Writing", "events", "status Resting", "caption m3u 作るぞ", "tell " + told};
}

// Runs the output step on a session that is already started. A test puts entries in with add,
// leaves the target at the desktop's playlist or moves it with designate, and reads the result
// from the recorded view calls, the notices, the clipboard and the files on disk.
struct OutputFixture : testing::SessionFixture {
    OutputFixture() { start(); }
    TempTree files;  // where the dropped files live
    /// The full path of `entry` among the dropped files.
    std::string at(const std::string& entry) const { return files.path(entry.substr(1)); }
    /// The lists as a drop of the files `entries` (made first) leaves them, the question still open.
    void add(const std::vector<std::string>& entries) {
        // Entries are written with a leading slash, which is cut off so that each file lands
        // inside the tree. Clearing the view last makes the recorded calls and notices begin with
        // the write_output that follows, also when a test adds a second time.
        std::vector<std::string> paths;
        for (const auto& e : entries) paths.push_back(files.file(e.substr(1)));
        session.take_drop(paths);
        view.clear();
    }
    // This is enough to move the output as long as browsed is false: output_path then answers
    // save_path.
    void designate(const std::string& path) {
        state().use_save_path = true;
        state().save_path = path;
    }
    // The writer stays for later outputs of the same test until another one is set.
    void use_writer(FileWriter writer) { session.set_file_writer(std::move(writer)); }
    // A missing notice ends the test through the exception from at instead of a read past the end.
    // The reference points into view.notices, so it must be fetched again after the next add,
    // which clears them.
    const Notice& only_notice() const {
        EXPECT_EQ(view.notices.size(), 1u);
        return view.notices.at(0);
    }
};

TEST_F(OutputFixture, WritesThePlaylistAndClosesTheCollection) {
    add({"/music/b.wav", "/music/a.mp3"});
    write_bytes(favorites(), "an older and longer playlist\r\n\r\n");
    clipboard.content = "what the user had";
    session.write_output();

    const std::string expected = at("/music/a.mp3") + "\r\n" + at("/music/b.wav") + "\r\n\r\n";
    EXPECT_EQ(read_bytes(favorites()), expected) << line_diff(expected, read_bytes(favorites()));
    EXPECT_EQ(view.calls, kWrittenCalls);
    const Notice& done = only_notice();
    EXPECT_EQ(done.kind, Notice::Kind::Written);
    EXPECT_EQ(done.path, favorites());
    EXPECT_EQ(done.format, OutputFormat::Playlist);
    EXPECT_EQ(done.written, 2u);
    EXPECT_EQ(done.left_out, 0u);
    EXPECT_EQ(done.text(), std::string(kDoneText) + "\n" + favorites() + "\n2 件の項目を書き出しました。")
        << "the message says where the file is and how many entries it holds";
    EXPECT_EQ(done.title(), kDoneTitle);
    EXPECT_TRUE(session.taken_paths().empty());
    EXPECT_TRUE(candidates().empty());
    EXPECT_FALSE(clipboard.content.has_value());  // emptied after a playlist
    EXPECT_FALSE(view.quit_asked);
    EXPECT_FALSE(session.busy());
    // The dialog stays hidden and unticked, showing the desktop's playlist.
    ASSERT_TRUE(options().exists());
    EXPECT_FALSE(options().shown());
    EXPECT_EQ(options().path_text(), favorites());
}

TEST_F(OutputFixture, AnEmptyListWritesCrLfAlone) {
    // There is no short cut for an empty list: the same calls run in the same order, and the file
    // holds just the two bytes that close a playlist.
    session.write_output();
    EXPECT_EQ(read_bytes(favorites()), "\r\n");
    EXPECT_EQ(view.calls, kWrittenCalls);
    EXPECT_EQ(only_notice().written, 0u);
}

TEST_F(OutputFixture, TheHtmlListGoesBesideThePlaylistAndTheClipboardKeepsTheText) {
#ifdef _WIN32
    static const platform::Encoding utf8("UTF-8");
    session.set_encoding(utf8);  // the ANSI code page follows the machine's locale
#endif
    const std::string folder = tree.folder("lists");
    designate(in(folder, "list.M3U"));
    write_bytes(in(folder, "list.M3U"), "playlist\r\n");
    write_bytes(in(folder, "list.htm"), "old page");
    state().format = OutputFormat::HtmlList;
    add({"/music/Pop/a.mp3", "/music/b.mp3"});
    session.write_output();

    HtmlPageInput page;
    page.title = "list.htm";
    page.charset = "UTF-8";
    page.entries = {at("/music/b.mp3"), at("/music/Pop/a.mp3")};
    page.footer = built_footer();
    const std::string expected = html_page(page);
    const std::string written = read_bytes(in(folder, "list.htm"));
    EXPECT_EQ(written, expected) << line_diff(expected, written);
    EXPECT_EQ(read_bytes(in(folder, "list.M3U")), "playlist\r\n");
    EXPECT_EQ(clipboard.content, at("/music/b.mp3") + "\r\n" + at("/music/Pop/a.mp3") + "\r\n");
    const Notice& done = only_notice();
    EXPECT_EQ(done.format, OutputFormat::HtmlList);
    EXPECT_EQ(done.path, in(folder, "list.htm"));
    EXPECT_EQ(done.written, 2u);
    EXPECT_TRUE(candidates().empty());
}

#ifndef _WIN32
// Locks that another process holds (flock, fcntl) are POSIX's.
TEST_F(OutputFixture, APlaylistLockedByAnotherProcessIsNotWrittenAndTheCollectionIsDropped) {
    write_bytes(favorites(), "held\r\n");
    clipboard.content = "what the user had";
    add({"/music/a.mp3"});
    {
        ChildLock lock(favorites(), ChildLock::Kind::FlockExclusive);
        session.write_output();
    }
    EXPECT_EQ(view.calls, (Calls{"status Writing", "events", "tell InUse", "status Resting"}));
    const Notice& in_use = only_notice();
    EXPECT_EQ(in_use.kind, Notice::Kind::InUse);
    EXPECT_EQ(in_use.path, favorites());
    EXPECT_TRUE(in_use.critical());
    EXPECT_EQ(in_use.text(), kInUseText);
    EXPECT_EQ(in_use.title(), kInUseTitle);
    EXPECT_EQ(read_bytes(favorites()), "held\r\n");
    EXPECT_TRUE(session.taken_paths().empty());
    EXPECT_TRUE(candidates().empty());
    EXPECT_EQ(clipboard.content, "what the user had");

    // Once the other program has let go, the next output writes normally.
    add({"/music/b.mp3"});
    session.write_output();
    EXPECT_EQ(view.calls, kWrittenCalls);
    EXPECT_EQ(read_bytes(favorites()), at("/music/b.mp3") + "\r\n\r\n");
}
#endif

// Every file the step writes is checked: the HTML list in its format, the
// UTF-8 playlist beside when it is written; a held file the step does not
// write (the playlist in HTML mode, a .m3u8 beside that is not needed) is no
// reason to stop.
TEST_F(OutputFixture, EachFileTheStepWritesIsCheckedForBeingInUse) {
#ifdef _WIN32
    using Hold = testing::HeldFile;
#else
    struct Hold {
        ChildLock lock;
        explicit Hold(const std::string& path) : lock(path, ChildLock::Kind::FlockExclusive) {}
    };
#endif
    const platform::Encoding sjis("SHIFT_JIS", platform::NameBytes::Utf8);
    const std::string beside = desktop + kSeparator + "Favorites.m3u8";
    struct Case {
        const char* what;
        OutputFormat format;
        std::string held;
        std::string entry;  // one that code page 932 lacks needs the file beside
        bool in_use;
    };
    // Checked once the waiting events have run, each file as the step comes to it.
    const Calls checked = {"status Writing", "events", "tell InUse", "status Resting"};
    const Case cases[] = {
        {"the HTML list", OutputFormat::HtmlList, html_path(favorites()), "/a.mp3", true},
        {"the playlist in HTML mode", OutputFormat::HtmlList, favorites(), "/a.mp3", false},
        {"the UTF-8 playlist beside", OutputFormat::Playlist, beside, "/Björk.mp3", true},
        {"a UTF-8 playlist beside that is not needed", OutputFormat::Playlist, beside, "/音楽.mp3", false},
    };
    session.set_encoding(sjis);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const std::string& file : {favorites(), html_path(favorites()), beside}) write_bytes(file, "old\r\n");
        state().format = c.format;
        add({c.entry});
        {
            Hold hold(c.held);
            session.write_output();
        }
        if (c.in_use) {
            EXPECT_EQ(view.calls, checked);
            EXPECT_EQ(only_notice().kind, Notice::Kind::InUse);
            EXPECT_EQ(only_notice().path, c.held);
            for (const std::string& file : {favorites(), html_path(favorites()), beside})
                EXPECT_EQ(read_bytes(file), "old\r\n") << file;
            EXPECT_TRUE(candidates().empty());
        } else {
            EXPECT_EQ(view.calls, kWrittenCalls);
            EXPECT_EQ(read_bytes(c.held), "old\r\n");
        }
        view.clear();
    }
}

#ifdef _WIN32
// Another program that holds the playlist open without sharing: it cannot be
// replaced, so it is in use.
TEST_F(OutputFixture, APlaylistHeldOpenWithoutSharingIsInUse) {
    write_bytes(favorites(), "held\r\n");
    clipboard.content = "what the user had";
    auto held = std::make_unique<testing::HeldFile>(favorites());
    add({"/music/a.mp3"});
    session.write_output();
    held.reset();
    EXPECT_EQ(view.calls, (Calls{"status Writing", "events", "tell InUse", "status Resting"}));
    EXPECT_EQ(only_notice().kind, Notice::Kind::InUse);
    EXPECT_EQ(only_notice().path, favorites());
    EXPECT_EQ(read_bytes(favorites()), "held\r\n");
    EXPECT_TRUE(candidates().empty());
    EXPECT_EQ(clipboard.content, "what the user had");

    // Once let go, the next output writes normally.
    add({"/music/b.mp3"});
    session.write_output();
    EXPECT_EQ(view.calls, kWrittenCalls);
    EXPECT_EQ(read_bytes(favorites()), at("/music/b.mp3") + "\r\n\r\n");

    // A program that shares everything, delete too, still holds it: the
    // replace would be refused, so it is in use rather than a failed write.
    held = std::make_unique<testing::HeldFile>(favorites(), FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
    add({"/music/a.mp3"});
    session.write_output();
    held.reset();
    EXPECT_EQ(view.calls, (Calls{"status Writing", "events", "tell InUse", "status Resting"}));
    EXPECT_EQ(read_bytes(favorites()), at("/music/b.mp3") + "\r\n\r\n");
    add({"/music/b.mp3"});
    session.write_output();
}
#endif

TEST_F(OutputFixture, AFailedWriteKeepsTheOldFileAndTheCollection) {
    write_bytes(favorites(), "precious\r\n");
    state().quit_after_output = true;  // no quitting after a failure
    use_writer(whole_file_writer([](const std::string& path, std::string_view bytes) {
        std::size_t room = 3;  // a disk that fills up
        return platform::write_file_atomically(path, bytes, [&](int fd, const char* data, std::size_t size) -> long {
            if (room == 0) {
                errno = ENOSPC;
                return -1;
            }
            const std::size_t n = std::min(room, size);
            room -= n;
            return write_to(fd, data, n);
        });
    }));
    add({"/music/a.mp3", "/music/b.mp3"});
    session.write_output();

    EXPECT_EQ(read_bytes(favorites()), "precious\r\n");
    EXPECT_EQ(view.calls, (Calls{"status Writing", "events", "status Resting", "caption m3u 作るぞ", "tell WriteFailed"}));
    const Notice& f = only_notice();
    EXPECT_EQ(f.kind, Notice::Kind::WriteFailed);
    EXPECT_EQ(f.path, favorites());
    EXPECT_EQ(f.error, ENOSPC);
    EXPECT_EQ(f.reason, platform::error_text(ENOSPC));
    EXPECT_NE(f.text().find(favorites()), std::string::npos);
    EXPECT_NE(f.text().find("理由: ディスクの空き容量が足りません"), std::string::npos) << "the window's reason is Japanese";
    EXPECT_EQ(f.title(), kWriteFailedTitle);
    EXPECT_EQ(candidates().size(), 2u);
    EXPECT_EQ(session.taken_paths().size(), 2u);
    EXPECT_FALSE(view.quit_asked);

    // The user fixes the cause and writes again: the kept collection arrives.
    use_writer(atomic_file_writer());
    session.write_output();
    EXPECT_EQ(read_bytes(favorites()), at("/music/a.mp3") + "\r\n" + at("/music/b.mp3") + "\r\n\r\n");
    EXPECT_TRUE(view.quit_asked);
}

TEST_F(OutputFixture, AMissingFolderIsReportedWithTheFileAndTheReason) {
    designate(tree.path("missing/list.m3u"));
    add({"/music/a.mp3"});
    session.write_output();
    const Notice& f = only_notice();
    EXPECT_EQ(f.kind, Notice::Kind::WriteFailed);
    EXPECT_EQ(f.path, tree.path("missing/list.m3u"));
    // The missing folder is not created for the user; the system's error reaches the notice, and
    // the entry waits for an output to another place.
    EXPECT_EQ(f.error, ENOENT);
    EXPECT_EQ(candidates().size(), 1u);
}

#ifndef _WIN32
// Permission bits, and a user without root's powers.
TEST_F(OutputFixture, AnUnwritableFolderKeepsTheOldPlaylist) {
    ::chmod(tree.root().c_str(), 0755);
    // The root of the tree is opened to others first. Otherwise the unprivileged user would be
    // stopped there with the same EACCES, and the test would say nothing about the folder without
    // write permission.
    const std::string folder = tree.folder("ro");
    designate(in(folder, "list.m3u"));
    write_bytes(in(folder, "list.m3u"), "old\r\n");
    ::chmod((in(folder, "list.m3u")).c_str(), 0644);
    ::chmod(folder.c_str(), 0555);
    add({"/music/a.mp3"});
    // Permission bits do not stop root, so the output runs as an unprivileged user. The code tells
    // which check failed: 1 for the notice or its error, 2 for a lost collection, 3 for a changed
    // playlist.
    const int code = testing::run_unprivileged([&] {
        session.write_output();
        if (view.notices.size() != 1 || view.notices[0].error != EACCES) return 1;
        if (candidates().size() != 1) return 2;
        return read_bytes(in(folder, "list.m3u")) == "old\r\n" ? 0 : 3;
    });
    EXPECT_EQ(code, 0);
}
#endif

#ifndef _WIN32
TEST_F(OutputFixture, AReadOnlyFileIsKeptByteForByteAndTheUserIsToldItIsReadOnly) {
    // Replacing a file by renaming another over it needs write permission on the folder, not on
    // the file, and root may write whatever the bits say. So in none of these cases does the
    // system refuse by itself; mode 0444 has to be looked at before the replace.
    const struct {
        const char* name;
        OutputFormat format;
        bool as_nobody;
    } cases[] = {
        {"the playlist, for this user (root may write anything)", OutputFormat::Playlist, false},
        {"the playlist, for nobody", OutputFormat::Playlist, true},
        {"the HTML list", OutputFormat::HtmlList, false},
    };
    ::chmod(home.root().c_str(), 0755);
    ::chmod(desktop.c_str(), 0777);  // the folder may be written: the file itself is what is read-only
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        state().format = c.format;
        const std::string file = c.format == OutputFormat::Playlist ? favorites() : html_path(favorites());
        write_bytes(file, "precious\r\n");
        ::chmod(file.c_str(), 0444);
        add({"/music/a.mp3", "/music/b.mp3"});
        // One check serves both ways of running it, directly and as another user, and so answers
        // with a code instead of expectations. 1 to 5 concern what the user was told, 6 a
        // collection that was not kept.
        const auto check = [&] {
            session.write_output();
            if (view.notices.size() != 1) return 1;
            const Notice& f = view.notices[0];
            // read_only sets this failure apart from other failed writes and selects the text
            // compared below, which gives the permission as the reason.
            if (f.kind != Notice::Kind::WriteFailed || !f.read_only || f.path != file) return 2;
            if (f.text() != "ファイルは読み取り専用のため書き込みませんでした。\n" + file +
                                "\n元のファイルはそのままです。リストは消していません。")
                return 3;
            if (f.title() != std::string(kWriteFailedTitle)) return 4;
            if (view.calls != Calls{"status Writing", "events", "status Resting", "caption m3u 作るぞ", "tell WriteFailed"})
                return 5;
            return candidates().size() == 2 ? 0 : 6;  // the collection is kept
        };
        EXPECT_EQ(c.as_nobody ? testing::run_unprivileged(check) : check(), 0);
        EXPECT_EQ(read_bytes(file), "precious\r\n");
        // The mode must survive as well: a file that was made writable for a moment, or replaced
        // by a new one, could show here even with equal bytes.
        EXPECT_EQ(testing::mode_of(file), 0444u);
        ::unlink(file.c_str());
        // The read-only file has to be gone by now, or this output would be refused too and its
        // entries would run over into the next case.
        session.write_output();  // empties the collection for the next case
    }
}
#endif

#ifndef _WIN32
TEST_F(OutputFixture, AnotherUsersLinkInASharedFolderIsToldAndNotFollowed) {
    if (::geteuid() != 0) GTEST_SKIP() << "the link is planted as another user";
    ::chmod(home.root().c_str(), 0755);
    ::chmod(desktop.c_str(), 01777);
    // Mode 01777 is that of a shared folder such as /tmp: anyone may add names, but a user may not
    // remove those of others. The link bears the playlist's name and leads to this file, so
    // following it would overwrite somebody else's content.
    const std::string victim = home.file("victim");
    write_bytes(victim, "someone's\n");
    const std::string link = favorites();
    ASSERT_EQ(testing::run_unprivileged([&] { return ::symlink(victim.c_str(), link.c_str()) == 0 ? 0 : 1; }), 0);
    add({"/music/a.mp3"});
    session.write_output();
    ASSERT_EQ(view.notices.size(), 1u);
    const Notice& f = view.notices[0];
    EXPECT_EQ(f.kind, Notice::Kind::WriteFailed);
    // planted is a flag of its own beside read_only, because the user is given a different reason
    // for it.
    EXPECT_TRUE(f.planted);
    EXPECT_EQ(f.text(), "誰でも書き込めるフォルダーにある他のユーザーのリンクかファイルのため、書き込みませんでした。\n" + link +
                            "\n元のファイルはそのままです。リストは消していません。");
    EXPECT_EQ(read_bytes(victim), "someone's\n");
    EXPECT_EQ(candidates().size(), 1u);
}
#endif

TEST_F(OutputFixture, AnEmptyOutputPathAsksForASaveLocationAndKeepsEverything) {
    state().use_save_path = true;
    state().browsed = true;  // a browse that was cancelled before any choice
    clipboard.content = "what the user had";
    add({"/music/a.mp3"});
    session.write_output();
    EXPECT_EQ(view.calls, kept_calls("NoOutputPath"));
    EXPECT_EQ(only_notice().text(), "保存場所を指定してください");
    EXPECT_EQ(only_notice().title(), "保存場所を指定してください");
    EXPECT_EQ(candidates().size(), 1u);
    EXPECT_EQ(clipboard.content, "what the user had");
}

#ifndef _WIN32
// Names that hold a line break exist only where the system allows them.
TEST_F(OutputFixture, EntriesWithLineBreaksAreLeftOutAndTheUserIsTold) {
    add({"/music/a.mp3", "/music/evil\n/etc/passwd.mp3", "/music/c\r.mp3"});
    session.write_output();
    EXPECT_EQ(read_bytes(favorites()), at("/music/a.mp3") + "\r\n\r\n");
    const Notice& done = only_notice();
    EXPECT_EQ(done.written, 1u);
    EXPECT_EQ(done.left_out, 2u);
    EXPECT_EQ(done.text(), std::string(kDoneText) + "\n" + favorites() + "\n1 件の項目を書き出しました。" +
                              "\n改行を含む 2 件の項目は書き出していません。");

    state().format = OutputFormat::HtmlList;
    add({"/music/a.mp3", "/music/evil\n.mp3"});
    session.write_output();
    const std::string page = read_bytes(html_path(favorites()));
    EXPECT_EQ(page.find("evil"), std::string::npos);
    EXPECT_EQ(only_notice().written, 1u);
    EXPECT_EQ(only_notice().left_out, 1u);
}
#endif

#ifndef _WIN32
TEST_F(OutputFixture, TheAutomaticQuitTellsNothingUnlessEntriesWereLeftOut) {
    state().quit_after_output = true;
    add({"/music/a.mp3"});
    session.write_output();
    EXPECT_EQ(view.calls, (Calls{"status Writing", "events", "caption m3u 作るぞ", "status Written", "quit"}));
    EXPECT_TRUE(view.notices.empty());
    EXPECT_EQ(read_bytes(favorites()), at("/music/a.mp3") + "\r\n\r\n");

    add({"/music/a\n.mp3"});
    session.write_output();
    EXPECT_EQ(view.calls.back(), "quit");
    EXPECT_EQ(only_notice().left_out, 1u);
}
#endif

TEST_F(OutputFixture, AClipboardThatCannotBeUsedChangesNothingAboutTheFile) {
    clipboard.usable = false;
    add({"/music/a.mp3"});
    session.write_output();
    EXPECT_EQ(read_bytes(favorites()), at("/music/a.mp3") + "\r\n\r\n");
    // The calls are those of a plain success: a clipboard that cannot be emptied is neither a
    // failure nor something the user is told.
    EXPECT_EQ(view.calls, kWrittenCalls);
}

#ifndef _WIN32
TEST_F(OutputFixture, ALongListIsWrittenWholeAndTheClipboardGetsTheListText) {
    std::vector<std::string> entries;
    // The run of x changes in length from 0 to 96, so the names differ in size and do not sort by
    // their number. A line break goes into entries 7, 507, 1007, 1507, 2007 and 2507: six of 3000,
    // which leaves the 2994 expected below.
    for (int i = 0; i < 3000; ++i) {
        std::string e = "/music/" + std::string(static_cast<std::size_t>(i % 97), 'x') + "曲 " + std::to_string(i);
        if (i % 500 == 7) e += "\n";
        entries.push_back(e + ".mp3");
    }
    add(entries);
    std::string list;  // in list order, the entries without a line break, each with CR LF
    for (const auto& e : candidates())
        if (e.find('\n') == std::string::npos) list += e + "\r\n";
    std::vector<std::string> written;
    // Keeps a copy of what is written and then writes it for real. The size check after the output
    // shows that one output makes one write, not several that build the file up bit by bit.
    use_writer(whole_file_writer([&](const std::string& path, std::string_view bytes) {
        written.emplace_back(bytes);
        return platform::write_file_atomically(path, bytes);
    }));
    session.write_output();
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0], list + "\r\n") << line_diff(list + "\r\n", written[0]);
    EXPECT_EQ(read_bytes(favorites()), list + "\r\n");
    EXPECT_EQ(only_notice().written, 2994u);
    EXPECT_EQ(only_notice().left_out, 6u);

    // The HTML list leaves the same list text on the clipboard.
    state().format = OutputFormat::HtmlList;
    add(entries);
    session.write_output();
    EXPECT_EQ(clipboard.content, list);
    // The page is the second write. The playlist is not written again beside it.
    EXPECT_EQ(written.size(), 2u);
}
#endif

// Names in UTF-8, as on Windows (from its UTF-16 names).
TEST_F(OutputFixture, FilesAreWrittenInTheSystemsEncodingAndTheClipboardGetsUtf8) {
    const platform::Encoding sjis("SHIFT_JIS", platform::NameBytes::Utf8);
    session.set_encoding(sjis);
    add({"/音楽/a.mp3"});
    session.write_output();
    // The four bytes are 音楽 in Shift_JIS, two to a character. The part of the path before them
    // holds ASCII as it was.
    EXPECT_EQ(read_bytes(favorites()), in(in(files.root(), "\x89\xB9\x8A\x79"), "a.mp3\r\n\r\n"));

    state().format = OutputFormat::HtmlList;
    add({"/音楽/a.mp3"});
    session.write_output();
    // The clipboard gets the path as the session holds it, in UTF-8, and not the converted bytes
    // that went to the file.
    EXPECT_EQ(clipboard.content, at("/音楽/a.mp3") + "\r\n");
    const std::string page = read_bytes(html_path(favorites()));
    // The page declares the encoding by the name x-sjis, which differs from the SHIFT_JIS that the
    // converter was opened with.
    EXPECT_NE(page.find("charset=x-sjis"), std::string::npos);
    EXPECT_NE(page.find(in(kSeparator + std::string("\x89\xB9\x8A\x79"), "a.mp3")), std::string::npos);
}

TEST_F(OutputFixture, EntriesTheEncodingCannotWriteAreLeftOutOfThePlaylistAndAllGoToTheUtf8OneBeside) {
    // With "?" in place of a character a line would name no file, or another one;
    // Favorites.m3u8 holds them all, in UTF-8 (what players read from ".m3u8").
    const platform::Encoding sjis("SHIFT_JIS", platform::NameBytes::Utf8);
    session.set_encoding(sjis);
    const std::string beside = desktop + kSeparator + "Favorites.m3u8";
#ifdef _WIN32
    // "?" and bytes that are not UTF-8 cannot be in a Windows name.
    const std::vector<std::string> entries = {"/Björk/a.mp3", "/Sigur Rós/b.mp3", "/音楽/b.mp3", "/ㇰ.mp3", "/😀.mp3"};
    add(entries);
    const std::vector<std::string> order = candidates();
    session.write_output();
    EXPECT_EQ(read_bytes(favorites()), in(in(files.root(), "\x89\xB9\x8A\x79"), "b.mp3\r\n\r\n"));
    const Notice& done = only_notice();
    EXPECT_EQ(done.written, 1u);
    EXPECT_EQ(done.first_unheld, (std::vector<std::string>{at("/Björk/a.mp3"), at("/Sigur Rós/b.mp3"), at("/ㇰ.mp3")}));
#else
    const std::vector<std::string> entries = {"/Björk/a.mp3", "/Sigur Rós/b.mp3", "/a?.mp3", "/c\xFF.mp3",
                                              "/音楽/b.mp3", "/ㇰ.mp3", "/😀.mp3"};
    add(entries);
    const std::vector<std::string> order = candidates();
    session.write_output();
    EXPECT_EQ(read_bytes(favorites()), files.root() + "/a?.mp3\r\n" + files.root() + "/c\xFF.mp3\r\n" + files.root() +
                                           "/\x89\xB9\x8A\x79/b.mp3\r\n\r\n");
    const Notice& done = only_notice();
    EXPECT_EQ(done.written, 3u);
#endif
    EXPECT_EQ(done.unheld, 4u);
    EXPECT_EQ(done.left_out, 0u);
    EXPECT_EQ(done.beside, beside);
    // Every entry in the candidates' order, in UTF-8, CR LF, no byte-order mark.
    std::string all;
    for (const auto& entry : order) all += entry + "\r\n";
    EXPECT_EQ(read_bytes(beside), all + "\r\n");
    EXPECT_EQ(done.text(), std::string(kDoneText) + "\n" + favorites() + "\n" + std::to_string(done.written) +
                               " 件の項目を書き出しました。" + "\nFavorites.m3u には、このシステムの文字コードで書けない文字を含む 4 件の項目がありません。\n" +
                               done.first_unheld[0] + "\n" + done.first_unheld[1] + "\n" + done.first_unheld[2] +
                               "\nほか 1 件\nすべての項目を UTF-8 で次のファイルにも書きました。\n" + beside);

    // Quitting after the output still tells it.
    state().quit_after_output = true;
    add({"/😀.mp3"});
    session.write_output();
    EXPECT_EQ(view.calls.back(), "quit");
    EXPECT_EQ(only_notice().unheld, 1u);
    EXPECT_EQ(only_notice().first_unheld, std::vector<std::string>{at("/😀.mp3")});
    EXPECT_EQ(read_bytes(favorites()), "\r\n");
    EXPECT_EQ(read_bytes(beside), at("/😀.mp3") + "\r\n\r\n");
}

TEST_F(OutputFixture, APlaylistEndingInM3u8IsUtf8WithEveryEntryOnEverySystem) {
    const platform::Encoding sjis("SHIFT_JIS", platform::NameBytes::Utf8);
    session.set_encoding(sjis);
    for (const char* name : {"list.m3u8", "LIST.M3U8"}) {
        const std::string path = in(desktop, name);
        designate(path);
        add({"/音楽/b.mp3", "/Björk/a.mp3"});
        session.write_output();
        EXPECT_EQ(read_bytes(path), at("/Björk/a.mp3") + "\r\n" + at("/音楽/b.mp3") + "\r\n\r\n") << name;
        const Notice& done = only_notice();
        EXPECT_EQ(done.written, 2u) << name;
        EXPECT_EQ(done.unheld, 0u) << name;
        EXPECT_EQ(done.beside, "") << name;
        EXPECT_EQ(done.text(), std::string(kDoneText) + "\n" + path + "\n2 件の項目を書き出しました。") << name;
        view.clear();
    }
}

TEST_F(OutputFixture, EveryEntryTheEncodingHoldsWritesNoSecondFile) {
    const platform::Encoding sjis("SHIFT_JIS", platform::NameBytes::Utf8);
    session.set_encoding(sjis);
    add({"/音楽/b.mp3"});
    session.write_output();
    EXPECT_TRUE(platform::path_status(favorites()).kind == platform::PathKind::File);
    // Kind None says more than a false from file_exists, which a folder or a broken link of that
    // name would give as well.
    EXPECT_TRUE(platform::path_status(desktop + kSeparator + "Favorites.m3u8").kind == platform::PathKind::None);
    EXPECT_EQ(only_notice().beside, "");
}

TEST_F(OutputFixture, AUtf8PlaylistThatCannotBeWrittenLeavesBothFilesAsTheyWere) {
    const platform::Encoding sjis("SHIFT_JIS", platform::NameBytes::Utf8);
    session.set_encoding(sjis);
    const std::string beside = desktop + kSeparator + "Favorites.m3u8";
    write_bytes(favorites(), "precious\r\n");
    use_writer(whole_file_writer([&](const std::string& path, std::string_view bytes) {
        // Just the UTF-8 file fails here. The playlist can keep its old bytes because the UTF-8
        // file is written before it; the other way round, the playlist would already be new when
        // the failure comes.
        if (path == beside) return platform::WriteResult::failure(ENOSPC);
        return platform::write_file_atomically(path, bytes);
    }));
    add({"/Björk/a.mp3", "/音楽/b.mp3"});
    session.write_output();
    EXPECT_EQ(read_bytes(favorites()), "precious\r\n");
    const Notice& f = only_notice();
    EXPECT_EQ(f.kind, Notice::Kind::WriteFailed);
    // The notice names the file that failed, which is not the playlist that the output was meant
    // for.
    EXPECT_EQ(f.path, beside);
    EXPECT_EQ(candidates().size(), 2u);
}

// A full disk after the UTF-8 playlist went beside: that file is written (an
// old one replaced), and the message names it besides the failure.
TEST_F(OutputFixture, APlaylistThatFailsAfterItsUtf8OneBesideTellsThatOneWritten) {
    const platform::Encoding sjis("SHIFT_JIS", platform::NameBytes::Utf8);
    session.set_encoding(sjis);
    const std::string beside = desktop + kSeparator + "Favorites.m3u8";
    write_bytes(favorites(), "precious\r\n");
    write_bytes(beside, "old utf-8 list\r\n");
    use_writer(whole_file_writer([&](const std::string& path, std::string_view bytes) {
        if (path == favorites()) return platform::WriteResult::failure(ENOSPC);
        return platform::write_file_atomically(path, bytes);
    }));
    add({"/Björk/a.mp3", "/音楽/b.mp3"});
    const std::vector<std::string> order = candidates();
    session.write_output();
    EXPECT_EQ(read_bytes(favorites()), "precious\r\n");
    EXPECT_EQ(read_bytes(beside), order[0] + "\r\n" + order[1] + "\r\n\r\n");
    const Notice& f = only_notice();
    EXPECT_EQ(f.kind, Notice::Kind::WriteFailed);
    EXPECT_EQ(f.path, favorites());
    EXPECT_EQ(f.beside, beside);
    EXPECT_EQ(f.text(), "ファイルを書き込めませんでした。\n" + favorites() + "\n理由: " + japanese_reason(ENOSPC, platform::error_text(ENOSPC)) +
                            "\n元のファイルはそのままです。リストは消していません。\n"
                            "すべての項目を UTF-8 で次のファイルに書きました。\n" + beside);
    EXPECT_EQ(candidates().size(), 2u) << "the collection is kept for another try";
}

TEST_F(OutputFixture, AStreamGetsNoFileBesideItAndTheLeftOutEntriesAreTold) {
    const platform::Encoding sjis("SHIFT_JIS", platform::NameBytes::Utf8);
    session.set_encoding(sjis);
    std::vector<std::string> streamed;
    RunChoices to_stream;
    to_stream.output_stream = RunChoices::Stream{"-", whole_file_writer([&](const std::string& path, std::string_view bytes) {
                                                     streamed.push_back(path + ":" + std::string(bytes));
                                                     return platform::WriteResult{};
                                                 }),
                                                 files.root()};
    session.start(SettingsUse::CreateIfMissing, 1000, std::move(to_stream));
    view.clear();
    add({"/Björk/a.mp3", "/音楽/b.mp3"});
    session.write_output();
    ASSERT_EQ(streamed.size(), 1u);
    EXPECT_EQ(streamed[0].substr(0, 2), "-:");
    const Notice& done = only_notice();
    EXPECT_EQ(done.unheld, 1u);
    EXPECT_EQ(done.beside, "");
    EXPECT_EQ(done.text(), std::string(kDoneText) + "\n-" + "\n1 件の項目を書き出しました。" +
                               "\nこのシステムの文字コードで書けない文字を含む 1 件の項目は書き出していません。");
}

#ifndef _WIN32
// In a locale that is not UTF-8 the names from the disk are in its encoding
// already: read as UTF-8, 曲名 in EUC-JP would be left out as unwritable and
// "Ã©" in Latin-1 would become "é", the name of a file that does not exist.
// A ".m3u8" is UTF-8 there too: the names' own bytes are decoded.
TEST_F(OutputFixture, AnM3u8InALocaleThatIsNotUtf8HoldsTheNamesInUtf8) {
    const platform::Encoding euc_jp("EUC-JP");
    session.set_encoding(euc_jp);
    const std::string list = in(desktop, "list.m3u8");
    designate(list);
    add({"/\xB6\xCA\xCC\xBE.mp3"});  // 曲名.mp3 in EUC-JP
    session.write_output();
    EXPECT_EQ(read_bytes(list), euc_jp.from_system(at("/\xB6\xCA\xCC\xBE.mp3")) + "\r\n\r\n");
    EXPECT_NE(read_bytes(list).find("曲名.mp3"), std::string::npos);
}

TEST_F(OutputFixture, NamesFromTheDiskAreWrittenByteForByteInALocaleThatIsNotUtf8) {
    struct Case {
        const char* codeset;
        std::string name;     // a name in that encoding
        std::string heading;  // the page's own heading in that encoding
    };
    // The Latin-1 name holds C3 A9, which would also pass for é in UTF-8, and a lone E9, which is
    // not valid UTF-8. Reading it as UTF-8 would thus change or lose it. Latin-1 has no katakana,
    // so the heading there turns into character references such as &#12513; for メ.
    const Case cases[] = {
        {"EUC-JP", "\xB6\xCA\xCC\xBE.mp3", "\xA5\xE1\xA5\xC7\xA5\xA3\xA5\xA2"},  // 曲名.mp3, メディア
        {"ISO-8859-1", "\xC3\xA9t\xE9.mp3", "&#12513;&#12487;&#12451;&#12450;"},           // Ã©té.mp3
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codeset);
        const platform::Encoding encoding(c.codeset);
        session.set_encoding(encoding);
        state().format = OutputFormat::Playlist;
        add({"/" + c.name});
        session.write_output();
        EXPECT_EQ(read_bytes(favorites()), at("/" + c.name) + "\r\n\r\n");
        // The names are written without a conversion, so no character in them can be one that the
        // encoding lacks.
        EXPECT_EQ(only_notice().unheld, 0u);
        EXPECT_EQ(only_notice().written, 1u);

        // The page's own texts are converted, the names are not, and each
        // link is made from the name's own bytes.
        state().format = OutputFormat::HtmlList;
        add({"/" + c.name});
        session.write_output();
        const std::string page = read_bytes(html_path(favorites()));
        EXPECT_NE(page.find("<B>" + c.name + "</B>"), std::string::npos);
        EXPECT_NE(page.find(file_url(at("/" + c.name)) + "\">"), std::string::npos);
        EXPECT_NE(page.find(c.heading), std::string::npos);
    }
}
#endif

TEST(HtmlListWriter, ALongListConvertedPieceByPieceGivesTheBytesOfTheWholePageConverted) {
    // Rows over several pieces, lines left out between them, and characters
    // that Shift_JIS lacks: each piece converts to what the whole page would.
    const platform::Encoding sjis("SHIFT_JIS", platform::NameBytes::Utf8);
    std::vector<std::string> entries;
    HtmlPageInput page;
    page.title = "list.htm";
    page.charset = sjis.html_charset();
    page.footer = built_footer();
    // Numbers divisible by 7 get an ampersand, which the page must escape, the others an emoji
    // that Shift_JIS lacks. After 3, 503, 1003 and 1503 an extra entry with a line break goes into
    // entries but not into page.entries: 2004 go in, 2000 rows are expected and 4 are left out.
    for (int i = 0; i < 2000; ++i) {
        const std::string entry = "/音楽/曲 " + std::to_string(i) + (i % 7 ? " 😀.mp3" : " &.ogg");
        entries.push_back(entry);
        page.entries.push_back(entry);
        if (i % 500 == 3) entries.push_back("/音楽/evil\n" + std::to_string(i) + ".mp3");
    }
    // The writer gets the page as it is made, never whole.
    std::string bytes;
    std::vector<std::size_t> pieces;
    // The writer drives the source: it hands over a function that receives the pieces one after
    // the other and answers true after each. Their sizes are noted along with the joined bytes.
    const FileWriter writer = [&](const std::string&, const platform::ByteSource& source) {
        source([&](std::string_view piece) {
            pieces.push_back(piece.size());
            bytes += piece;
            return true;
        });
        return platform::WriteResult{};
    };
    const WriteOutcome outcome = write_html_list("list.htm", entries, WriteTarget{sjis, writer});
    // Converted here in one go. The joined pieces can equal this only if no cut falls inside a
    // UTF-8 character, as neither half could be converted alone.
    const std::string expected = sjis.to_system(html_page(page), platform::Unheld::CharacterReference);
    // A page that fitted into one piece would make the comparison say nothing about the seams,
    // hence this check of its size first.
    ASSERT_GT(expected.size(), 3 * kHtmlPiece);
    EXPECT_EQ(bytes, expected) << line_diff(expected, bytes);
    EXPECT_GE(pieces.size(), 3u);
    // A piece may run over kHtmlPiece but stays below twice that size, so what is held at a time
    // does not grow with the length of the list.
    EXPECT_LT(*std::max_element(pieces.begin(), pieces.end()), 2 * kHtmlPiece);
    EXPECT_EQ(outcome.written, 2000u);
    EXPECT_EQ(outcome.left_out, 4u);
}

TEST_F(OutputFixture, TheHtmlListWritesWhatTheEncodingLacksAsCharacterReferences) {
    const platform::Encoding sjis("SHIFT_JIS", platform::NameBytes::Utf8);
    session.set_encoding(sjis);
    state().format = OutputFormat::HtmlList;
    add({"/音楽/😀.mp3"});
    session.write_output();
    const std::string page = read_bytes(html_path(favorites()));
    // 128512 is U+1F600 in decimal: the emoji becomes one reference and not two for its UTF-16
    // halves.
    EXPECT_NE(page.find(in(kSeparator + std::string("\x89\xB9\x8A\x79"), "&#128512;.mp3")), std::string::npos);
    // This holds because neither the page's own texts nor the path contain a question mark; one
    // added to the footer, for instance, would fail here.
    EXPECT_EQ(page.find('?'), std::string::npos);
    EXPECT_EQ(only_notice().written, 1u);
    // A page can express the character after all, so the entry counts as written and not as
    // unheld.
    EXPECT_EQ(only_notice().unheld, 0u);
}

TEST_F(OutputFixture, ASecondOutputRequestDuringTheEventsDoesNotOvertakeTheFirst) {
    // A second "いいえ", or any other request for the output step.
    const std::vector<std::function<void()>> second_requests = {
        [&] { session.write_output(); },
        [&] { session.answer(AddFilesAnswer::No); },
    };
    for (const auto& second : second_requests) {
        add({"/music/a.mp3"});
        // The second request arrives while the first output lets events run, after "status
        // Writing" and before its file is written. Were it carried out there, it would write a.mp3
        // and empty the collection, and the first would then replace the file with an empty list.
        // It is dropped, not put off: one Written notice comes.
        view.at_next_events(second);
        session.write_output();
        EXPECT_EQ(read_bytes(favorites()), at("/music/a.mp3") + "\r\n\r\n");
        EXPECT_EQ(view.told(Notice::Kind::Written).size(), 1u);
        EXPECT_FALSE(session.busy());
    }
}

TEST_F(OutputFixture, OptionsChangedDuringTheEventsGovernTheOutput) {
    add({"/music/a.mp3"});
    view.at_next_events([&] {
        session.open_options();
        options().select_format(OutputFormat::HtmlList);
        session.accept_options();
    });
    session.write_output();
    EXPECT_EQ(only_notice().format, OutputFormat::HtmlList);
    EXPECT_FALSE(read_bytes(html_path(favorites())).empty());
    EXPECT_FALSE(file_exists(favorites()));
}

TEST_F(OutputFixture, AnEndingProgramWritesNothingMore) {
    write_bytes(favorites(), "old\r\n");
    add({"/music/a.mp3"});
    // The session ends in the middle of the step, with "status Writing" already shown. The step
    // has to notice this when the events return, before it touches the file or tells anything.
    view.at_next_events([&] { session.end(); });
    session.write_output();
    EXPECT_EQ(read_bytes(favorites()), "old\r\n");
    EXPECT_TRUE(view.notices.empty());
    // A request that comes after the end is turned down as well, with no notice, though the entry
    // was never written.
    session.write_output();
    EXPECT_EQ(read_bytes(favorites()), "old\r\n");
    EXPECT_TRUE(view.notices.empty());
}

TEST_F(OutputFixture, TheOutputStepSettlesThePathFieldFromTheSavePlaceTick) {
    int created = 0;
    bool existed = options().exists();
    // on_change can run without the dialog having been created, so existed keeps the previous
    // state and just a step from absent to present is counted.
    options().on_change = [&] {
        if (options().exists() && !existed) ++created;
        existed = options().exists();
    };
    // Ticked and no browse in this run: the empty text, while the output goes to save_path.
    designate(tree.path("saved.m3u"));
    options().set_save_to_chosen_place(true);
    session.write_output();
    // Field and target differ here: nothing was browsed, so the field is empty, while output_path
    // answers save_path as long as browsed is false.
    EXPECT_EQ(options().path_text(), "");
    EXPECT_FALSE(read_bytes(tree.path("saved.m3u")).empty());

    // Closed: created again hidden and unticked, so the desktop's playlist, whatever use_save_path holds.
    options().close();
    session.write_output();
    ASSERT_TRUE(options().exists());
    EXPECT_FALSE(options().shown());
    EXPECT_FALSE(options().save_to_chosen_place());
    EXPECT_EQ(options().path_text(), favorites());
    // The new dialog's unticked box is not written back to the state, which keeps what designate
    // set.
    EXPECT_TRUE(state().use_save_path);
    // One creation so far: the first output found the dialog in place and used it.
    EXPECT_EQ(created, 1);

    // A desktop path that ends in a separator gives one separator before the name.
    options().close();
    const std::string plain = desktop;
    desktop += kSeparator;
    session.write_output();
    // A separator put in without a look at the end of the folder would stand twice before
    // Favorites.m3u.
    EXPECT_EQ(options().path_text(), in(plain, "Favorites.m3u"));
    EXPECT_EQ(created, 2);
}

}  // namespace
}  // namespace korimba
