#pragma once
// The message in which a later start hands its working folder and its
// arguments to the running instance: the bytes Qt's QDataStream (version
// 6.0) writes for a QByteArray followed by a QList<QByteArray>, each length
// a big-endian 32-bit count before its bytes:
//
//   [cwd length][cwd bytes][argument count]([length][bytes])...
//
// The reader takes the bytes as they arrive and looks at each once, so a
// message that comes in many pieces costs no more than one in a piece; one
// that says it is larger than kMostHandOverBytes is refused at once.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace korimba {

/// The largest hand-over message taken in: 64 MiB, room for 100,000 paths of
/// 600 bytes each (each path also costs its 4-byte length and kHandOverPathCost).
inline constexpr std::size_t kMostHandOverBytes = std::size_t{64} << 20;

/// What each path counts towards kMostHandOverBytes beyond its bytes: the
/// work and memory of a path in the running instance, which an empty one
/// costs as well; without it 16 million empty paths would fit.
inline constexpr std::size_t kHandOverPathCost = 64;

/// What a later start hands over.
struct HandOver {
    std::string cwd;                ///< its working folder
    std::vector<std::string> args;  ///< its arguments, in order
    friend bool operator==(const HandOver&, const HandOver&) = default;
};

/// The message's size in bytes.
std::size_t hand_over_size(const HandOver& hand_over);

/// What the message counts towards kMostHandOverBytes: its size and
/// kHandOverPathCost for each argument.
std::size_t hand_over_cost(const HandOver& hand_over);

/// The message itself (whatever its size).
std::string hand_over_message(const HandOver& hand_over);

/// The message box text of a later start whose `path_count` paths the
/// running instance did not take in (it did not answer, or ended first): a
/// start from a launcher has nobody reading stderr, so the box is all the
/// user learns.
std::string not_handed_over_text(std::size_t path_count);

/// The same, when the running instance answered but ended before it took
/// the paths in: nothing is left to wait for or to quit.
std::string ended_before_taken_text(std::size_t path_count);

/// The message box text of a later start whose `path_count` paths are more
/// than a hand-over takes.
std::string too_large_hand_over_text(std::size_t path_count);

/// Reads one message from the bytes of a connection as they come.
class HandOverReader {
public:
    enum class State {
        Reading,    ///< more bytes are needed
        Complete,   ///< the message is whole: take() it
        TooLarge,   ///< it says it costs more than kMostHandOverBytes (hand_over_cost): no more is read
        Malformed,  ///< a length that no message holds (a null argument count)
    };

    /// Reads what of `bytes` belongs to the message; the rest (what follows a
    /// complete message) is left, and `used` says how much was taken.
    State feed(std::string_view bytes, std::size_t& used);
    State state() const { return state_; }
    /// The message read, once Complete.
    HandOver take() { return std::move(message_); }

private:
    enum class Next { CwdLength, Cwd, Count, ArgLength, Arg };
    bool account(std::uint64_t more);  // false, and TooLarge, past the limit

    State state_ = State::Reading;
    Next next_ = Next::CwdLength;
    unsigned char header_[4] = {};
    std::size_t header_used_ = 0;
    std::uint32_t count_ = 0;      // the arguments still to come
    std::uint32_t remaining_ = 0;  // bytes of the text being read
    std::uint64_t total_ = 0;      // the message's bytes known so far
    HandOver message_;
};

}  // namespace korimba
