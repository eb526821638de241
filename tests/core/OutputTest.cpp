#include <cerrno>
#include <cstring>

#include <gtest/gtest.h>

#include "ChildLock.h"
#include "FileBytes.h"
#include "RecordingOutputHost.h"
#include "ScriptedOptionsHost.h"
#include "TempTree.h"
#include "Unprivileged.h"
#include "core/output/HtmlPage.h"
#include "core/output/KillFile.h"
#include "core/output/Output.h"
#include "core/output/OutputPath.h"
#include "core/output/OutputTexts.h"
#include "platform/MemoryClipboard.h"

namespace korimba {
namespace {

using testing::ChildLock;
using testing::line_diff;
using testing::read_bytes;
using testing::TempTree;
using testing::write_bytes;
using Calls = std::vector<std::string>;

// The calls of an output step that wrote its file and showed its message.
const Calls kWrittenCalls = {"cursor wait", "yield", "cursor default", "caption m3u 作るぞ", "timer off",
                             "status ''", "status '出力完了!!'", "done", "hide frame", "hide label"};

struct OutputFixture : ::testing::Test {
    TempTree tree;
    Collection collection;
    ProgramState state;
    testing::ScriptedOptionsHost options_host;
    SettingsFile settings{tree.path("TOVEN.ini")};
    OptionsDialog options{state, settings, options_host};
    platform::MemoryClipboard clipboard;
    testing::RecordingOutputHost host;
    Output output{collection, state, options, clipboard, host};

    OutputFixture() {
        options_host.desktop = tree.folder("Desktop");
        state.desktop_path = options_host.desktop;
        state.default_file = default_file_in(state.desktop_path);
    }
    void add(const std::vector<std::string>& entries) {
        for (const auto& e : entries) {
            collection.List1.push_front(e);
            collection.List2.insert(e);
        }
    }
    void designate(const std::string& path) {
        state.save_place_flg = 1;
        state.save_path = path;
    }
};

TEST_F(OutputFixture, WritesThePlaylistAndClosesTheCollection) {
    add({"/music/b.wav", "/music/a.mp3"});
    write_bytes(state.default_file, "an older and longer playlist\r\n\r\n");
    clipboard.content = "what the user had";
    output.save_pass();

    const std::string expected = "/music/a.mp3\r\n/music/b.wav\r\n\r\n";
    EXPECT_EQ(read_bytes(state.default_file), expected) << line_diff(expected, read_bytes(state.default_file));
    EXPECT_EQ(host.calls, kWrittenCalls);
    ASSERT_EQ(host.done.size(), 1u);
    EXPECT_EQ(host.done[0].path, state.default_file);
    EXPECT_EQ(host.done[0].message(), kDoneText);
    EXPECT_TRUE(collection.List1.empty());
    EXPECT_TRUE(collection.List2.empty());
    EXPECT_FALSE(clipboard.content.has_value());  // emptied after a playlist
    EXPECT_FALSE(host.ended);
    // save_pass created the dialog hidden, unticked, showing the desktop's playlist.
    ASSERT_TRUE(options.exists());
    EXPECT_FALSE(options.existing()->visible());
    EXPECT_EQ(options.existing()->Text1(), state.default_file);
}

TEST_F(OutputFixture, AnEmptyListWritesCrLfAlone) {
    output.save_pass();
    EXPECT_EQ(read_bytes(state.default_file), "\r\n");
    EXPECT_EQ(host.calls, kWrittenCalls);
}

TEST_F(OutputFixture, TheHtmlListGoesBesideThePlaylistAndTheClipboardKeepsTheText) {
    const std::string folder = tree.folder("lists");
    designate(folder + "/list.M3U");
    write_bytes(folder + "/list.M3U", "playlist\r\n");
    write_bytes(folder + "/list.htm", "old page");
    state.out_type = 0;
    add({"/music/Pop/a.mp3", "/music/b.mp3"});
    output.save_pass();

    HtmlPageInput page;
    page.title = "list.htm";
    page.charset = "UTF-8";
    page.entries = {"/music/b.mp3", "/music/Pop/a.mp3"};
    page.footer = built_footer();
    const std::string expected = html_page(page);
    const std::string written = read_bytes(folder + "/list.htm");
    EXPECT_EQ(written, expected) << line_diff(expected, written);
    EXPECT_EQ(read_bytes(folder + "/list.M3U"), "playlist\r\n");
    EXPECT_EQ(clipboard.content, "/music/b.mp3\r\n/music/Pop/a.mp3\r\n");
    ASSERT_EQ(host.done.size(), 1u);
    EXPECT_TRUE(host.done[0].html);
    EXPECT_EQ(host.done[0].path, folder + "/list.htm");
    EXPECT_TRUE(collection.List2.empty());
}

TEST_F(OutputFixture, APlaylistLockedByAnotherProcessIsNotWrittenAndTheCollectionIsDropped) {
    write_bytes(state.default_file, "held\r\n");
    clipboard.content = "what the user had";
    add({"/music/a.mp3"});
    {
        ChildLock lock(state.default_file, ChildLock::Kind::FlockExclusive);
        output.save_pass();
    }
    EXPECT_EQ(host.in_use, Calls{state.default_file});
    EXPECT_EQ(output.flie_chk_flag, 1);
    EXPECT_EQ(host.calls, (Calls{"in use", "timer off", "hide frame"}));
    EXPECT_EQ(read_bytes(state.default_file), "held\r\n");
    EXPECT_TRUE(collection.List1.empty());
    EXPECT_TRUE(collection.List2.empty());
    EXPECT_EQ(clipboard.content, "what the user had");

    // Once the other program has let go, the next output writes normally.
    host.calls.clear();
    add({"/music/b.mp3"});
    output.save_pass();
    EXPECT_EQ(output.flie_chk_flag, 0);
    EXPECT_EQ(host.calls, kWrittenCalls);
    EXPECT_EQ(read_bytes(state.default_file), "/music/b.mp3\r\n\r\n");
}

TEST_F(OutputFixture, TheHtmlListIsNeverCheckedForBeingInUse) {
    write_bytes(state.default_file, "held\r\n");
    state.out_type = 0;
    ChildLock lock(state.default_file, ChildLock::Kind::FcntlWrite);
    add({"/music/a.mp3"});
    output.save_pass();
    EXPECT_TRUE(host.in_use.empty());
    EXPECT_EQ(output.flie_chk_flag, 0);
    EXPECT_EQ(host.calls, kWrittenCalls);
    EXPECT_FALSE(read_bytes(html_path(state.default_file)).empty());
}

TEST_F(OutputFixture, AFailedWriteKeepsTheOldFileAndTheCollection) {
    write_bytes(state.default_file, "precious\r\n");
    state.auto_end_flg = 1;  // no quitting after a failure
    output.set_file_writer([](const std::string& path, std::string_view bytes) {
        std::size_t room = 3;  // a disk that fills up
        return platform::write_file_atomically(path, bytes, [&](int fd, const char* data, std::size_t size) -> long {
            if (room == 0) {
                errno = ENOSPC;
                return -1;
            }
            const std::size_t n = std::min(room, size);
            room -= n;
            return ::write(fd, data, n);
        });
    });
    add({"/music/a.mp3", "/music/b.mp3"});
    output.save_pass();

    EXPECT_EQ(read_bytes(state.default_file), "precious\r\n");
    ASSERT_EQ(host.failures.size(), 1u);
    const OutputFailure& f = host.failures[0];
    EXPECT_EQ(f.kind, OutputFailure::Kind::WriteFailed);
    EXPECT_EQ(f.path, state.default_file);
    EXPECT_EQ(f.error, ENOSPC);
    EXPECT_NE(f.message().find(state.default_file), std::string::npos);
    EXPECT_NE(f.message().find(std::strerror(ENOSPC)), std::string::npos);
    EXPECT_EQ(f.title(), kWriteFailedTitle);
    EXPECT_EQ(collection.List2.size(), 2u);
    EXPECT_EQ(collection.List1.size(), 2u);
    EXPECT_TRUE(host.done.empty());
    EXPECT_FALSE(host.ended);
    EXPECT_EQ(host.calls.back(), "failure");

    // The user fixes the cause and writes again: the kept collection arrives.
    output.set_file_writer([](const std::string& path, std::string_view bytes) {
        return platform::write_file_atomically(path, bytes);
    });
    output.save_pass();
    EXPECT_EQ(read_bytes(state.default_file), "/music/a.mp3\r\n/music/b.mp3\r\n\r\n");
    EXPECT_TRUE(host.ended);
}

TEST_F(OutputFixture, AMissingFolderIsReportedWithTheFileAndTheReason) {
    designate(tree.path("missing/list.m3u"));
    add({"/music/a.mp3"});
    output.save_pass();
    ASSERT_EQ(host.failures.size(), 1u);
    EXPECT_EQ(host.failures[0].path, tree.path("missing/list.m3u"));
    EXPECT_EQ(host.failures[0].error, ENOENT);
    EXPECT_EQ(collection.List2.size(), 1u);
}

TEST_F(OutputFixture, AnUnwritableFolderKeepsTheOldPlaylist) {
    ::chmod(tree.root().c_str(), 0755);
    const std::string folder = tree.folder("ro");
    designate(folder + "/list.m3u");
    write_bytes(folder + "/list.m3u", "old\r\n");
    ::chmod((folder + "/list.m3u").c_str(), 0644);
    ::chmod(folder.c_str(), 0555);
    add({"/music/a.mp3"});
    const int code = testing::run_unprivileged([&] {
        output.save_pass();
        if (host.failures.size() != 1 || host.failures[0].error != EACCES) return 1;
        if (collection.List2.size() != 1) return 2;
        return read_bytes(folder + "/list.m3u") == "old\r\n" ? 0 : 3;
    });
    EXPECT_EQ(code, 0);
}

TEST_F(OutputFixture, AnEmptyOutputPathAsksForASaveLocationAndKeepsEverything) {
    state.save_place_flg = 1;
    state.select_flg = -1;  // a browse that was cancelled before any choice
    clipboard.content = "what the user had";
    add({"/music/a.mp3"});
    output.save_pass();
    ASSERT_EQ(host.failures.size(), 1u);
    EXPECT_EQ(host.failures[0].kind, OutputFailure::Kind::NoPath);
    EXPECT_EQ(host.failures[0].message(), "保存場所を指定してください");
    EXPECT_EQ(host.failures[0].title(), "保存場所を指定してください");
    EXPECT_EQ(collection.List2.size(), 1u);
    EXPECT_EQ(clipboard.content, "what the user had");
    EXPECT_EQ(std::count(host.calls.begin(), host.calls.end(), "yield"), 0);
}

TEST_F(OutputFixture, EntriesWithLineBreaksAreLeftOutAndTheUserIsTold) {
    add({"/music/a.mp3", "/music/evil\n/etc/passwd.mp3", "/music/c\r.mp3"});
    output.save_pass();
    EXPECT_EQ(read_bytes(state.default_file), "/music/a.mp3\r\n\r\n");
    ASSERT_EQ(host.done.size(), 1u);
    EXPECT_EQ(host.done[0].written, 1u);
    EXPECT_EQ(host.done[0].left_out, 2u);
    EXPECT_EQ(host.done[0].message(), std::string(kDoneText) + "\n改行を含む 2 件の項目は書き出していません。");

    state.out_type = 0;
    add({"/music/a.mp3", "/music/evil\n.mp3"});
    output.save_pass();
    const std::string page = read_bytes(html_path(state.default_file));
    EXPECT_EQ(page.find("evil"), std::string::npos);
    EXPECT_EQ(host.done.back().left_out, 1u);
}

TEST_F(OutputFixture, TheAutomaticQuitShowsNoMessageUnlessEntriesWereLeftOut) {
    state.auto_end_flg = 1;
    add({"/music/a.mp3"});
    output.save_pass();
    EXPECT_EQ(host.calls, (Calls{"cursor wait", "yield", "cursor default", "caption m3u 作るぞ", "timer off",
                                 "status ''", "status '出力完了!!'", "end"}));
    EXPECT_TRUE(host.done.empty());

    host.calls.clear();
    add({"/music/a\n.mp3"});
    output.save_pass();
    EXPECT_EQ(host.calls.back(), "end");
    ASSERT_EQ(host.done.size(), 1u);
    EXPECT_EQ(host.done[0].left_out, 1u);
}

TEST_F(OutputFixture, AClipboardThatCannotBeUsedChangesNothingAboutTheFile) {
    clipboard.usable = false;
    add({"/music/a.mp3"});
    output.save_pass();
    EXPECT_EQ(read_bytes(state.default_file), "/music/a.mp3\r\n\r\n");
    EXPECT_EQ(host.calls, kWrittenCalls);
}

TEST_F(OutputFixture, ALongListIsWrittenWholeAndTheClipboardGetsTheListText) {
    std::vector<std::string> entries;
    for (int i = 0; i < 3000; ++i) {
        std::string e = "/music/" + std::string(static_cast<std::size_t>(i % 97), 'x') + "曲 " + std::to_string(i);
        if (i % 500 == 7) e += "\n";
        entries.push_back(e + ".mp3");
    }
    add(entries);
    std::string list;  // in list order, the entries without a line break, each with CR LF
    for (const auto& e : collection.List2.entries())
        if (e.find('\n') == std::string::npos) list += e + "\r\n";
    std::vector<std::string> written;
    output.set_file_writer([&](const std::string& path, std::string_view bytes) {
        written.emplace_back(bytes);
        return platform::write_file_atomically(path, bytes);
    });
    output.save_pass();
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0], list + "\r\n") << line_diff(list + "\r\n", written[0]);
    EXPECT_EQ(read_bytes(state.default_file), list + "\r\n");
    EXPECT_EQ(host.done.at(0).written, 2994u);
    EXPECT_EQ(host.done.at(0).left_out, 6u);

    // The HTML list leaves the same list text on the clipboard.
    state.out_type = 0;
    add(entries);
    output.save_pass();
    EXPECT_EQ(clipboard.content, list);
    EXPECT_EQ(written.size(), 2u);
}

TEST_F(OutputFixture, FilesAreWrittenInTheSystemsEncodingAndTheClipboardGetsUtf8) {
    const platform::Encoding sjis("SHIFT_JIS");
    output.set_encoding(sjis);
    add({"/音楽/a.mp3"});
    output.save_pass();
    EXPECT_EQ(read_bytes(state.default_file), "/\x89\xB9\x8A\x79/a.mp3\r\n\r\n");

    state.out_type = 0;
    add({"/音楽/a.mp3"});
    output.save_pass();
    EXPECT_EQ(clipboard.content, "/音楽/a.mp3\r\n");
    const std::string page = read_bytes(html_path(state.default_file));
    EXPECT_NE(page.find("charset=x-sjis"), std::string::npos);
    EXPECT_NE(page.find("/\x89\xB9\x8A\x79/a.mp3"), std::string::npos);
}

TEST_F(OutputFixture, ASecondOutputRequestDuringTheYieldDoesNotOvertakeTheFirst) {
    add({"/music/a.mp3"});
    host.on_yield = [&] { output.save_pass(); };  // a second "いいえ"
    output.save_pass();
    EXPECT_EQ(read_bytes(state.default_file), "/music/a.mp3\r\n\r\n");
    EXPECT_EQ(host.done.size(), 1u);
    EXPECT_FALSE(output.busy());
}

TEST_F(OutputFixture, OptionsChangedDuringTheYieldGovernTheOutput) {
    add({"/music/a.mp3"});
    host.on_yield = [&] { options.form().select_Option2(); };
    output.save_pass();
    EXPECT_TRUE(host.done.at(0).html);
    EXPECT_FALSE(read_bytes(html_path(state.default_file)).empty());
    EXPECT_FALSE(file_exists(state.default_file));
}

TEST_F(OutputFixture, AnEndingProgramWritesNothingMore) {
    write_bytes(state.default_file, "old\r\n");
    add({"/music/a.mp3"});
    host.on_yield = [&] { output.abort(); };
    output.save_pass();
    EXPECT_EQ(read_bytes(state.default_file), "old\r\n");
    EXPECT_TRUE(host.done.empty());
    output.save_pass();
    EXPECT_EQ(read_bytes(state.default_file), "old\r\n");
}

TEST_F(OutputFixture, SavePassWritesThePathFieldFromCheck1) {
    // Ticked and no browse in this run: the empty text, while the output goes to save_path.
    designate(tree.path("saved.m3u"));
    options.form().set_Check1(1);
    output.save_pass();
    EXPECT_EQ(options.existing()->Text1(), "");
    EXPECT_FALSE(read_bytes(tree.path("saved.m3u")).empty());

    // Closed: recreated hidden and unticked, so the desktop's playlist, whatever save_place_flg holds.
    options.close();
    output.save_pass();
    ASSERT_TRUE(options.exists());
    EXPECT_EQ(options.existing()->Check1(), 0);
    EXPECT_EQ(options.existing()->Text1(), state.desktop_path + "/Favorites.m3u");
    EXPECT_EQ(state.save_place_flg, 1);
    EXPECT_EQ(options_host.created, 2);

    // A desktop path that ends in "/" gives one "/" before the name.
    options.close();
    options_host.desktop = state.desktop_path + "/";
    output.save_pass();
    EXPECT_EQ(options.existing()->Text1(), state.desktop_path + "Favorites.m3u");
}

// Stands in for the main window's intake side: its output step is the Output.
class OutputtingIntakeHost : public IntakeHost {
public:
    Output* output = nullptr;
    int kakunin_calls = 0;
    void set_caption(const std::string&) override {}
    void set_timer_enabled(bool) override {}
    void hide_status_frame() override {}
    void set_status_text(const std::string&) override {}
    void kakunin() override { ++kakunin_calls; }
    void save_pass() override { output->save_pass(); }
    void yield() override {}
};

TEST_F(OutputFixture, DropsArrivingDuringTheOutputWaitAndAreWrittenAfterIt) {
    const std::string first = tree.file("First/a.mp3");
    const std::string second = tree.file("Second/b.mp3");
    collection.Text3 = "1990/01/01 00:00:00";
    state.no_add_chk_flg = 1;
    OutputtingIntakeHost intake_host;
    intake_host.output = &output;
    Intake intake(collection, state, intake_host);

    std::vector<std::string> written;
    host.on_yield = [&] { intake.drop(std::vector<std::string>{tree.path("Second")}); };
    output.set_file_writer([&](const std::string& path, std::string_view bytes) {
        written.emplace_back(bytes);
        return platform::write_file_atomically(path, bytes);
    });
    intake.drop(std::vector<std::string>{tree.path("First")});

    EXPECT_EQ(written, (std::vector<std::string>{first + "\r\n\r\n", second + "\r\n\r\n"}));
    EXPECT_EQ(host.done.size(), 2u);
    EXPECT_TRUE(collection.List2.empty());

    // The confirmation's "いいえ" wraps its output step the same way.
    host.on_yield = [&] { intake.drop(std::vector<std::string>{tree.path("First")}); };
    state.no_add_chk_flg = 0;
    collection.List2.insert(second);
    intake.run_exclusive([&] { output.save_pass(); });
    EXPECT_EQ(written.at(2), second + "\r\n\r\n");
    EXPECT_EQ(intake_host.kakunin_calls, 1);  // the waiting drop was taken in afterwards
    EXPECT_EQ(collection.List2.entries(), std::vector<std::string>{first});
}

}  // namespace
}  // namespace korimba
