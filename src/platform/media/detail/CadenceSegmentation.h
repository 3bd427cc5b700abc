#pragma once

// Which cadence each of a row of pictures keeps, read from their stamps alone:
// the reading that holds the most of them on cadences, where each piece of a
// cadence costs as many pictures as it must hold to be told from chance, each
// hiccup (a few pictures off a cadence that goes on beyond them) costs two,
// and pieces, being joined at key frames, cost one more where they begin
// between them and one less where one joined on begins at one, two less
// again where it goes on from that key frame's stamp exactly. Near the first
// or last pictures a piece goes on across single pictures off it for free,
// unless a piece of another reading lies there. Pictures no piece holds,
// hiccups, and a picture where two pieces meet that both could hold (unless
// a key frame tells which) keep their own stamps. A cadence is a frame of
// `ticks` / `parts` ticks of the stamps' clock; its phases are counted as
// CadencePhases counts them. A pure function of its inputs. Internal to the
// media layer.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace vexel::media::detail {

class CadenceSegmentation {
public:
    struct Line {
        std::int64_t ticks = 0;
        std::int64_t parts = 1;
        // The phase a stream is known to keep, where a piece costs
        // `originCost` rather than `cost`, in halves of a picture.
        std::optional<std::int64_t> origin{};
        int cost = 15;
        int originCost = 15;
    };

    // The piece a picture is held by: its line, its phase, and how many
    // pictures the piece holds.
    struct Held {
        std::size_t line = 0;
        std::int64_t phase = 0;
        std::size_t pictures = 0;
        // How wide a span of phases holds all of them, in units.
        std::int64_t room = 0;
    };

    // For each of `stamps` (in order), the piece that holds it, if any;
    // `keyed[i]` tells whether picture i is a key frame (none when empty).
    static std::vector<std::optional<Held>> segment(std::span<const std::int64_t> stamps,
                                                    std::span<const Line> lines,
                                                    std::span<const char> keyed = {});
};

} // namespace vexel::media::detail
