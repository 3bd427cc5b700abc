#pragma once

#include <cstddef>
#include <filesystem>

namespace vexel::journeys {

// A mount over a folder in a mount namespace of this process's own, which the
// sessions it starts from this thread inherit: gone with the process whatever
// becomes of it. Unavailable (mounted() false, errno saying why) without the
// right to mount.
class PrivateMount {
public:
    // `folder` made read-only by a bind mount.
    static PrivateMount readOnly(const std::filesystem::path& folder);
    // A memory disk of `bytes` (whole pages) at `folder`: a disk that fills
    // up at once.
    static PrivateMount smallDisk(const std::filesystem::path& folder, std::size_t bytes);

    ~PrivateMount();
    PrivateMount(PrivateMount&& other) noexcept;
    PrivateMount& operator=(PrivateMount&&) = delete;
    PrivateMount(const PrivateMount&) = delete;
    PrivateMount& operator=(const PrivateMount&) = delete;

    bool mounted() const { return mounted_; }

private:
    explicit PrivateMount(std::filesystem::path folder)
        : folder_(std::move(folder)) {}

    std::filesystem::path folder_;
    bool mounted_ = false;
};

} // namespace vexel::journeys
