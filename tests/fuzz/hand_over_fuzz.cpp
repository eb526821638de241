// The reader of the hand-over message. The input is the bytes a connection
// brings; its first byte sets the size of the pieces they arrive in. Read in
// pieces or whole, the outcome is the same; a complete message is exactly
// the bytes that the writer makes of it, and nothing past it is taken.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/windowing/HandOver.h"
#include "tests/fuzz/FuzzCheck.h"

using korimba::HandOverReader;
using korimba::fuzz::check;

namespace {

HandOverReader::State read(std::string_view bytes, std::size_t piece, HandOverReader& reader, std::size_t& taken) {
    taken = 0;
    HandOverReader::State state = HandOverReader::State::Reading;
    while (state == HandOverReader::State::Reading && taken < bytes.size()) {
        std::size_t used = 0;
        state = reader.feed(bytes.substr(taken, piece), used);
        check(used <= std::min(piece, bytes.size() - taken), "no more is taken than was given", {{"bytes", bytes}});
        taken += used;
    }
    return state;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t piece = 1 + data[0] % 17;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    HandOverReader in_pieces, whole;
    std::size_t taken_in_pieces = 0, taken_whole = 0;
    const auto state = read(bytes, piece, in_pieces, taken_in_pieces);
    check(read(bytes, bytes.size() + 1, whole, taken_whole) == state && taken_whole == taken_in_pieces,
          "pieces or whole, the same outcome", {{"bytes", bytes}});
    if (state != HandOverReader::State::Complete) return 0;
    const korimba::HandOver message = in_pieces.take();
    check(message == whole.take(), "pieces or whole, the same message", {{"bytes", bytes}});
    check(korimba::hand_over_message(message) == bytes.substr(0, taken_in_pieces) ||
              bytes.substr(0, taken_in_pieces).find("\xff\xff\xff\xff") != std::string_view::npos,
          "the message is what the writer makes of it (a null text reads as an empty one)", {{"bytes", bytes}});
    check(korimba::hand_over_cost(message) <= korimba::kMostHandOverBytes, "a message taken is within the limit",
          {{"bytes", bytes}});
    return 0;
}
