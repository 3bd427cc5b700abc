#pragma once

#include <cstdint>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

namespace vexel::media {

// A failure of the media layer. FFmpeg failures carry FFmpeg's own text and
// error code.
class MediaError : public std::exception {
public:
    enum class Kind {
        cannotOpen,        // the file cannot be opened or probed
        noSuchTrack,       // the asked track is not in the file
        unsupported,       // no decoder or encoder for the data
        decodingFailed,    // reading or decoding failed midway
        encodingFailed,    // encoding failed
        writingFailed,     // creating or writing the output file failed
        invalidArgument,   // a caller's value is out of range
        invalidState,      // an operation in the wrong state
        compositionFailed, // a video compositor finished a frame with an error
    };

    MediaError(Kind kind, std::string message, int ffmpegCode = 0);
    // A compositor's error, kept as it gave it: its domain, code and description.
    static MediaError compositionFailed(std::string domain, int code, std::string description);

    Kind kind() const { return kind_; }
    const std::string& message() const { return message_; }
    // The negative AVERROR code, or 0 when the failure is not FFmpeg's.
    int ffmpegCode() const { return ffmpegCode_; }
    // The system's error behind an FFmpeg failure (a file that cannot be
    // written, a full disk), where it was one; none otherwise.
    std::error_code systemError() const;
    // A compositor's error domain and code; empty and 0 otherwise.
    const std::string& domain() const { return domain_; }
    int code() const { return code_; }
    // The media file whose reading failed, where a reader of several files
    // knows it; empty otherwise.
    const std::filesystem::path& source() const { return source_; }
    // The composition track being read when it failed, where a reader of
    // several tracks knows it: of two clips of one file, only the one that
    // failed is to blame.
    std::optional<std::int32_t> compositionTrackID() const { return compositionTrackID_; }
    // The same failure, of reading `file` for the composition track
    // `trackID` where one is known.
    MediaError fromSource(std::filesystem::path file,
                          std::optional<std::int32_t> trackID = std::nullopt) const;

    const char* what() const noexcept override { return message_.c_str(); }

private:
    Kind kind_;
    std::string message_;
    int ffmpegCode_;
    std::string domain_;
    int code_ = 0;
    std::filesystem::path source_;
    std::optional<std::int32_t> compositionTrackID_;
};

} // namespace vexel::media
