/*
 * Writes the hand-over message, computes its size and cost, builds the texts for a failed
 * hand-over, and reads the message back piece by piece. hand_over_message() and
 * HandOverReader::feed() must agree on the layout, and the reader's running total for a whole
 * message equals hand_over_cost(), so a sender can tell beforehand whether it fits. The reader
 * keeps its position in its members between calls.
 */
#include "core/windowing/HandOver.h"

#include <algorithm>

#include "core/session/UserTexts.h"

namespace korimba {
namespace {

// QDataStream's length of a null QByteArray; read back as an empty one.
constexpr std::uint32_t kNullLength = 0xFFFFFFFFu;

void put_length(std::string& out, std::size_t length) {
    const auto n = static_cast<std::uint32_t>(length);
    // The highest byte goes first: 300 becomes 00 00 01 2C.
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((n >> shift) & 0xFFu);
}

}  // namespace

std::size_t hand_over_size(const HandOver& hand_over) {
    // The two fours are the folder's length and the argument count: folder "/a" with the one
    // argument "b" gives 4 + 2 + 4 + 4 + 1 = 15 bytes, and a cost of 15 + 64 = 79.
    std::size_t size = 4 + hand_over.cwd.size() + 4;
    for (const auto& arg : hand_over.args) size += 4 + arg.size();
    return size;
}

std::size_t hand_over_cost(const HandOver& hand_over) {
    return hand_over_size(hand_over) + hand_over.args.size() * kHandOverPathCost;
}

std::string not_handed_over_text(std::size_t path_count) {
    std::string text = kNotAnsweringText;
    if (path_count > 0) text += "\n指定された " + std::to_string(path_count) + " 件のパスは追加していません。";
    return text + "\n" + kNotAnsweringAdvice;
}

std::string ended_before_taken_text(std::size_t path_count) {
    std::string text = kEndedBeforeTakenText;
    if (path_count > 0) text += "\n指定された " + std::to_string(path_count) + " 件のパスは追加していません。";
    return text + "\n" + kEndedBeforeTakenAdvice;
}

std::string too_large_hand_over_text(std::size_t path_count) {
    std::string text = "指定されたパスが多すぎるため、起動中の Korimba に渡せませんでした。";
    if (path_count > 0) text += "\n指定された " + std::to_string(path_count) + " 件のパスは追加していません。";
    return text + "\nパスを分けて渡してください。";
}

std::string hand_over_message(const HandOver& hand_over) {
    std::string out;
    out.reserve(hand_over_size(hand_over));
    put_length(out, hand_over.cwd.size());
    out += hand_over.cwd;
    put_length(out, hand_over.args.size());
    for (const auto& arg : hand_over.args) {
        put_length(out, arg.size());
        out += arg;
    }
    return out;
}

// A total of exactly the limit still passes. TooLarge also ends the loop in feed(), and later
// calls then take no bytes.
bool HandOverReader::account(std::uint64_t more) {
    total_ += more;
    if (total_ <= kMostHandOverBytes) return true;
    state_ = State::TooLarge;
    return false;
}

// Works through CwdLength, Cwd and Count, then ArgLength and Arg in turn for each argument. It
// returns Reading as soon as the bytes run out, and the next call resumes at the same point, even
// in the middle of a length.
HandOverReader::State HandOverReader::feed(std::string_view bytes, std::size_t& used) {
    used = 0;
    while (state_ == State::Reading) {
        if (next_ == Next::Cwd || next_ == Next::Arg) {
            std::string& text = next_ == Next::Cwd ? message_.cwd : message_.args.back();
            const std::size_t take = std::min<std::size_t>(remaining_, bytes.size() - used);
            text.append(bytes.substr(used, take));
            used += take;
            remaining_ -= static_cast<std::uint32_t>(take);
            // An empty text has nothing remaining and moves on at once, without waiting for
            // another byte.
            if (remaining_ > 0) return state_;
            next_ = next_ == Next::Cwd ? Next::Count : Next::ArgLength;
        } else {
            // Tested before a header is read, so a message without arguments completes right after
            // its count and bytes that follow the message stay unused.
            if (next_ == Next::ArgLength && count_ == 0) {
                state_ = State::Complete;
                break;
            }
            while (header_used_ < 4 && used < bytes.size()) header_[header_used_++] = static_cast<unsigned char>(bytes[used++]);
            if (header_used_ < 4) return state_;
            header_used_ = 0;
            const std::uint32_t value = (std::uint32_t{header_[0]} << 24) | (std::uint32_t{header_[1]} << 16) |
                                        (std::uint32_t{header_[2]} << 8) | header_[3];
            if (next_ == Next::Count) {
                if (value == kNullLength) {
                    state_ = State::Malformed;
                    break;
                }
                // Each argument costs its length and its share at least: a count past the limit is known at once.
                if (!account(std::uint64_t{value} * (4 + kHandOverPathCost))) break;
                count_ = value;
                next_ = Next::ArgLength;
                continue;
            }
            const std::uint32_t length = value == kNullLength ? 0 : value;
            if (next_ == Next::CwdLength) {
                // With its own length and the count that follows it.
                if (!account(8 + std::uint64_t{length})) break;
                next_ = Next::Cwd;
            } else {
                // Its 4-byte length and its share were counted with the count.
                if (!account(length)) break;
                --count_;
                // The argument is added before its bytes arrive, because the text branch appends
                // to args.back().
                message_.args.emplace_back();
                next_ = Next::Arg;
            }
            remaining_ = length;
        }
    }
    return state_;
}

}  // namespace korimba
