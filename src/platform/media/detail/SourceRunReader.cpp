#include "platform/media/detail/SourceRunReader.h"

namespace vexel::media::detail {

namespace {

// How far past the time of a track's first picture a run that begins there
// reads to find it: a stream cut between two key frames gives its first
// picture only at the key frame after its first timestamp.
const MediaTime kFirstPictureWithin(1, 1);

AssetReader::Options from(const SourceRun& run, std::optional<int> decoderThreads) {
    // To the run's last frame, not beyond: the decoder then stops there
    // instead of decoding frames nobody shows.
    MediaTime end = run.sourceEnd;
    if (run.sourceStart <= run.sourceTrack.timeRange.start) {
        end = max(end, run.sourceTrack.timeRange.start + kFirstPictureWithin);
    }
    return {.timeRange = MediaTimeRange{run.sourceStart, end - run.sourceStart},
            .decoderThreads = decoderThreads};
}

} // namespace

SourceRunReader::SourceRunReader(const SourceRun& run, std::optional<int> decoderThreads,
                                 bool requirePicture)
    : reader_(*run.asset, run.sourceTrack, from(run, decoderThreads))
    , requirePicture_(requirePicture) {}

void SourceRunReader::cancel() {
    reader_.cancelReading();
}

void SourceRunReader::prime() {
    primed_ = true;
    if (reader_.startReading()) {
        current_ = reader_.copyNextVideoFrame();
        if (current_) {
            next_ = reader_.copyNextVideoFrame();
        }
    }
    if (reader_.status() == AssetReader::Status::failed) {
        throw reader_.error().value_or(
            MediaError(MediaError::Kind::decodingFailed, "Cannot read video"));
    }
    if (requirePicture_ && !current_ && reader_.status() == AssetReader::Status::completed) {
        // Whoever reads several files names this one (MediaError::source).
        throw MediaError(MediaError::Kind::decodingFailed,
                         "No picture can be decoded where the media is shown");
    }
}

PixelBuffer SourceRunReader::frameAt(const MediaTime& sourceTime) {
    if (!primed_) {
        prime();
    }
    while (next_ && next_->time <= sourceTime) {
        current_ = std::move(next_);
        next_ = reader_.copyNextVideoFrame();
    }
    if (reader_.status() == AssetReader::Status::failed) {
        throw *reader_.error();
    }
    return current_ ? current_->buffer : PixelBuffer{};
}

} // namespace vexel::media::detail
