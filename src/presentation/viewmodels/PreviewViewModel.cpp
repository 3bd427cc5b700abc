#include "presentation/viewmodels/PreviewViewModel.h"

#include "presentation/viewmodels/runtime/BackgroundWork.h"

#include <QPointer>
#include <QThreadPool>

#include <algorithm>
#include <cmath>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace vexel {

namespace {

using playback::TimeControlStatus;

// The smallest movement of the player's time that the playhead shows.
constexpr double kPlayheadStep = 0.01;

// The files of the clips that a look at the disk found unreadable, each
// once, and whether a picture is asked of them. (A file the composition could
// not place is there: what becomes of it shows in its stamp.)
std::vector<PreviewViewModel::AbsentFile> filesOf(const Project& project,
                                                  const MediaReadability& media) {
    std::unordered_set<Uuid> absent;
    for (const UnavailableMedia& clip : media.unreadable) {
        absent.insert(clip.clipId);
    }
    std::set<PreviewViewModel::AbsentFile> files;
    for (const Track& track : project.tracks) {
        for (const Clip& clip : track.clips) {
            if (clip.assetURL && absent.contains(clip.id)) {
                files.insert({*clip.assetURL, track.type == TrackType::image});
            }
        }
    }
    return {files.begin(), files.end()};
}

// The files of the project's clips as they stand now, each once; those that
// cannot be looked at are left to the look at the media.
std::vector<std::pair<std::filesystem::path, FileStamp>> stampsOf(const Project& project) {
    std::set<std::filesystem::path> files;
    for (const Track& track : project.tracks) {
        for (const Clip& clip : track.clips) {
            if (clip.assetURL && !clip.assetURL->empty()) {
                files.insert(*clip.assetURL);
            }
        }
    }
    std::vector<std::pair<std::filesystem::path, FileStamp>> stamps;
    for (const std::filesystem::path& file : files) {
        if (const std::optional<FileStamp> stamp = FileStamp::ofFile(file)) {
            stamps.emplace_back(file, *stamp);
        }
    }
    return stamps;
}

// A hold on the files stamped, for the work that opens them to share; none
// without readers to hold them.
std::shared_ptr<const MediaReaders::Hold>
holdOn(const std::shared_ptr<MediaReaders>& readers,
       const std::vector<std::pair<std::filesystem::path, FileStamp>>& stamps) {
    if (!readers) {
        return nullptr;
    }
    std::vector<MediaReaders::FileIdentity> files;
    files.reserve(stamps.size());
    for (const auto& [path, stamp] : stamps) {
        files.emplace_back(static_cast<dev_t>(stamp.device), static_cast<ino_t>(stamp.inode));
    }
    return std::make_shared<const MediaReaders::Hold>(readers->hold(std::move(files)));
}

// Whether a file stands otherwise than its stamp says: changed, or gone.
bool changedSince(const std::filesystem::path& file, const FileStamp& stamp) {
    return FileStamp::ofFile(file) != stamp;
}

} // namespace

PreviewViewModel::PreviewViewModel(double maxDuration, ItemBuild build,
                                   DisplayLinkFactory displayLinks, std::shared_ptr<Logger> logger,
                                   std::unique_ptr<playback::Player> player, QObject* parent,
                                   std::shared_ptr<PictureVerdicts> pictures,
                                   std::shared_ptr<MediaReaders> readers)
    : QObject(parent)
    , isPlaying_(false, [this] { emit isPlayingChanged(); })
    , currentTime_(0, [this] { emit currentTimeChanged(); })
    , hasContent_(false, [this] { emit hasContentChanged(); })
    , videoSize_({}, [this] { emit videoSizeChanged(); })
    , maxDuration_(maxDuration)
    , player_(player ? std::move(player) : std::make_unique<playback::Player>())
    , build_(std::make_shared<const ItemBuild>(std::move(build)))
    , loading_(logger, [this] { emit loadingTaskChanged(); })
    , readers_(std::move(readers))
    , mediaLook_(logger)
    , pictures_(pictures ? std::move(pictures) : std::make_shared<PictureVerdicts>())
    , returnLook_(std::move(logger))
    , suppressReload_(false, [this] { emit suppressReloadChanged(); }) {
    // The link and the observation hold the view model weakly: neither keeps
    // it, nor calls it once it is gone.
    displayLink_ = displayLinks([self = QPointer(this)] {
        if (self) {
            self->displayLinkFired();
        }
    });
    statusConnection_ = player_->observeTimeControlStatus(this, [this](TimeControlStatus status) {
        isPlaying_.set(status == TimeControlStatus::playing);
    });
    connect(player_.get(), &playback::Player::failed, this, &PreviewViewModel::lookAfterFailure);
    connect(player_.get(), &playback::Player::soundFailed, this, [this](const QString& reason) {
        if (onSoundFailed_) {
            onSoundFailed_(reason.toStdString());
        }
    });
}

PreviewViewModel::~PreviewViewModel() {
    // The player goes with the view model; the observation goes first.
    QObject::disconnect(statusConnection_);
}

double PreviewViewModel::contentDuration() const {
    const playback::PlayerItem* item = player_->currentItem();
    return item ? item->duration().seconds() : 0;
}

void PreviewViewModel::setSuppressReload(bool suppress) {
    suppressReload_.set(suppress);
}

void PreviewViewModel::togglePlayback() {
    // The play state is the status observer's to write.
    if (isPlaying_.get()) {
        player_->pause();
    } else if (hasContent_.get()) {
        player_->play();
        lookAgainAtMedia();
    }
}

void PreviewViewModel::seek(double seconds) {
    currentTime_.set(clampedSeek(seconds));
    player_->seek(media::MediaTime::fromSeconds(currentTime_.get()));
    lookAgainAtMedia();
}

void PreviewViewModel::scrub(double seconds) {
    currentTime_.set(clampedSeek(seconds));
    player_->scrub(media::MediaTime::fromSeconds(currentTime_.get()));
    lookAgainAtMedia();
}

double PreviewViewModel::clampedSeek(double seconds) const {
    return std::isnan(seconds) ? 0 : std::clamp(seconds, 0.0, maxDuration_);
}

void PreviewViewModel::displayLinkFired() {
    if (player_->timeControlStatus() != TimeControlStatus::playing) {
        return;
    }
    double time = player_->currentTime().seconds();
    if (!std::isfinite(time)) {
        return;
    }
    time = std::min(time, maxDuration_);
    if (std::abs(time - currentTime_.get()) >= kPlayheadStep) {
        currentTime_.set(time);
    }
}

void PreviewViewModel::showItem(std::optional<playback::PlayerItem> item, double projectEnd) {
    // The size is read once, now: later changes of the item are not followed.
    const media::Size size = item ? item->presentationSize() : media::Size{};
    const bool loaded = item.has_value();
    // An edit keeps the spot being edited: where the player stands now (a
    // seek made during the build included), or the playhead shown when it
    // had nothing to play, within what the project now lasts. The preview
    // may play less than the project, or nothing, where clips lost their
    // files: the playhead the user put over them stays there. A project left
    // without clips puts the playhead back at the start.
    double now = currentTime_.get();
    if (const playback::PlayerItem* shown = player_->currentItem()) {
        // The player stands on its clock's ticks, and at its content's end
        // while the playhead is past it: as long as it stands where the
        // playhead put it, the playhead is kept as shown.
        const media::MediaTime put = min(media::MediaTime::fromSeconds(now), shown->duration());
        if (player_->currentTime() != put) {
            now = player_->currentTime().seconds();
        }
    }
    const double end = std::max(projectEnd, item ? item->duration().seconds() : 0.0);
    const double kept = std::isfinite(now) ? std::clamp(now, 0.0, end) : 0;
    player_->replaceCurrentItem(std::move(item), media::MediaTime::fromSeconds(clampedSeek(kept)));
    hasContent_.set(loaded);
    videoSize_.set(size);
    seek(kept);
}

TaskHandle PreviewViewModel::loadProject(Project project) {
    return load(std::make_shared<const Project>(std::move(project)), false);
}

TaskHandle PreviewViewModel::load(std::shared_ptr<const Project> project, bool playOn) {
    player_->pause();
    // A file replaced on disk under the same name shows its new pixels.
    imageCache_.removeAllObjects();
    overlayImageCache_.removeAllObjects();
    textRenderCache_.removeAllObjects();
    // Starting the new load cancels the one before and raises the generation,
    // so an earlier build that ends late, whether it succeeded or failed,
    // leaves the player alone.
    return loading_.start(
        [self = QPointer(this), build = build_, project = std::move(project),
         playOn](std::uint64_t generation, std::stop_token stop) -> QCoro::Task<void> {
            if (!self) {
                co_return;
            }
            QThreadPool* const pool = QThreadPool::globalInstance();
            struct Built {
                std::optional<PreviewItem> item;
                std::vector<std::pair<std::filesystem::path, FileStamp>> files;
                std::shared_ptr<const MediaReaders::Hold> hold;
            };
            auto work = [build, readers = self->readers_, project, stop] {
                Built built;
                // Before the build: a file that changes while it runs is built
                // again at the next look.
                built.files = stampsOf(*project);
                // From before the build, which begins to open them, until
                // content built from other files has replaced it.
                built.hold = holdOn(readers, built.files);
                try {
                    built.item = (*build)(*project, stop);
                } catch (...) {
                    // Whatever the reason, an unbuildable project shows the empty
                    // preview; the user sees that, not an error.
                }
                return built;
            };
            Built built = co_await runInBackground(pool, std::move(work));
            if (!self || stop.stop_requested() || !self->loading_.isCurrent(generation)) {
                co_return;
            }
            // A look begun before looks for the files of the content before.
            self->returnLook_.cancel();
            self->absentFiles_.clear();
            self->builtFiles_ = std::move(built.files);
            self->unplacedMedia_ =
                built.item ? std::move(built.item->unplacedMedia) : std::vector<UnavailableMedia>{};
            self->showItem(built.item ? std::optional(std::move(built.item->player)) : std::nullopt,
                           project->endTime());
            self->shownProject_ = project;
            // Once the item before is gone from the player.
            self->shownHold_ = std::move(built.hold);
            if (playOn) {
                self->player_->play();
            }
            // Also when nothing could be built: its only clip's file gone, say.
            // Looked at once the content shows, as the photos it has not met yet
            // are decoded.
            auto look = [pictures = self->pictures_, hold = self->shownHold_, project, stop] {
                return MediaReadability::of(*project, stop, pictures.get());
            };
            MediaReadability media = co_await runInBackground(pool, std::move(look));
            if (!self || stop.stop_requested() || !self->loading_.isCurrent(generation)) {
                co_return;
            }
            self->absentFiles_ = filesOf(*project, media);
            media = self->withUnplacedMedia(std::move(media));
            if (self->onMediaChecked_) {
                self->onMediaChecked_(media);
            }
        });
}

MediaReadability PreviewViewModel::withUnplacedMedia(MediaReadability media) const {
    if (unplacedMedia_.empty()) {
        return media;
    }
    // A file found gone or unreadable keeps that reason.
    std::unordered_map<Uuid, const UnavailableMedia*> unplaced;
    for (const UnavailableMedia& clip : unplacedMedia_) {
        unplaced.emplace(clip.clipId, &clip);
    }
    std::erase_if(media.readable, [&](const Uuid& id) {
        const auto found = unplaced.find(id);
        if (found == unplaced.end()) {
            return false;
        }
        media.unreadable.push_back(*found->second);
        return true;
    });
    return media;
}

void PreviewViewModel::lookAgainAtMedia() {
    if ((absentFiles_.empty() && builtFiles_.empty()) || !shownProject_ ||
        (returnLook_.task() && !returnLook_.task()->isFinished())) {
        return;
    }
    const std::uint64_t shown = loading_.generation();
    returnLook_.start([self = QPointer(this), files = absentFiles_, built = builtFiles_,
                       pictures = pictures_, project = shownProject_, hold = shownHold_,
                       shown](std::uint64_t generation, std::stop_token stop) -> QCoro::Task<void> {
        auto work = [files, built, pictures, hold, stop] {
            const bool changed = std::any_of(built.begin(), built.end(), [&](const auto& file) {
                return !stop.stop_requested() && changedSince(file.first, file.second);
            });
            return changed || std::any_of(files.begin(), files.end(), [&](const AbsentFile& file) {
                       return !stop.stop_requested() &&
                              !(file.picture ? MediaReadability::checkPicture(file.path,
                                                                              pictures.get(), stop)
                                             : MediaReadability::check(file.path));
                   });
        };
        const bool back = co_await runInBackground(QThreadPool::globalInstance(), std::move(work));
        if (!self || stop.stop_requested() || !self->returnLook_.isCurrent(generation)) {
            co_return;
        }
        self->returnLook_.clear(generation);
        // A load begun since builds with whatever is back by then.
        if (back && self->loading_.generation() == shown) {
            const bool playing = self->player_->timeControlStatus() != TimeControlStatus::paused;
            self->load(project, playing);
        }
    });
}

void PreviewViewModel::lookAfterFailure() {
    if (!onMediaChecked_ || !shownProject_) {
        return;
    }
    const std::uint64_t load = loading_.generation();
    mediaLook_.start([self = QPointer(this), project = shownProject_, pictures = pictures_,
                      hold = shownHold_,
                      load](std::uint64_t generation, std::stop_token stop) -> QCoro::Task<void> {
        auto work = [project, pictures, hold, stop] {
            return MediaReadability::of(*project, stop, pictures.get());
        };
        MediaReadability media =
            co_await runInBackground(QThreadPool::globalInstance(), std::move(work));
        if (!self || stop.stop_requested() || !self->mediaLook_.isCurrent(generation)) {
            co_return;
        }
        self->mediaLook_.clear(generation);
        media = self->withUnplacedMedia(std::move(media));
        if (!self->onMediaChecked_ || self->onMediaChecked_(media).empty()) {
            co_return;
        }
        // Played again as it stands, the item would stop at the same place
        // whatever the user does; rebuilt, it leaves the clips out and plays
        // the rest. A load begun since does that already.
        if (self->loading_.generation() == load) {
            self->loadProject(*project);
        }
    });
}

void PreviewViewModel::tearDown() {
    loading_.cancel();
    mediaLook_.cancel();
    returnLook_.cancel();
    displayLink_.reset();
    QObject::disconnect(statusConnection_);
    statusConnection_ = {};
}

} // namespace vexel
