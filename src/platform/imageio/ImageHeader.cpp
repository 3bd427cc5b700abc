#include "platform/imageio/ImageHeader.h"

#include <algorithm>
#include <cmath>

namespace vexel::imageio {

ImageHeader::Size ImageHeader::decodedSize(double scale) const {
    if (!reducible || !(scale > 0 && scale < 1) || size.width < 1 || size.height < 1) {
        return size;
    }
    // libjpeg makes k/8 of each side, rounded up. Asked for that rounded
    // down, Qt's reader picks the same k (the smallest that covers the size
    // asked for) and scales the result to it: a pixel less at most.
    const int eighths = std::max(1, static_cast<int>(std::ceil(scale * 8)));
    if (eighths >= 8) {
        return size;
    }
    return {std::max(1, size.width * eighths / 8), std::max(1, size.height * eighths / 8)};
}

} // namespace vexel::imageio
