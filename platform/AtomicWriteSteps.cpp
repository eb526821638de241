/*
 * Pushes bytes through a WriteCall until all are taken or a step fails, giving 0 or an errno;
 * write_pieces sends each piece of a source through write_all.
 */
#include "platform/AtomicWriteSteps.h"

#include <cerrno>

namespace korimba::platform::atomic_write {

int write_all(int fd, std::string_view contents, const WriteCall& call) {
    const char* data = contents.data();
    std::size_t left = contents.size();
    while (left > 0) {
        const long written = call(fd, data, left < kWritePiece ? left : kWritePiece);
        if (written < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        // No progress and no errno to report; trying again could loop forever.
        if (written == 0) return EIO;
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    return 0;
}

int write_pieces(int fd, const ByteSource& source, const WriteCall& call) {
    int error = 0;
    source([&](std::string_view piece) {
        // The first error is kept, even if the source goes on after a false.
        if (error == 0) error = write_all(fd, piece, call);
        return error == 0;
    });
    return error;
}

}  // namespace korimba::platform::atomic_write
