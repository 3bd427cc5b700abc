#include "platform/media/Asset.h"

#include "platform/media/detail/DisplayMatrix.h"
#include "platform/media/detail/EditLists.h"
#include "platform/media/detail/FFmpeg.h"
#include "platform/media/detail/FrameClock.h"
#include "platform/media/detail/Mp3InfoTag.h"
#include "platform/media/detail/PacketLookahead.h"
#include "platform/media/detail/StreamEnds.h"
#include "platform/media/detail/TrackInput.h"

#include <cstring>
#include <deque>
#include <map>
#include <new>
#include <string_view>

namespace vexel::media {

namespace {

using ffmpeg::check;

std::string fourCharacterCode(std::uint32_t tag) {
    if (tag == 0) {
        return {};
    }
    std::string code;
    for (int i = 0; i < 4; ++i) {
        char c = static_cast<char>((tag >> (8 * i)) & 0xFF);
        if (c < 0x20 || c > 0x7E) {
            return {};
        }
        code += c;
    }
    return code;
}

double rate(AVRational r) {
    return r.num > 0 && r.den > 0 ? static_cast<double>(r.num) / r.den : 0;
}

bool isIsoMedia(const AVFormatContext& format) {
    return std::string_view(format.iformat->name).find("mp4") != std::string_view::npos;
}

// The cadence of a video stream's pictures (see FrameClock), and its first
// packets, among which its start is judged.
struct StreamCadence {
    FrameCadence cadence;
    std::deque<detail::PacketLookahead::Seen> first;
};
// Stream index -> the cadence of its pictures, for the video streams that
// have one.
using Cadences = std::map<int, StreamCadence>;

// How many pictures of a stream tell its cadence: enough for the stamps of
// 59.94 a second on a millisecond clock to come round to the same rounding
// again, 60 frames on.
constexpr std::size_t kCadencePictures = 90;
// How many packets of every stream are read for them at most.
constexpr int kCadencePackets = 4096;

// Reads the stamps of the first pictures of each video stream whose stamps
// may stand off its pictures' times, from where probing left the file
// (FFmpeg hands out the packets it probed first), and finds their cadences.
Cadences cadencesOf(AVFormatContext& format) {
    // QuickTime's and MPEG-4's writers time each track in a timescale of its
    // own, which holds its frames' times.
    if (isIsoMedia(format)) {
        return {};
    }
    std::map<int, std::deque<detail::PacketLookahead::Seen>> packets;
    for (unsigned i = 0; i < format.nb_streams; ++i) {
        const AVStream& stream = *format.streams[i];
        if ((stream.disposition & AV_DISPOSITION_ATTACHED_PIC) == 0 &&
            detail::FrameClock::standsOffPictures(stream)) {
            packets[static_cast<int>(i)];
        }
    }
    if (packets.empty()) {
        return {};
    }
    ffmpeg::PacketPtr packet = ffmpeg::makePacket();
    std::size_t unfinished = packets.size();
    for (int read = 0; unfinished > 0 && read < kCadencePackets; ++read) {
        if (av_read_frame(&format, packet.get()) < 0) {
            break;
        }
        auto found = packets.find(packet->stream_index);
        if (found != packets.end() && found->second.size() < kCadencePictures) {
            found->second.push_back({packet->pts, (packet->flags & AV_PKT_FLAG_KEY) != 0});
            unfinished -= found->second.size() == kCadencePictures ? 1 : 0;
        }
        av_packet_unref(packet.get());
    }
    Cadences cadences;
    for (auto& [index, first] : packets) {
        std::vector<std::int64_t> stamps;
        for (const detail::PacketLookahead::Seen& seen : first) {
            if (seen.stamp != AV_NOPTS_VALUE) {
                stamps.push_back(seen.stamp);
            }
        }
        if (auto cadence = detail::FrameClock::cadenceOf(*format.streams[index], stamps)) {
            cadences.emplace(index, StreamCadence{*cadence, std::move(first)});
        }
    }
    return cadences;
}

std::optional<FrameCadence> cadenceOf(const Cadences& cadences, const AVStream& stream) {
    const auto found = cadences.find(stream.index);
    return found != cadences.end() ? std::optional(found->second.cadence) : std::nullopt;
}

// The stream's own clock, its times counted from its zero.
detail::FrameClock clockOf(const AVStream& stream, const Cadences& cadences) {
    return detail::FrameClock(stream, cadenceOf(cadences, stream));
}

// Where the stream's media begins on its clock: its first picture where that
// shows, judged as its reader judges it (see FrameClock).
MediaTime startOf(const AVStream& stream, const Cadences& cadences) {
    const auto found = cadences.find(stream.index);
    if (found == cadences.end()) {
        return clockOf(stream, cadences).time(stream.start_time);
    }
    return detail::PacketLookahead::firstTime(clockOf(stream, cadences), found->second.first,
                                              stream.start_time);
}

// Whether the stream's clock passed its limit within the file (a transport
// stream's 33 bits of 90 kHz after 26.5 hours, FLV's 32 of milliseconds):
// FFmpeg then counts the times before the wrap below zero, so that the file
// reads in order, and that is where the file begins.
bool wrapsBelowZero(const AVStream& stream) {
    return stream.pts_wrap_bits < 63 && stream.start_time != AV_NOPTS_VALUE &&
           stream.start_time < 0;
}

// Where the file's timeline begins (see Asset::timelineStart): where its
// earliest sound or picture does, exactly as the stream has it (the
// container's own start is rounded to microseconds). A lead of the sound of
// no more than a frame is an encoder's priming (1024 samples of AAC, 21 ms),
// which containers other than QuickTime's have no field to skip: the clip then
// begins with its first picture, which would otherwise show late by that
// much, a frame at times. A longer lead is sound recorded before the picture
// (recorders that start the sound first, a broadcast cut between two
// pictures), and the clip begins with it. A sound start before zero is a
// codec's delay (Opus in WebM), not an earlier beginning: the sound itself
// begins at zero once the decoder skips it, unless the file's clock wrapped.
MediaTime timelineStartOf(const AVFormatContext& format, const Cadences& cadences) {
    if (isIsoMedia(format)) {
        return MediaTime::zero();
    }
    std::optional<MediaTime> earliestSound;
    std::optional<MediaTime> earliestPicture;
    MediaTime pictureFrame(1, 30);
    auto keepEarliest = [](std::optional<MediaTime>& earliest, const MediaTime& start) {
        const bool earlier = !earliest || start < *earliest;
        earliest = earlier ? start : *earliest;
        return earlier;
    };
    bool wrapped = false;
    for (unsigned i = 0; i < format.nb_streams; ++i) {
        const AVStream& stream = *format.streams[i];
        const AVMediaType type = stream.codecpar->codec_type;
        if ((type != AVMEDIA_TYPE_VIDEO && type != AVMEDIA_TYPE_AUDIO) ||
            stream.start_time == AV_NOPTS_VALUE) {
            continue;
        }
        const MediaTime start = startOf(stream, cadences);
        const bool wraps = wrapsBelowZero(stream);
        wrapped = wrapped || wraps;
        if (type == AVMEDIA_TYPE_AUDIO) {
            keepEarliest(earliestSound, wraps ? start : max(start, MediaTime::zero()));
        } else if ((stream.disposition & AV_DISPOSITION_ATTACHED_PIC) == 0 &&
                   keepEarliest(earliestPicture, start)) {
            // A song's cover art is no picture of the clip. A priming is
            // judged against a frame of the editor's 30 a second at least,
            // so that pictures of 50 or 60 a second keep their place too.
            const std::optional<AVRational> rate = ffmpeg::pictureRate(stream);
            pictureFrame =
                rate ? max(MediaTime(rate->den, rate->num), MediaTime(1, 30)) : MediaTime(1, 30);
        }
    }
    std::optional<MediaTime> earliest = earliestPicture ? earliestPicture : earliestSound;
    if (earliestPicture && earliestSound && *earliestSound + pictureFrame < *earliestPicture) {
        earliest = earliestSound;
    }
    if (!earliest || (!wrapped && *earliest < MediaTime::zero())) {
        return MediaTime::zero();
    }
    return *earliest;
}

// Where the container says its media ends on the file's timeline; nothing
// when it does not say. Matroska and WebM give their streams no length of
// their own, only the segment's, which counts from the timeline's zero;
// FFmpeg counts the length of others from their earliest stream.
std::optional<MediaTime> containerEnd(const AVFormatContext& format) {
    if (format.duration == AV_NOPTS_VALUE || format.duration <= 0) {
        return std::nullopt;
    }
    const MediaTime length = detail::timeOf(format.duration, AVRational{1, AV_TIME_BASE});
    if (std::string_view(format.iformat->name).find("matroska") != std::string_view::npos ||
        format.start_time == AV_NOPTS_VALUE) {
        return length;
    }
    return detail::timeOf(format.start_time, AVRational{1, AV_TIME_BASE}) + length;
}

// The shape of a stored pixel, as the container or else the stream says; a
// ratio beyond any real camera's is taken for a damaged header.
AVRational pixelAspectOf(AVFormatContext& format, AVStream& stream) {
    AVRational ratio = av_guess_sample_aspect_ratio(&format, &stream, nullptr);
    if (ratio.num <= 0 || ratio.den <= 0 || av_cmp_q(ratio, AVRational{1, 4}) < 0 ||
        av_cmp_q(ratio, AVRational{4, 1}) > 0) {
        return AVRational{1, 1};
    }
    av_reduce(&ratio.num, &ratio.den, ratio.num, ratio.den, 1 << 16);
    return ratio;
}

FieldOrder fieldOrderOf(const AVCodecParameters& parameters) {
    switch (parameters.field_order) {
    case AV_FIELD_TT:
    case AV_FIELD_BT:
        return FieldOrder::topFieldFirst;
    case AV_FIELD_BB:
    case AV_FIELD_TB:
        return FieldOrder::bottomFieldFirst;
    default:
        return FieldOrder::progressive;
    }
}

// `end`: where the track's last packet ends on the file's timeline, when the
// packets at the end of the file were read for it.
AssetTrack probeTrack(AVFormatContext& format, AVStream& stream, const MediaTime& timelineStart,
                      const std::optional<MediaTime>& end, const Cadences& cadences) {
    const AVCodecParameters& parameters = *stream.codecpar;
    AssetTrack track;
    track.trackID = stream.index;
    track.codecName = avcodec_get_name(parameters.codec_id);
    track.codecTag = fourCharacterCode(parameters.codec_tag);
    MediaTime start = timelineStart;
    if (stream.start_time != AV_NOPTS_VALUE) {
        start = startOf(stream, cadences);
    }
    track.timeRange.start = start - timelineStart;
    if (end && *end > start) {
        track.timeRange.duration = *end - start;
    } else if (stream.duration != AV_NOPTS_VALUE && stream.duration > 0) {
        track.timeRange.duration = detail::timeOf(stream.duration, stream.time_base);
    } else if (auto containerEnds = containerEnd(format); containerEnds && *containerEnds > start) {
        track.timeRange.duration = *containerEnds - start;
    }
    bool isCoverArt = (stream.disposition & AV_DISPOSITION_ATTACHED_PIC) != 0;
    if (parameters.codec_type == AVMEDIA_TYPE_VIDEO && !isCoverArt) {
        track.mediaType = MediaType::video;
        const AVRational aspect = pixelAspectOf(format, stream);
        track.pixelAspectNumerator = aspect.num;
        track.pixelAspectDenominator = aspect.den;
        track.naturalSize = {static_cast<double>(detail::displayWidth(parameters.width, track)),
                             static_cast<double>(parameters.height)};
        track.fieldOrder = fieldOrderOf(parameters);
        track.cadence = cadenceOf(cadences, stream);
        std::size_t size = 0;
        const std::uint8_t* data =
            av_stream_get_side_data(&stream, AV_PKT_DATA_DISPLAYMATRIX, &size);
        if (data && size >= sizeof(DisplayMatrix)) {
            DisplayMatrix matrix;
            std::memcpy(matrix.data(), data, sizeof matrix);
            track.preferredTransform =
                preferredTransformFromDisplayMatrix(matrix, track.naturalSize);
        }
        track.nominalFrameRate = rate(stream.avg_frame_rate);
        if (track.nominalFrameRate == 0) {
            track.nominalFrameRate = rate(stream.r_frame_rate);
        }
    } else if (parameters.codec_type == AVMEDIA_TYPE_AUDIO) {
        track.mediaType = MediaType::audio;
        track.sampleRate = parameters.sample_rate;
        track.channelCount = parameters.ch_layout.nb_channels;
    }
    return track;
}

} // namespace

Asset Asset::load(const std::filesystem::path& path) {
    const std::string context = "Cannot open \"" + path.string() + "\"";
    ffmpeg::requireRegularFile(path, context);
    ffmpeg::Options options;
    options.set("protocol_whitelist", "file");
    AVFormatContext* raw = avformat_alloc_context();
    if (!raw) {
        throw std::bad_alloc();
    }
    detail::ReadBudget budget;
    budget.format = raw;
    raw->interrupt_callback.callback = &detail::ReadBudget::exceeded;
    raw->interrupt_callback.opaque = &budget;
    // On failure FFmpeg frees the context itself.
    check(avformat_open_input(&raw, ffmpeg::fileUrl(path).c_str(), nullptr, options.get()),
          MediaError::Kind::cannotOpen, context);
    ffmpeg::InputContextPtr format(raw);
    check(avformat_find_stream_info(format.get(), nullptr), MediaError::Kind::cannotOpen, context);

    // A video track ends with its last displayed frame, which the edit list
    // knows and FFmpeg's decode-order length may not.
    std::map<int, MediaTime> editedEnds;
    if (isIsoMedia(*format)) {
        editedEnds = detail::presentationEndsFromEditLists(path);
    }
    // An MP3's length counts its encoder's delay and padding, which decoding
    // skips.
    std::optional<detail::Mp3SoundLength> mp3Length;
    if (std::string_view(format->iformat->name) == "mp3") {
        mp3Length = detail::mp3SoundLength(path);
    }

    // Read first, from where probing left the file.
    const Cadences cadences = cadencesOf(*format);

    Asset asset;
    asset.path = path;
    asset.timelineStart = timelineStartOf(*format, cadences);
    // Read last: it leaves the file anywhere.
    std::map<int, std::int64_t> readEnds;
    if (!isIsoMedia(*format) && !mp3Length && detail::streamEndsNeedReading(*format)) {
        readEnds = detail::streamEndsFromTail(*format, budget);
    }
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        AVStream& stream = *format->streams[i];
        std::optional<MediaTime> end;
        if (auto read = readEnds.find(static_cast<int>(i)); read != readEnds.end()) {
            // The last picture ends where the next would begin, stored as
            // coarsely as it.
            end = clockOf(stream, cadences).time(read->second);
        }
        AssetTrack track = probeTrack(*format, stream, asset.timelineStart, end, cadences);
        auto edited = editedEnds.find(format->streams[i]->id);
        if (track.mediaType == MediaType::video && edited != editedEnds.end() &&
            edited->second > track.timeRange.start) {
            track.timeRange.duration = edited->second - track.timeRange.start;
        }
        if (track.mediaType == MediaType::audio && mp3Length &&
            mp3Length->sampleRate == track.sampleRate) {
            track.timeRange.duration = MediaTime(mp3Length->samples, mp3Length->sampleRate);
        }
        if (track.mediaType != MediaType::other && track.timeRange.end() > asset.duration) {
            asset.duration = track.timeRange.end();
        }
        asset.tracks.push_back(std::move(track));
    }
    if (asset.duration == MediaTime::zero()) {
        if (auto end = containerEnd(*format); end && *end > asset.timelineStart) {
            asset.duration = *end - asset.timelineStart;
        }
    }
    return asset;
}

std::vector<AssetTrack> Asset::tracksWithMediaType(MediaType type) const {
    std::vector<AssetTrack> found;
    for (const AssetTrack& track : tracks) {
        if (track.mediaType == type) {
            found.push_back(track);
        }
    }
    return found;
}

std::optional<AssetTrack> Asset::firstTrack(MediaType type) const {
    for (const AssetTrack& track : tracks) {
        if (track.mediaType == type) {
            return track;
        }
    }
    return std::nullopt;
}

} // namespace vexel::media
