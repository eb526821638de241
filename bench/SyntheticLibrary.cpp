/*
 * Plans a media library as a flat list of entries, all drawn from one seed, and can then count,
 * build and date it. The constructor lets a planner append whole groups of folders and files until
 * the target is met, then links back to entries already listed; a folder stands ahead of what it
 * holds. The selection count comes from that list alone, without touching the disk. On disk,
 * create() must run before set_times(), since adding a file to a folder renews the folder's time.
 * One draw more, fewer or moved changes the plan that follows it.
 */
#include "bench/SyntheticLibrary.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <initializer_list>
#include <random>
#include <set>
#include <stdexcept>
#include <string_view>

#include "core/collection/MediaTypes.h"

namespace korimba::bench {
namespace {

constexpr std::int64_t kDay = 86400;
constexpr std::int64_t kTenYears = 3652 * kDay;
constexpr std::int64_t kMark = 1000 * kDay;  // the selection's cut-off
// Half a day either side of the mark: a walk that reads the clock a few hours after set_times()
// was given its time still selects the same files.
constexpr std::int64_t kClear = kDay / 2;    // no last write this close to it

// Only the engine's raw output is used: std::mt19937_64 is the same sequence
// everywhere, the standard distributions are not.
class Rng {
public:
    explicit Rng(std::uint64_t seed) : engine_(seed) {}
    // `n` must not be 0, as the remainder would be undefined. Each call takes one number from the
    // engine.
    std::size_t below(std::size_t n) { return static_cast<std::size_t>(engine_() % n); }
    // Both ends can come up: between(10, 15) is 10 + below(6), so 10 to 15. `lo` must not exceed
    // `hi`, or the unsigned difference wraps.
    std::size_t between(std::size_t lo, std::size_t hi) { return lo + below(hi - lo + 1); }
    bool percent(unsigned p) { return below(100) < p; }
    template <std::size_t N>
    std::string pick(const std::array<std::string_view, N>& pool) {
        return std::string(pool[below(N)]);
    }
    std::int64_t age() { return static_cast<std::int64_t>(engine_() % static_cast<std::uint64_t>(kTenYears)); }

private:
    std::mt19937_64 engine_;
};

struct Weighted {
    std::string_view value;
    // A share of the pool's sum, not a percentage: the audio formats add up to 93, so the 40 of
    // .mp3 is about 43 in 100.
    unsigned weight;
};

template <std::size_t N>
std::string_view pick_weighted(Rng& rng, const std::array<Weighted, N>& pool) {
    unsigned total = 0;
    for (const auto& w : pool) total += w.weight;
    // With a total of 93 the roll is 0 to 92. A roll of 45 is past the 40 of .mp3, leaves 5, and 5
    // is below the 10 of .flac, which is returned.
    auto roll = static_cast<unsigned>(rng.below(total));
    for (const auto& w : pool) {
        if (roll < w.weight) return w.value;
        roll -= w.weight;
    }
    return pool.back().value;
}

// Album formats: mostly media, some that are not (".flac", ".m4a", ...).
constexpr std::array<Weighted, 23> kAudioFormats = {{
    {".mp3", 40}, {".flac", 10}, {".wma", 8}, {".ogg", 6}, {".m4a", 6}, {".wav", 4}, {".opus", 2},
    {".aiff", 2}, {".aif", 1},   {".mp2", 1}, {".mpa", 1}, {".mpga", 1}, {".au", 1}, {".ra", 1},
    {".rm", 1},   {".ram", 1},   {".mid", 1}, {".midi", 1}, {".rmi", 1}, {".ogm", 1}, {".mp1", 1},
    {".ape", 1},  {".mpv2", 1},
}};
constexpr std::array<std::string_view, 17> kVideoFormats = {
    ".avi", ".mp4", ".mov", ".mpg", ".mpeg", ".mpe", ".m1v", ".m2v", ".mp2v",
    ".mpv", ".wmv", ".asf", ".m4e", ".rmp",  ".mkv", ".webm", ".m2ts",
};
constexpr std::array<std::string_view, 3> kPodcastFormats = {".mp3", ".m4a", ".ogg"};

// Names that must not be taken for media files.
constexpr std::array<std::string_view, 10> kLookAlikeEndings = {
    ".mp3x", " mp3", "mp3", ".mp3.bak", ".MP3.part", ".m3u8", ".wav.asd", ".flac", ".mp4a", ".ogg~",
};

constexpr std::array<std::string_view, 25> kAdjectives = {
    "Blue",   "Silver", "Midnight", "Electric", "Golden",  "Quiet",   "Northern", "Paper", "Velvet",
    "Crystal", "Wild",  "Broken",   "Hollow",   "Neon",    "Lazy",    "Secret",   "Lonely", "Burning",
    "Frozen", "Distant", "Little",  "Big",      "Strange", "Lucky",   "Red",
};
constexpr std::array<std::string_view, 25> kNouns = {
    "Owls",   "Harbor", "Engine", "Garden", "Lights",  "Rivers",  "Machines", "Foxes",   "Echoes",
    "Satellites", "Radio", "Summer", "Ocean", "Mountain", "Highway", "Window", "Mirror", "Station",
    "Thunder", "Shadows", "Daisy", "Wolves", "Parade", "Signal", "Avenue",
};
constexpr std::array<std::string_view, 20> kFirstNames = {
    "Anna", "Ben", "Carla", "David", "Elena", "Frank", "Grace", "Henry", "Iris", "Jack",
    "Kate", "Leo", "Maya",  "Nina",  "Oscar", "Paul",  "Rosa",  "Sam",   "Tom",  "Vera",
};
constexpr std::array<std::string_view, 20> kLastNames = {
    "Adams", "Baker", "Carter", "Diaz",  "Evans", "Fischer", "Garcia", "Hughes", "Ito",   "Jensen",
    "Kowalski", "Lopez", "Moreau", "Novak", "O'Brien", "Park", "Quinn", "Rossi", "Sato", "Tanaka",
};
constexpr std::array<std::string_view, 10> kVerbs = {
    "Running", "Falling", "Dancing", "Waiting", "Dreaming", "Walking", "Driving", "Flying", "Singing", "Leaving",
};
constexpr std::array<std::string_view, 7> kPrepositions = {
    "Through", "Into", "Under", "Over", "Across", "Beyond", "Around",
};
constexpr std::array<std::string_view, 15> kJapaneseArtists = {
    "青空楽団", "月見草", "星野ひかり", "さくらんぼ合唱団", "夜明けのカルテット", "カワセミ", "風の旅人",
    "森の音楽隊", "しろくまバンド", "ミナト電子", "雨宮れん", "東京ネオン", "はなび", "ゆめみ堂", "虹色ポップス",
};
constexpr std::array<std::string_view, 12> kJapaneseAlbums = {
    "夏の終わり", "はじまりの歌", "東京の夜", "雨上がり", "第2章", "ひかり",
    "旅の途中", "冬の星座", "青い鳥", "ベスト・セレクション", "ライブ 2019", "記憶のかけら",
};
constexpr std::array<std::string_view, 16> kJapaneseTracks = {
    "さよなら", "ありがとう", "夢の中で", "星空",   "桜",     "帰り道",         "海へ",     "朝焼け",
    "月の光",   "約束",       "ふたりの時間", "恋するメロディー", "風になる", "雪の日", "オープニング", "エンディング",
};
constexpr std::array<std::string_view, 8> kAccentedArtists = {
    "Café Lumière", "Les Étoiles Filantes", "Müller & Söhne", "Niño Azul",
    "Åsa Lindqvist", "Zoë and the Fjords", "Orquesta Añil", "Chloé Marchand",
};
constexpr std::array<std::string_view, 8> kTrackSuffixes = {
    " (Live)", " (Remix)", " (Radio Edit)", " Pt. 2", " (Acoustic)", " (Demo)", " (Reprise)", " (2011 Remaster)",
};
constexpr std::array<std::string_view, 6> kCovers = {
    "cover.jpg", "Cover.jpg", "folder.jpg", "Folder.JPG", "front.png", "AlbumArtSmall.jpg",
};

// Joins parts in the order written: the operands of "+" may be evaluated in
// any order, which would make the draws, and so the library, compiler-specific.
std::string cat(std::initializer_list<std::string> parts) {
    std::string out;
    for (const auto& p : parts) out += p;
    return out;
}

// Zero-padded numbers, as track and episode numbers are written.
std::string padded(std::size_t n, std::size_t width) {
    std::string digits = std::to_string(n);
    if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
    return digits;
}
std::string two_digits(std::size_t n) { return padded(n, 2); }
std::string three_digits(std::size_t n) { return padded(n, 3); }

// An extension in the album's case: lower, upper, or each letter at random.
enum class CaseStyle { Lower, Upper, Mixed };

std::string in_case(std::string_view ext, CaseStyle style, Rng& rng) {
    std::string out(ext);
    for (char& c : out) {
        // Only Mixed draws, and it does so for each character, the dot and digits included: .mp3
        // takes four draws although only m and p can change. Testing for a letter first would
        // shift the draws that follow.
        const bool raise = style == CaseStyle::Upper || (style == CaseStyle::Mixed && rng.percent(50));
        if (raise && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
}

// Keeps a last write clear of the 1000-day mark.
std::int64_t clear_of_mark(std::int64_t age) {
    if (age < 0) age = 0;
    if (age >= kTenYears) age = kTenYears - 1;
    // Moves the age a whole day further on the side it is already on: 10,000 seconds short of the
    // mark's 86,400,000, an age of 86,390,000 becomes 86,303,600. The mark itself counts as old
    // and moves to 1001 days. Only the 1000-day cut gets this gap, so a count for another number
    // of days can turn on a few seconds.
    if (age > kMark - kClear && age < kMark + kClear) age += age < kMark ? -kDay : kDay;
    return age;
}

// The plan under construction.
class Planner {
public:
    Planner(std::size_t target, std::uint64_t seed) : target_(target), rng_(seed) {}

    void run(std::vector<LibraryEntry>& out) {
        out_ = &out;
        // Groups are added whole, so the last one may overshoot the target. Each adds at least one
        // file, which ends the loop; a target of 0 plans nothing at all, as favourites() then
        // finds no tracks.
        while (files_ < target_) {
            const auto roll = rng_.below(100);
            if (roll < 84) artist();
            else if (roll < 88) compilation();
            else if (roll < 91) soundtrack();
            else if (roll < 95) videos();
            else podcast();
        }
        // Last, because its links pick from the tracks of the whole plan; the entries it adds come
        // on top of the target.
        favourites();
    }
    std::size_t files() const { return files_; }

private:
    std::size_t folder(const std::string& path, std::int64_t age) {
        out_->push_back({LibraryEntry::Kind::Folder, path, {}, 0, clear_of_mark(age)});
        // An index rather than a pointer: the list may move its entries in memory as it grows.
        return out_->size() - 1;
    }
    std::size_t file(const std::string& path, std::int64_t age) {
        out_->push_back({LibraryEntry::Kind::File, path, {}, 0, clear_of_mark(age)});
        ++files_;
        return out_->size() - 1;
    }
    // A file of an album: written within an hour of the album's time.
    std::size_t album_file(const std::string& path, std::int64_t album_age) {
        // The offset is added to the album's unadjusted age, so an album that spans the mark is
        // split: its files land about a day to either side.
        return file(path, album_age + static_cast<std::int64_t>(rng_.below(3600)));
    }

    // `name`, or "name 2", "name 3", ... if the folder already holds it.
    static std::string unique(std::set<std::string>& taken, std::string name) {
        if (taken.insert(name).second) return name;
        // The numbered name is recorded as well: a third "Daisy" finds "Daisy" and "Daisy 2" taken
        // and becomes "Daisy 3".
        for (int n = 2;; ++n) {
            std::string numbered = name + " " + std::to_string(n);
            if (taken.insert(numbered).second) return numbered;
        }
    }

    std::string artist_name(bool& japanese) {
        japanese = false;
        const auto roll = rng_.below(100);
        std::string name;
        if (roll < 30) name = cat({"The ", rng_.pick(kAdjectives), " ", rng_.pick(kNouns)});
        else if (roll < 55) name = cat({rng_.pick(kFirstNames), " ", rng_.pick(kLastNames)});
        else if (roll < 65) name = cat({rng_.pick(kAdjectives), " ", rng_.pick(kNouns)});
        else if (roll < 73) name = cat({rng_.pick(kNouns), " ", std::to_string(rng_.between(1, 2024))});
        else if (roll < 78) name = "DJ " + rng_.pick(kFirstNames);
        else if (roll < 83)
            name = cat({rng_.pick(kFirstNames), " ", rng_.pick(kLastNames), " & the ", rng_.pick(kNouns)});
        else if (roll < 95) {
            name = rng_.pick(kJapaneseArtists);
            japanese = true;
        } else name = rng_.pick(kAccentedArtists);
        return name;
    }

    std::string album_title(bool japanese) {
        if (japanese && rng_.percent(70)) return rng_.pick(kJapaneseAlbums);
        switch (rng_.below(6)) {
            case 0: return cat({rng_.pick(kAdjectives), " ", rng_.pick(kNouns)});
            case 1: return "Live at the " + rng_.pick(kNouns);
            case 2: return "Songs for " + rng_.pick(kFirstNames);
            case 3: return std::to_string(rng_.between(1, 99));
            case 4: return "Greatest Hits Vol. " + std::to_string(rng_.between(1, 12));
            default: return rng_.pick(kNouns);
        }
    }

    std::string track_title(bool japanese) {
        std::string title;
        // For a Japanese artist 70 in 100 titles stop here. What is left splits 40, 30 and 30, as
        // the percent(50) below halves the remaining 60.
        if (japanese && rng_.percent(70)) title = rng_.pick(kJapaneseTracks);
        else if (rng_.percent(40)) title = cat({rng_.pick(kAdjectives), " ", rng_.pick(kNouns)});
        else if (rng_.percent(50))
            title = cat({rng_.pick(kVerbs), " ", rng_.pick(kPrepositions), " the ", rng_.pick(kNouns)});
        else title = rng_.pick(kNouns);
        if (rng_.percent(12)) title += rng_.pick(kTrackSuffixes);
        if (rng_.percent(4)) title += cat({" (feat. ", rng_.pick(kFirstNames), " ", rng_.pick(kLastNames), ")"});
        return title;
    }

    // One album in `dir`: tracks (maybe on several discs), extras, look-alikes.
    void album(const std::string& dir, std::size_t folder_index, const std::string& performer, bool japanese,
               bool compilation) {
        // One base age, format, case style and naming scheme serve the whole album; Mixed case
        // still comes out differently from track to track.
        const std::int64_t age = rng_.age();
        std::set<std::string> names;
        const std::string_view format = pick_weighted(rng_, kAudioFormats);
        const auto case_roll = rng_.below(100);
        const CaseStyle style = case_roll < 75 ? CaseStyle::Lower : case_roll < 88 ? CaseStyle::Upper : CaseStyle::Mixed;
        const auto naming = rng_.below(10);
        // Two draws when the first succeeds: 40 compilations in 100, and 12 other albums in 100,
        // get 2 or 3 discs. With one disc the tracks lie straight in `dir`.
        const std::size_t discs = rng_.percent(compilation ? 40 : 12) ? rng_.between(2, 3) : 1;
        const bool forks = rng_.percent(3);  // "._" files left by a Mac: media by name, never selected
        const bool flac = format == ".flac";

        for (std::size_t disc = 1; disc <= discs; ++disc) {
            std::string disc_dir = dir;
            if (discs > 1) {
                // Drawn anew for each disc, so an album may hold both "Disc 1" and "CD2".
                disc_dir += rng_.percent(80) ? "/Disc " + std::to_string(disc) : "/CD" + std::to_string(disc);
                folder(disc_dir, age);
            }
            std::set<std::string> disc_names;
            const std::size_t tracks = rng_.between(10, 15);
            for (std::size_t t = 1; t <= tracks; ++t) {
                std::string title = track_title(japanese);
                if (compilation) title = cat({rng_.pick(kFirstNames), " ", rng_.pick(kLastNames), " - ", title});
                std::string stem;
                // Of the ten values drawn, one gives the bare title, the only scheme that needs
                // unique() for repeats; three give "01 - Title" and four "01 Title".
                switch (naming) {
                    case 0: stem = title; break;
                    case 1: stem = performer + " - " + two_digits(t) + " - " + title; break;
                    case 2: stem = std::to_string(disc) + "-" + two_digits(t) + " " + title; break;
                    case 3: case 4: case 5: stem = two_digits(t) + " - " + title; break;
                    default: stem = two_digits(t) + " " + title; break;
                }
                const std::string name = unique(disc_names, stem) + in_case(format, style, rng_);
                const std::size_t index = album_file(disc_dir + "/" + name, age);
                // Remembered whatever the format, so a favourite may point at a .flac track; the
                // companions and look-alikes below are left out.
                tracks_.push_back(index);
                if (forks) album_file(disc_dir + "/._" + name, age);
                if (rng_.percent(2))
                    album_file(disc_dir + "/" + stem + rng_.pick(kLookAlikeEndings), age);
            }
            if (flac) {
                album_file(disc_dir + "/" + performer + " - Disc " + std::to_string(disc) + ".cue", age);
                album_file(disc_dir + "/" + performer + " - Disc " + std::to_string(disc) + ".log", age);
            }
        }
        if (rng_.percent(70)) album_file(dir + "/" + rng_.pick(kCovers), age);
        if (rng_.percent(15)) album_file(dir + "/" + unique(names, "album") + ".nfo", age);
        if (rng_.percent(15)) album_file(dir + "/" + unique(names, "00 - playlist") + ".m3u", age);
        if (rng_.percent(8)) album_file(dir + "/notes.txt", age);
        if (rng_.percent(5)) {
            folder(dir + "/Artwork", age);
            album_file(dir + "/Artwork/Front.jpg", age);
            album_file(dir + "/Artwork/Back.jpg", age);
            album_file(dir + "/Artwork/CD.png", age);
        }
        albums_.push_back({folder_index, discs});
    }

    void artist() {
        bool japanese = false;
        const std::string name = unique(root_names_, artist_name(japanese));
        const std::int64_t age = rng_.age();
        folder(name, age);
        if (rng_.percent(40)) file(name + "/artist.jpg", age);
        if (rng_.percent(8)) file(name + "/Biography.txt", age);
        if (rng_.percent(10)) {
            const std::string single = name + "/Single - " + track_title(japanese) + ".mp3";
            tracks_.push_back(file(single, rng_.age()));
        }
        std::set<std::string> albums;
        const std::size_t count = rng_.between(1, 6);
        for (std::size_t a = 0; a < count; ++a) {
            std::string title = album_title(japanese);
            if (rng_.percent(60)) title = std::to_string(rng_.between(1965, 2024)) + " - " + title;
            // A folder named like a media file is walked, never reported.
            if (rng_.percent(3)) title += rng_.percent(50) ? " Bootleg.mp3" : " Session.WAV";
            const std::string dir = name + "/" + unique(albums, title);
            // The folder's age is a draw of its own, unrelated to that of the files in it: a walk
            // that judged a folder by its time would miss recent files.
            album(dir, folder(dir, rng_.age()), name, japanese, false);
        }
    }

    void compilation() {
        if (!various_) various_ = folder("Various Artists", rng_.age());
        const std::string dir = "Various Artists/" + unique(various_names_, album_title(false));
        album(dir, folder(dir, rng_.age()), "Various Artists", false, true);
    }

    void soundtrack() {
        if (!soundtracks_) soundtracks_ = folder("Soundtracks", rng_.age());
        const std::string title = cat({rng_.pick(kAdjectives), " ", rng_.pick(kNouns), " (Original Soundtrack)"});
        const std::string dir = "Soundtracks/" + unique(soundtrack_names_, title);
        const std::size_t folder_index = folder(dir, rng_.age());
        const bool japanese = rng_.percent(20);
        album(dir, folder_index, "Soundtrack", japanese, false);
    }

    void videos() {
        if (!videos_) videos_ = folder("Videos", rng_.age());
        const std::string dir = "Videos/" + unique(video_names_, cat({rng_.pick(kAdjectives), " ", rng_.pick(kNouns)}));
        folder(dir, rng_.age());
        // Seven in ten keep their episodes straight in `dir`; the rest get 2 to 4 season folders,
        // with one base age per season for the episodes.
        const std::size_t seasons = rng_.percent(30) ? rng_.between(2, 4) : 1;
        for (std::size_t s = 1; s <= seasons; ++s) {
            std::string season_dir = dir;
            if (seasons > 1) {
                season_dir += "/Season " + std::to_string(s);
                folder(season_dir, rng_.age());
            }
            const std::int64_t age = rng_.age();
            const std::size_t episodes = rng_.between(3, 12);
            for (std::size_t e = 1; e <= episodes; ++e) {
                const std::string stem = cat({"S", two_digits(s), "E", two_digits(e), " ", track_title(false)});
                const auto case_roll = rng_.below(10);
                const CaseStyle style = case_roll < 7 ? CaseStyle::Lower : case_roll < 9 ? CaseStyle::Upper : CaseStyle::Mixed;
                tracks_.push_back(album_file(season_dir + "/" + stem + in_case(rng_.pick(kVideoFormats), style, rng_), age));
                if (rng_.percent(40)) album_file(season_dir + "/" + stem + ".srt", age);
                if (rng_.percent(20)) album_file(season_dir + "/" + stem + ".nfo", age);
            }
        }
    }

    void podcast() {
        if (!podcasts_) podcasts_ = folder("Podcasts", rng_.age());
        const std::string dir = "Podcasts/" + unique(podcast_names_, "The " + rng_.pick(kNouns) + " Show");
        folder(dir, rng_.age());
        const std::string format = rng_.pick(kPodcastFormats);
        const std::size_t years = rng_.between(2, 5);
        const std::size_t first_year = rng_.between(2012, 2020);
        // Runs on across the years: 20 episodes in the first year make the next year's first
        // "Episode 021". At most 5 times 20 come about, so three digits hold them all.
        std::size_t episode = 1;
        for (std::size_t y = 0; y < years; ++y) {
            const std::string year_dir = dir + "/" + std::to_string(first_year + y);
            folder(year_dir, rng_.age());
            const std::size_t count = rng_.between(8, 20);
            for (std::size_t e = 0; e < count; ++e, ++episode) {
                const std::string name = year_dir + "/Episode " + three_digits(episode) + " - " + track_title(false);
                tracks_.push_back(file(name + format, rng_.age()));
            }
        }
        file(dir + "/feed.xml", rng_.age());
    }

    // Links: favourites pointing at tracks, one that points nowhere, and one
    // folder link to an album (which a walk that follows links sees twice).
    void favourites() {
        if (tracks_.empty()) return;
        folder("Favourites", rng_.age());
        std::set<std::string> names;
        // One link for every 50 tracks and one more: 1000 tracks give 21, and from 9950 on the cap
        // of 200 holds.
        const std::size_t count = std::min<std::size_t>(200, tracks_.size() / 50 + 1);
        for (std::size_t k = 0; k < count; ++k) {
            const std::size_t target = tracks_[rng_.below(tracks_.size())];
            // Refers into the list itself, so it is good only until push_back, which may move the
            // entries; the new entry is built from copies before that.
            const std::string& target_path = (*out_)[target].path;
            // The number of a repeat follows the extension, as in "Song.mp3 2", and
            // expected_selection() judges the link by that whole name.
            const std::string name = unique(names, target_path.substr(target_path.rfind('/') + 1));
            // Its own time on the other side of the mark from its target's.
            const std::int64_t own = (*out_)[target].age_seconds < kMark ? kMark + kDay + rng_.age() % (900 * kDay)
                                                                          : rng_.age() % (900 * kDay);
            // "../" climbs out of Favourites, because target paths count from the library's root.
            // A target 10 days old gets a link 1001 to 1901 days old, so a walk that read the
            // link's time instead of the target's would choose wrongly.
            out_->push_back({LibraryEntry::Kind::FileLink, "Favourites/" + name, "../" + target_path, target,
                             clear_of_mark(own)});
            ++files_;
        }
        // Target entry 0 is a filler here: expected_selection() passes broken links over without
        // looking at it.
        out_->push_back({LibraryEntry::Kind::BrokenLink, "Favourites/Lost Track.mp3", "../Nowhere/Lost Track.mp3", 0,
                         clear_of_mark(rng_.age() % (900 * kDay))});
        ++files_;
        if (!albums_.empty()) {
            // The draw is a fallback, kept only when no album has several discs; otherwise the
            // first such album wins, so that the link leads to nested folders as well.
            std::size_t chosen = albums_[rng_.below(albums_.size())].folder;
            for (const auto& a : albums_)
                if (a.discs > 1) {
                    chosen = a.folder;
                    break;
                }
            out_->push_back({LibraryEntry::Kind::FolderLink, "Now Playing", (*out_)[chosen].path, chosen,
                             clear_of_mark(rng_.age())});
            ++files_;
        }
    }

    struct Album {
        std::size_t folder;
        std::size_t discs;
    };

    std::size_t target_;
    Rng rng_;
    // Set by run() and not owned; the methods that add entries must not be called before.
    std::vector<LibraryEntry>* out_ = nullptr;
    std::size_t files_ = 0;
    std::vector<std::size_t> tracks_;
    std::vector<Album> albums_;
    // Holds the shared names from the start, so an artist never lands in "Videos" or takes the
    // place of the "Now Playing" link.
    std::set<std::string> root_names_{"Various Artists", "Soundtracks", "Videos", "Podcasts", "Favourites",
                                      "Now Playing"};
    std::set<std::string> various_names_, soundtrack_names_, video_names_, podcast_names_;
    std::size_t various_ = 0, soundtracks_ = 0, videos_ = 0, podcasts_ = 0;
};

// Call it straight after the failed system call: the message takes its cause from errno, which a
// later call may change.
[[noreturn]] void fail(const std::string& what, const std::string& path) {
    throw std::runtime_error(what + " '" + path + "': " + std::strerror(errno));
}

// Media by name, and no "._" companion (the walk passes over those).
bool is_media(std::string_view path) {
    // Without a slash rfind() gives npos, and npos + 1 wraps to 0, so the whole path is the name.
    const std::string_view name = path.substr(path.rfind('/') + 1);
    return is_media_name(name) && !name.starts_with("._");
}

}  // namespace

SyntheticLibrary::SyntheticLibrary(std::size_t file_count, std::uint64_t seed) {
    entries_.reserve(file_count + file_count / 8);
    Planner planner(file_count, seed);
    planner.run(entries_);
    // The number really planned, links included, which can exceed `file_count`.
    file_count_ = planner.files();
}

// Adds up what a walk that follows links should report: files and file links with a media name
// whose file is strictly younger than `days`, then the linked album's files a second time.
std::size_t SyntheticLibrary::expected_selection(int days) const {
    const std::int64_t cut = static_cast<std::int64_t>(days) * kDay;
    std::size_t count = 0;
    std::vector<const LibraryEntry*> folder_links;
    for (const auto& e : entries_) {
        switch (e.kind) {
            case LibraryEntry::Kind::File: count += is_media(e.path) && e.age_seconds < cut; break;
            // The name tested is the link's, the age its target's; the link's own time plays no
            // part.
            case LibraryEntry::Kind::FileLink: count += is_media(e.path) && entries_[e.target_entry].age_seconds < cut; break;
            case LibraryEntry::Kind::FolderLink: folder_links.push_back(&e); break;
            default: break;
        }
    }
    for (const auto* link : folder_links) {
        // The closing slash keeps a sibling out: "Foxes/Red/" is no prefix of "Foxes/Red 2/01
        // Owls.mp3".
        const std::string prefix = entries_[link->target_entry].path + "/";
        for (const auto& e : entries_)
            if (e.kind == LibraryEntry::Kind::File && e.path.compare(0, prefix.size(), prefix) == 0)
                count += is_media(e.path) && e.age_seconds < cut;
    }
    return count;
}

// `root` must exist already. A second run over the same tree keeps its folders, empties its files
// and replaces its links.
void SyntheticLibrary::create(const std::string& root) const {
    for (const auto& e : entries_) {
        const std::string path = root + "/" + e.path;
        switch (e.kind) {
            case LibraryEntry::Kind::Folder: {
                // lstat() does not follow links, so a link to a folder standing in the way is
                // refused; EEXIST is tested first, before lstat() can change errno.
                struct stat st {};
                if (::mkdir(path.c_str(), 0755) != 0 &&
                    !(errno == EEXIST && ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)))
                    fail("cannot make the folder", path);
                break;
            }
            case LibraryEntry::Kind::File: {
                // The files stay empty, as the plan has only names and times. O_NOFOLLOW makes a
                // link at this path an error instead of emptying its target.
                const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
                if (fd < 0) fail("cannot make the file", path);
                ::close(fd);
                break;
            }
            default:
                if (::symlink(e.target.c_str(), path.c_str()) != 0) {
                    // symlink() never replaces what is there, so an old entry is removed and the
                    // link tried once more; unlink() fails on a folder, which ends the run.
                    if (errno != EEXIST || ::unlink(path.c_str()) != 0 || ::symlink(e.target.c_str(), path.c_str()) != 0)
                        fail("cannot make the link", path);
                }
                break;
        }
    }
}

void SyntheticLibrary::set_times(const std::string& root, std::int64_t now_unix) const {
    for (const auto& e : entries_) {
        const std::string path = root + "/" + e.path;
        timespec times[2] = {};
        // Access and last-write time both become `now_unix` less the age, in whole seconds; the
        // selection's cut-off has to be reckoned from about the same time.
        times[0].tv_sec = times[1].tv_sec = static_cast<time_t>(now_unix - e.age_seconds);
        const bool link = e.kind != LibraryEntry::Kind::Folder && e.kind != LibraryEntry::Kind::File;
        // Without the flag a link's time would go to its target, overwriting the file's own, and
        // the broken link would fail.
        if (::utimensat(AT_FDCWD, path.c_str(), times, link ? AT_SYMLINK_NOFOLLOW : 0) != 0)
            fail("cannot set the time of", path);
    }
}

}  // namespace korimba::bench
