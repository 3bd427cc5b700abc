#pragma once

#include "data/media/MediaReadability.h"
#include "data/persistence/MediaReaders.h"
#include "domain/entities/Project.h"
#include "domain/entities/UnavailableMedia.h"
#include "foundation/FileStamp.h"
#include "foundation/Logger.h"
#include "platform/media/Geometry.h"
#include "platform/playback/Player.h"
#include "platform/playback/PlayerItem.h"
#include "presentation/cache/ImageCache.h"
#include "presentation/cache/OverlayImageCache.h"
#include "presentation/cache/OverlayVisibilityCache.h"
#include "presentation/cache/TextRenderCache.h"
#include "presentation/viewmodels/PreviewItemBuilder.h"
#include "presentation/viewmodels/runtime/DisplayLink.h"
#include "presentation/viewmodels/runtime/Observable.h"
#include "presentation/viewmodels/runtime/TaskHandle.h"
#include "presentation/viewmodels/runtime/TaskSlot.h"

#include <QMetaObject>
#include <QObject>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

namespace vexel {

// The state behind the video preview: the one player that plays the project's
// composition, whether it plays (as the player alone says), the playhead, and
// whether there is anything to show and at what size. The playhead follows the
// player on every refresh of the screen while playing. GUI thread only.
class PreviewViewModel : public QObject {
    Q_OBJECT

public:
    // Builds what the preview plays of a project, blocking, on a worker
    // thread; throws when the project gives nothing to play.
    using ItemBuild = std::function<PreviewItem(const Project&, std::stop_token)>;
    // Given a look at the media files of the project on show; returns the
    // clips it takes for gone since an earlier look.
    using MediaChecked = std::function<std::vector<UnavailableMedia>(const MediaReadability&)>;

    // `player` is the player to own (a new one on the default sound device when
    // none); `displayLinks` makes the link that samples the playhead.
    // `readers`: where the preview holds the media files of the content on
    // show, and of the content it builds, which its player and looks open as
    // they need them, so that a save over their project leaves them until
    // the preview has moved on.
    PreviewViewModel(double maxDuration, ItemBuild build, DisplayLinkFactory displayLinks,
                     std::shared_ptr<Logger> logger,
                     std::unique_ptr<playback::Player> player = nullptr, QObject* parent = nullptr,
                     std::shared_ptr<PictureVerdicts> pictures = nullptr,
                     std::shared_ptr<MediaReaders> readers = nullptr);
    ~PreviewViewModel() override;

    // True exactly while the player's status is playing.
    bool isPlaying() const { return isPlaying_.get(); }
    // The playhead shown by the views, in seconds.
    double currentTime() const { return currentTime_.get(); }
    // A composition was built and loaded into the player.
    bool hasContent() const { return hasContent_.get(); }
    // The loaded item's presentation size; zero when nothing is loaded.
    media::Size videoSize() const { return videoSize_.get(); }
    // The upper bound of every seek and of the shown time.
    double maxDuration() const { return maxDuration_; }
    // How long the loaded content plays, in seconds: where "the end" is. 0
    // without content.
    double contentDuration() const;

    // Made once, never replaced; only its item changes.
    playback::Player& player() const { return *player_; }

    // What the preview's overlay views draw with, made once and never
    // replaced. A project load empties the image and text caches.
    ImageCache& imageCache() { return imageCache_; }
    // The image overlays as the export makes them, at the size shown.
    OverlayImageCache& overlayImageCache() { return overlayImageCache_; }
    TextRenderCache& textRenderCache() { return textRenderCache_; }
    OverlayVisibilityCache& textOverlayCache() { return textOverlayCache_; }
    OverlayVisibilityCache& imageOverlayCache() { return imageOverlayCache_; }

    // Whether the playhead follows the player on the screen's refreshes, and
    // whether the play state follows the player's status: both until
    // tearDown().
    bool hasDisplayLink() const { return displayLink_ != nullptr; }
    bool isObservingStatus() const { return static_cast<bool>(statusConnection_); }

    // The composition build started last, until tearDown().
    const std::optional<TaskHandle>& loadingTask() const { return loading_.task(); }

    // Not read by the view model itself: the window may set it to skip a
    // reload.
    bool suppressReload() const { return suppressReload_.get(); }
    void setSuppressReload(bool suppress);

    // Pauses while playing; otherwise plays when there is content. Playing
    // also looks at the media again (below).
    void togglePlayback();
    // Moves the playhead at once to `seconds` within 0 ... maxDuration (not a
    // number gives 0) and seeks the player there exactly; then looks at the
    // media again.
    void seek(double seconds);
    // The same for each step of a drag of the playhead: the picture may first
    // show a frame at hand near `seconds`, then shows the exact one.
    void scrub(double seconds);
    // Looks again, off the GUI thread, at the files that could not be read
    // when the content on show was built (their clips play as black), and at
    // those it was built from: once one is back, or one has changed since
    // (rewritten by another program, cut short, gone), the content is built
    // again from the files as they stand, keeping the time and, when it
    // played, playing on, so that no picture or sound the files no longer
    // hold plays on. Nothing is said of a file back: the media is only named
    // when it goes. Seeks, scrubs and play look by themselves; the window
    // looks when it comes to the front. One look at a time.
    void lookAgainAtMedia();
    // Replaces what the preview plays with the composition of `project`,
    // cancelling the load before; the player pauses and stays paused, and the
    // new content shows the frame at the time the player stood at when it
    // arrived, or at the playhead where that lies past what the player
    // plays (kept within the project's length either way). A project that
    // gives nothing to play empties the preview, without an error; the
    // playhead stays over its clips, or goes to 0 when it has none. A
    // superseded load changes nothing.
    TaskHandle loadProject(Project project);
    // Ends the display link, the status observation and the load in flight.
    // The player and its item stay as they are.
    void tearDown();

    // Whoever is told what became of the media under the preview: after
    // every load, and whenever the player stops because it could not read.
    // The clips whose media the composition could not place count as
    // unreadable: files that end before their parts of them (tooShort),
    // though they play what they hold, and video clips' files that give no
    // picture (undecodable), audio clips' no sound (undecodableSound).
    // When that stop finds clips gone, the preview is rebuilt without them,
    // so that the rest plays on, as after an edit. With none, nobody is told
    // (the preview still looks after every load, for media to wait for).
    void setOnMediaChecked(MediaChecked handler) { onMediaChecked_ = std::move(handler); }
    // Whoever is told that the sound cannot be played, and why (the sound
    // device's words): once for each failure, as the user plays; the
    // picture plays on.
    void setOnSoundFailed(std::function<void(const std::string& reason)> handler) {
        onSoundFailed_ = std::move(handler);
    }
    // What the looks found of the project's photos (shared with the export
    // where one was given). Thread-safe.
    PictureVerdicts& pictureVerdicts() const { return *pictures_; }

    // The look at the media started last after the player stopped.
    const std::optional<TaskHandle>& mediaLookTask() const { return mediaLook_.task(); }

    // A file of the content on show that could not be read, or, for a
    // photo, gave no picture.
    struct AbsentFile {
        std::filesystem::path path;
        bool picture = false;

        friend auto operator<=>(const AbsentFile&, const AbsentFile&) = default;
    };

signals:
    void isPlayingChanged();
    void currentTimeChanged();
    void hasContentChanged();
    void videoSizeChanged();
    void suppressReloadChanged();
    void loadingTaskChanged();

private:
    void displayLinkFired();
    // Within 0 ... maxDuration; not a number gives 0.
    double clampedSeek(double seconds) const;
    // `projectEnd`: where the clips of the project it was built from end.
    void showItem(std::optional<playback::PlayerItem> item, double projectEnd);
    // `media` with the clips whose media the content on show could not place
    // (cut short by their files, or given no picture) among the unreadable.
    MediaReadability withUnplacedMedia(MediaReadability media) const;
    // `playOn`: play once the new content shows.
    TaskHandle load(std::shared_ptr<const Project> project, bool playOn);
    void lookAfterFailure();

    Observable<bool> isPlaying_;
    Observable<double> currentTime_;
    Observable<bool> hasContent_;
    Observable<media::Size> videoSize_;
    double maxDuration_;
    std::unique_ptr<playback::Player> player_;
    std::shared_ptr<const ItemBuild> build_;
    std::unique_ptr<DisplayLink> displayLink_;
    QMetaObject::Connection statusConnection_;
    TaskSlot loading_;
    // The project the item on show was built from, and the hold on its
    // files, which the looks at them keep while they run.
    std::shared_ptr<const Project> shownProject_;
    std::shared_ptr<const MediaReaders::Hold> shownHold_;
    std::shared_ptr<MediaReaders> readers_;
    MediaChecked onMediaChecked_;
    std::function<void(const std::string&)> onSoundFailed_;
    TaskSlot mediaLook_;
    // The files of the project on show that could not be read when its
    // content was built.
    std::vector<AbsentFile> absentFiles_;
    // The files the content on show was built from, as they stood when its
    // build began.
    std::vector<std::pair<std::filesystem::path, FileStamp>> builtFiles_;
    // The clips whose media the content on show could not place, and why.
    std::vector<UnavailableMedia> unplacedMedia_;
    // Whether the photos looked at gave a picture: each is decoded again
    // only once it changes. Shared with the export where one is given.
    std::shared_ptr<PictureVerdicts> pictures_;
    TaskSlot returnLook_;
    Observable<bool> suppressReload_;
    ImageCache imageCache_;
    OverlayImageCache overlayImageCache_;
    TextRenderCache textRenderCache_;
    OverlayVisibilityCache textOverlayCache_;
    OverlayVisibilityCache imageOverlayCache_;
};

} // namespace vexel
