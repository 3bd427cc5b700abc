/*
 * Turns FFmpeg's negative return codes into MediaError carrying FFmpeg's own text, and allocates
 * frames and packets into owning holders, throwing std::bad_alloc when allocation fails. It also
 * picks a stream's picture rate, forms a file URL from a local path, and rejects a path that
 * exists but is not a regular file before FFmpeg opens it.
 */
#include "platform/media/detail/FFmpeg.h"

#include <sys/stat.h>

#include <new>

namespace vexel::media::ffmpeg {

std::string errorText(int code) {
    char buffer[AV_ERROR_MAX_STRING_SIZE] = {};
    // av_strerror fails when it has no text for the code; the bare number is reported then.
    if (av_strerror(code, buffer, sizeof buffer) < 0) {
        return "FFmpeg error " + std::to_string(code);
    }
    return buffer;
}

int check(int code, MediaError::Kind kind, std::string_view context) {
    // Zero and positive results come back unchanged, so a count FFmpeg returns stays usable.
    if (code < 0) {
        throw MediaError(kind, std::string(context) + ": " + errorText(code), code);
    }
    return code;
}

FramePtr makeFrame() {
    FramePtr frame(av_frame_alloc());
    if (!frame) {
        throw std::bad_alloc();
    }
    return frame;
}

std::optional<AVRational> pictureRate(const AVStream& stream) {
    // An average numerator of zero means unknown: average {0,1} with base {25,1} yields 25/1.
    const AVRational rate =
        stream.avg_frame_rate.num > 0 ? stream.avg_frame_rate : stream.r_frame_rate;
    if (rate.num <= 0 || rate.den <= 0) {
        return std::nullopt;
    }
    return rate;
}

PacketPtr makePacket() {
    PacketPtr packet(av_packet_alloc());
    if (!packet) {
        throw std::bad_alloc();
    }
    return packet;
}

std::string fileUrl(const std::filesystem::path& path) {
    return "file:" + std::filesystem::absolute(path).string();
}

void requireRegularFile(const std::filesystem::path& path, std::string_view context) {
    struct stat info {};
    // What cannot be looked at is left to FFmpeg, whose open fails with its
    // own text and code.
    if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
        throw MediaError(MediaError::Kind::cannotOpen,
                         std::string(context) + ": not a regular file");
    }
}

} // namespace vexel::media::ffmpeg
