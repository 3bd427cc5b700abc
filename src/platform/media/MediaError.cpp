/*
 * Builds media errors: plain and FFmpeg failures through the constructor, compositor errors with
 * their own domain and code, and copies that name a source file and track.
 */
#include "platform/media/MediaError.h"

namespace vexel::media {

MediaError::MediaError(Kind kind, std::string message, int ffmpegCode)
    : kind_(kind)
    , message_(std::move(message))
    , ffmpegCode_(ffmpegCode) {}

MediaError MediaError::compositionFailed(std::string domain, int code, std::string description) {
    MediaError error(Kind::compositionFailed, std::move(description));
    error.domain_ = std::move(domain);
    error.code_ = code;
    return error;
}

std::error_code MediaError::systemError() const {
    // FFmpeg passes the system's errors on negated (AVERROR(errno)); its own
    // codes are tags far below any errno.
    constexpr int largestErrno = 4095;
    // An FFmpeg code of -2 gives system error 2; codes below -4095 are FFmpeg's own and give none.
    if (ffmpegCode_ < 0 && ffmpegCode_ >= -largestErrno) {
        return {-ffmpegCode_, std::generic_category()};
    }
    return {};
}

MediaError MediaError::fromSource(std::filesystem::path file,
                                  std::optional<std::int32_t> trackID) const {
    // Kind, message and codes are kept as they are.
    MediaError error = *this;
    error.source_ = std::move(file);
    error.compositionTrackID_ = trackID;
    return error;
}

} // namespace vexel::media
