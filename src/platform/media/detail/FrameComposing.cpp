/*
 * Draws the frame a compositor makes from an instruction, a time and the source pictures keyed by
 * track. With no instruction it fills a pooled buffer with opaque black. Otherwise it hands the
 * compositor a request whose buffers come from the pool. A request that ends in an error, or does
 * not finish before startRequest returns, is thrown as a MediaError.
 */
#include "platform/media/detail/FrameComposing.h"

#include "platform/media/MediaError.h"
#include "platform/media/detail/LayerDrawing.h"

#include <optional>
#include <utility>
#include <variant>

namespace vexel::media::detail {

PixelBuffer composeFrame(VideoCompositor& compositor,
                         std::shared_ptr<const VideoCompositionInstruction> instruction,
                         const MediaTime& time, std::map<int, PixelBuffer> sources,
                         PixelBufferPool& pool) {
    if (!instruction) {
        // No instruction covers this time: nothing is drawn on black.
        PixelBuffer frame = pool.makeBufferForOverwrite();
        fillOpaqueBlack(frame);
        return frame;
    }
    // An exhausted pool reaches the compositor as an empty buffer, not an exception; zeroFilled
    // asks for a cleared buffer rather than one to be overwritten.
    auto allocate = [&pool](bool zeroFilled) -> std::optional<PixelBuffer> {
        try {
            return zeroFilled ? pool.makeBuffer() : pool.makeBufferForOverwrite();
        } catch (const std::bad_alloc&) {
            return std::nullopt;
        }
    };
    VideoCompositionRequest request(std::move(instruction), time, std::move(sources), allocate);
    compositor.startRequest(request);
    if (const auto* error = std::get_if<VideoCompositionError>(&request.result())) {
        const MediaError failure =
            MediaError::compositionFailed(error->domain, error->code, error->description);
        throw error->source.empty() ? failure : failure.fromSource(error->source);
    }
    // The result is read as soon as startRequest returns, so a compositor that finishes later
    // fails here.
    if (!request.isFinished()) {
        throw MediaError(MediaError::Kind::invalidState,
                         "The compositor did not finish the frame at " + time.description());
    }
    return std::get<PixelBuffer>(request.result());
}

} // namespace vexel::media::detail
