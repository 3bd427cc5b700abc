/*
 * Builds and drives the timeline panel: a column of an action bar, a header of duration figures
 * and zoom controls, an importing row, and a content view of ruler and track lanes. User gestures
 * leave through callbacks. Some call the TimelineViewModel directly (select, zoom, deselect); the
 * others hand the EditRunner a coroutine and a failure message, so each edit runs as an awaited
 * command. Seeking and scrubbing go to the PreviewViewModel when there is one. Values come back
 * through the view model's and preview's change signals, each wired to a refresh method that
 * rereads the model and pushes the result into the widgets. An error banner handed in later sits
 * outside the layout, over the header, and is placed again whenever it, the panel, the header or
 * the zoom controls report a show, move, resize or layout request.
 */
#include "presentation/views/timeline/TimelinePanel.h"

#include "presentation/helpers/TimeFormatting.h"
#include "presentation/theme/VexelColors.h"
#include "presentation/viewmodels/PreviewViewModel.h"
#include "presentation/viewmodels/TimelineViewModel.h"
#include "presentation/views/banner/ErrorBannerView.h"
#include "presentation/views/chat/ActivitySpinner.h"
#include "presentation/views/inspectors/InspectorForms.h"
#include "presentation/views/kit/IconRegistry.h"
#include "presentation/views/kit/Theme.h"
#include "presentation/views/timeline/AddTextPopover.h"
#include "presentation/views/timeline/AddTextPopoverState.h"
#include "presentation/views/timeline/FileDrops.h"
#include "presentation/views/timeline/TextOverlayBar.h"
#include "presentation/views/timeline/TimelineActionBar.h"
#include "presentation/views/timeline/TimelineContentView.h"
#include "presentation/views/timeline/TimelineRuler.h"
#include "presentation/views/timeline/TrackLanesView.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>

namespace vexel {

namespace {

// The slider works in whole numbers: a zoom level times this is its position, so level 1.5 sits at
// 150 and the slider steps in hundredths of a level.
constexpr int sliderScale = 100;
// Between the banner laid over the header and the zoom controls beside it.
constexpr int bannerGap = 4;
// Less time than this left before the project's limit shows in red.
constexpr double remainingWarning = 30;

QString qText(const std::string& text) {
    return QString::fromStdString(text);
}

// The palette is copied, changed and assigned back, since a widget's palette can only be replaced
// whole; labels draw their text in the WindowText role.
void setTextColour(QWidget& widget, const QColor& colour) {
    QPalette colours = widget.palette();
    colours.setColor(QPalette::WindowText, colour);
    widget.setPalette(colours);
}

// Plain text, so that times and names from the model are shown literally and never read as rich
// text.
QLabel* makeLabel(const QFont& font, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    return label;
}

// NoFocus keeps a click on the button from taking keyboard focus; the tooltip and the accessible
// name share one string.
QToolButton* makeIconButton(const IconRegistry& icons, const char* symbol, const QString& name,
                            QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setIcon(icons.icon(symbol, QColor(0xE5, 0xE7, 0xEB)));
    button->setIconSize(QSize(14, 14));
    button->setAccessibleName(name);
    button->setToolTip(name);
    return button;
}

} // namespace

// Builds the rows top to bottom in layout order and wires the content's callbacks. It then pulls
// every value once through the refresh methods, and only after that connects the change signals,
// so the widgets match the model from the start without waiting for a signal.
TimelinePanel::TimelinePanel(TimelineViewModel& viewModel, PreviewViewModel* preview,
                             EditRunner runner, const IconRegistry& icons,
                             WaveformLoader* waveforms, QWidget* parent)
    : QWidget(parent)
    , viewModel_(viewModel)
    , preview_(preview)
    , runner_(std::move(runner))
    , pinchBaseZoom_(viewModel.zoomLevel())
    , inspectors_(*this, viewModel, runner_) {
    // Default forms built from the icons; setInspectorForms can replace them later.
    inspectors_.setForms(inspectorForms(icons));
    setAutoFillBackground(true);
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(8, 8, 8, 8);
    layout_->setSpacing(4);

    actionRow_ = new QWidget(this);
    auto* actions = new QHBoxLayout(actionRow_);
    actions->setContentsMargins(4, 0, 4, 0);
    actions->setSpacing(8);
    actionBar_ = new TimelineActionBar(viewModel_, icons, actionRow_);
    // The outward callback is checked each time the button fires, so it may be set after
    // construction or left unset.
    actionBar_->setOnAddFile([this] {
        if (onAddFile_) {
            onAddFile_();
        }
    });
    actionBar_->setOnAddText([this] { showAddText(); });
    actionBar_->setOnExport([this](ExportFormat format) {
        if (onExport_) {
            onExport_(format);
        }
    });
    actions->addWidget(actionBar_);
    layout_->addWidget(actionRow_);

    // Owned through its Qt parent; showAddText empties its text on each opening.
    addTextState_ = new AddTextPopoverState(this);
    addTextPopover_ = new AddTextPopover(*addTextState_, this);
    addTextPopover_->setOnCancel([this] { addTextPopover_->close(); });
    addTextPopover_->setOnAdd([this](EditCommand command) {
        // The text is added as an edit of its own, begun before the form
        // closes: what waited for the form (a folder handed over) then finds
        // the edit under way, and lets it land before asking about unsaved
        // work, rather than dropping it with the project.
        TimelineViewModel* viewModel = &viewModel_;
        // The coroutine holds its own pointer to the view model and its own moved copy of the
        // command, not the popover's callback.
        runner_.runEdit(
            [viewModel, command = std::move(command)]() -> QCoro::Task<void> {
                co_await viewModel->executeCommand(command);
            },
            "Failed to add text");
        addTextPopover_->close();
    });
    // Without this Qt delivers none of the drag and drop events handled below.
    setAcceptDrops(true);
    layout_->addWidget(makeHeader(icons));

    // Hidden whenever nothing is importing; refreshImporting sets its visibility.
    importingRow_ = new QWidget(this);
    auto* importing = new QHBoxLayout(importingRow_);
    importing->setContentsMargins(4, 0, 4, 0);
    importing->setSpacing(4);
    auto* spinner = new ActivitySpinner(importingRow_);
    spinner->setFixedSize(12, 12);
    importing->addWidget(spinner);
    QLabel* importingText = makeLabel(vexel::font(FontStyle::caption), importingRow_);
    importingText->setText(QStringLiteral("Importing..."));
    setTextColour(*importingText, toQColor(VexelColors::textSecondary));
    importing->addWidget(importingText);
    importing->addStretch();
    layout_->addWidget(importingRow_);

    content_ = new TimelineContentView(icons, waveforms, this);
    // Stretch 1: the content takes all spare height, and the other rows keep their size hints.
    layout_->addWidget(content_, 1);

    // Must run before the lanes are given actions: it fills the three shared action sets passed to
    // them just below.
    makeActions();
    TrackLanesView* lanes = content_->lanes();
    lanes->setClipActions(audioActions_, otherActions_);
    lanes->setTextActions(textActions_);
    // Deselecting clears the model's selection, and refreshSelection then passes the empty id back
    // to the lanes.
    lanes->setOnDeselect([this] { viewModel_.setSelectedClipId(std::nullopt); });
    // Without a preview there is no playhead, so the lanes and ruler get no seek or scrub
    // callbacks at all.
    if (preview_) {
        lanes->setOnSeek([this](double seconds) { seek(seconds); });
        lanes->setOnScrub([this](double seconds) { scrub(seconds); });
        // The ruler is the playhead's strip as much as the lanes' background:
        // the same press and drag.
        content_->ruler()->setOnSeek([this](double seconds) { seek(seconds); });
        content_->ruler()->setOnScrub([this](double seconds) { scrub(seconds); });
    }
    content_->setOnMagnify([this](double magnification) { applyMagnification(magnification); });
    content_->setOnMagnifyEnd([this] { endMagnification(); });

    // refreshProject also refreshes the durations, because the limit comes from the project.
    refreshProject();
    refreshZoom();
    refreshSelection();
    refreshImporting();
    refreshPlayhead();

    connect(&viewModel_, &TimelineViewModel::projectChanged, this, [this] { refreshProject(); });
    connect(&viewModel_, &TimelineViewModel::totalDurationChanged, this,
            [this] { refreshDuration(); });
    connect(&viewModel_, &TimelineViewModel::zoomLevelChanged, this, [this] { refreshZoom(); });
    connect(&viewModel_, &TimelineViewModel::selectedClipIdChanged, this,
            [this] { refreshSelection(); });
    connect(&viewModel_, &TimelineViewModel::importingCountChanged, this,
            [this] { refreshImporting(); });
    if (preview_) {
        connect(preview_, &PreviewViewModel::currentTimeChanged, this,
                [this] { refreshPlayhead(); });
    }
}

TimelinePanel::~TimelinePanel() = default;

// Stores header_, which setBannerWidget and placeBanner rely on, so the header must exist before a
// banner is set. The row runs total, "/", maximum, then a stretch pushing the remaining time and
// the zoom controls to the right.
QWidget* TimelinePanel::makeHeader(const IconRegistry& icons) {
    auto* header = new QWidget(this);
    header_ = header;
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(4, 0, 4, 0);
    const QColor secondary = toQColor(VexelColors::textSecondary);

    // A monospaced font keeps the figures the same width as their digits change.
    totalLabel_ = makeLabel(monospacedFont(FontStyle::caption), header);
    row->addWidget(totalLabel_);
    QLabel* slash = makeLabel(vexel::font(FontStyle::caption), header);
    slash->setText(QStringLiteral("/"));
    setTextColour(*slash, secondary);
    row->addWidget(slash);
    maxLabel_ = makeLabel(monospacedFont(FontStyle::caption), header);
    setTextColour(*maxLabel_, secondary);
    row->addWidget(maxLabel_);
    row->addStretch();
    remainingLabel_ = makeLabel(vexel::font(FontStyle::caption), header);
    row->addWidget(remainingLabel_);

    zoomControls_ = new QWidget(header);
    // As wide as its buttons and slider need, however wide the header.
    zoomControls_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    auto* zoom = new QHBoxLayout(zoomControls_);
    zoom->setContentsMargins(0, 0, 0, 0);
    zoom->setSpacing(4);
    zoomOut_ =
        makeIconButton(icons, "minus.magnifyingglass", QStringLiteral("Zoom out"), zoomControls_);
    connect(zoomOut_, &QAbstractButton::clicked, this, [this] { viewModel_.zoomOut(); });
    zoom->addWidget(zoomOut_);
    zoomSlider_ = new QSlider(Qt::Horizontal, zoomControls_);
    zoomSlider_->setFixedWidth(80);
    zoomSlider_->setFocusPolicy(Qt::NoFocus);
    // The bounds in slider units are the model's limits times sliderScale, truncated toward zero
    // by the cast.
    zoomSlider_->setRange(static_cast<int>(TimelineViewModel::minZoomLevel * sliderScale),
                          static_cast<int>(TimelineViewModel::maxZoomLevel * sliderScale));
    zoomSlider_->setAccessibleName(QStringLiteral("Timeline zoom level"));
    // Only a user's move writes: the model's own changes are shown with the
    // slider's signals blocked.
    connect(zoomSlider_, &QSlider::valueChanged, this, [this](int position) {
        // Back to a level, clamped: position 150 sets 1.5, and a bound that lost a fraction in the
        // cast is brought back inside the model's range.
        viewModel_.setZoomLevel(std::clamp(static_cast<double>(position) / sliderScale,
                                           TimelineViewModel::minZoomLevel,
                                           TimelineViewModel::maxZoomLevel));
    });
    zoom->addWidget(zoomSlider_);
    zoomIn_ =
        makeIconButton(icons, "plus.magnifyingglass", QStringLiteral("Zoom in"), zoomControls_);
    connect(zoomIn_, &QAbstractButton::clicked, this, [this] { viewModel_.zoomIn(); });
    zoom->addWidget(zoomIn_);
    auto* reset = new QToolButton(zoomControls_);
    reset->setAutoRaise(true);
    // Its room stays when it hides at 1:1, so that "+" and "-" stay under the
    // pointer however often they are clicked.
    QSizePolicy keepsRoom = reset->sizePolicy();
    keepsRoom.setRetainSizeWhenHidden(true);
    reset->setSizePolicy(keepsRoom);
    reset->setFocusPolicy(Qt::NoFocus);
    reset->setText(QStringLiteral("1:1"));
    reset->setFont(vexel::font(FontStyle::caption2));
    reset->setAccessibleName(QStringLiteral("Reset zoom"));
    // Exactly 1.0, the value refreshZoom compares against to hide this button.
    connect(reset, &QAbstractButton::clicked, this, [this] { viewModel_.setZoomLevel(1.0); });
    resetZoom_ = reset;
    zoom->addWidget(reset);
    row->addWidget(zoomControls_);
    return header;
}

// Builds one ClipBarActions for audio lanes, one for every other lane, and one TextOverlayActions.
// Callbacks that only edit capture the view model pointer and a copy of the runner. Those that
// reach panel members (the palette toggle, the effect and text inspectors, trim scrubbing) capture
// this.
void TimelinePanel::makeActions() {
    TimelineViewModel* viewModel = &viewModel_;
    const EditRunner runner = runner_;
    // Wraps an EditCommand in a coroutine for the runner, with the message shown on failure and an
    // optional message for an overlap.
    const auto command = [viewModel, runner](EditCommand edit, std::string failure,
                                             std::optional<std::string> overlap = std::nullopt) {
        runner.runEdit(
            [viewModel, edit = std::move(edit)]() -> QCoro::Task<void> {
                co_await viewModel->executeCommand(edit);
            },
            std::move(failure), std::move(overlap));
    };

    // Two passes that differ only in onMoveToTrack, which only the audio set receives.
    for (const bool audio : {true, false}) {
        auto clip = std::make_shared<ClipBarActions>();
        clip->onSelect = [viewModel](const Uuid& id) { viewModel->selectClip(id); };
        // Moves along the same track through moveClip, with its own message for landing on another
        // clip.
        clip->onMove = [viewModel, runner](const Uuid& id, double start) {
            runner.runEdit(
                [viewModel, id, start]() -> QCoro::Task<void> {
                    co_await viewModel->moveClip(id, start);
                },
                "Failed to move clip", "Cannot move clip: overlaps another clip on this track");
        };
        clip->onTrim = [command](const Uuid& id, double offset, double duration) {
            command(EditCommand::Trim{id, offset, duration}, "Failed to trim clip");
        };
        clip->onDelete = [command](const Uuid& id) {
            command(EditCommand::RemoveClip{id}, "Failed to delete clip");
        };
        clip->onDuplicate = [command](const Uuid& id) {
            command(EditCommand::DuplicateClip{id, std::nullopt}, "Failed to duplicate clip");
        };
        clip->onSplit = [viewModel, runner, preview = preview_](const Uuid& id) {
            runner.runEdit(
                [viewModel, preview, id]() -> QCoro::Task<void> {
                    // The playhead as the split starts, or 0 without a preview.
                    const double at = preview ? preview->currentTime() : 0.0;
                    EditCommand split = EditCommand::Split{id, at};
                    co_await viewModel->executeCommand(std::move(split));
                },
                "Cannot split clip here");
        };
        // Checked at each call, so the palette callback can be set after the actions are built.
        clip->onOpenCommandPalette = [this] {
            if (onToggleCommandPalette_) {
                onToggleCommandPalette_();
            }
        };
        clip->onEditEffects = [this](const Uuid& id) { editEffects(id); };
        // Lanes other than audio leave onMoveToTrack empty, so their clips cannot be moved to
        // another track.
        if (audio) {
            clip->onMoveToTrack = [command](const Uuid& id, const Uuid& track, double start) {
                command(EditCommand::Move{id, start, track}, "Failed to move clip to track",
                        "Cannot move clip: overlaps another clip on the target track");
            };
        }
        // Trimming scrubs the preview to the edge being dragged, through the same guard as the
        // lanes.
        clip->onTrimScrub = [this](double seconds) { scrub(seconds); };
        (audio ? audioActions_ : otherActions_) = std::move(clip);
    }

    // Delete and duplicate use the same commands as clip bars, with messages naming text overlays.
    auto text = std::make_shared<TextOverlayActions>();
    text->onSelectClip = [viewModel](const Uuid& id) { viewModel->selectClip(id); };
    text->onMoveOverlay = [viewModel, runner](const Uuid& id, double start) {
        runner.runEdit(
            [viewModel, id, start]() -> QCoro::Task<void> {
                co_await viewModel->moveTextOverlay(id, start);
            },
            "Failed to move text overlay");
    };
    text->onDeleteOverlay = [command](const Uuid& id) {
        command(EditCommand::RemoveClip{id}, "Failed to delete text overlay");
    };
    text->onDuplicateOverlay = [command](const Uuid& id) {
        command(EditCommand::DuplicateClip{id, std::nullopt}, "Failed to duplicate text overlay");
    };
    // false opens the text form; true opens the animation form, and only when the overlay has an
    // animation to edit.
    text->onEditOverlay = [this](const Uuid& id) { editText(id, false); };
    text->onEditTextEffects = [this](const Uuid& id) { editText(id, true); };
    text->onOpenCommandPalette = [this] {
        if (onToggleCommandPalette_) {
            onToggleCommandPalette_();
        }
    };
    textActions_ = std::move(text);
}

// Every lane type other than audio gets the shared non-audio set; both sets exist once the
// constructor has run.
const ClipBarActions& TimelinePanel::clipActions(TrackType laneType) const {
    return laneType == TrackType::audio ? *audioActions_ : *otherActions_;
}

void TimelinePanel::setBannerWidget(ErrorBannerView* banner) {
    // Outside the layout: a banner that pushed the rows below it down, and
    // pulled them up as it went, would move a clip from under a click aimed
    // at it. Opaque, over the duration it hides for a while.
    banner_ = banner;
    // Made a child of the panel, so its geometry is in panel coordinates like the header's.
    banner->setParent(this);
    banner->setAutoFillBackground(true);
    // Filters on the banner, the header and the zoom controls call placeBanner when any of them
    // moves, resizes, shows or relays out.
    banner->installEventFilter(this);
    header_->installEventFilter(this);
    zoomControls_->installEventFilter(this);
    // A message on one line covers the header exactly.
    header_->setMinimumHeight(banner->oneLineHeight());
    // Raised above the rows it is laid over.
    banner->raise();
    placeBanner();
}

// Does nothing without a banner or while it is hidden. The banner spans from the header's left
// edge to bannerGap short of the zoom controls. Example: header at x 8, controls at panel x 600:
// right edge 596, width 588. The height is what the banner wants for that width, at least one line
// and at most its maximum.
void TimelinePanel::placeBanner() {
    if (!banner_ || banner_->isHidden()) {
        return;
    }
    const QRect header = header_->geometry();
    // The controls' geometry is relative to the header, so their corner is mapped into panel
    // coordinates first.
    const int right = header_->mapTo(this, zoomControls_->geometry().topLeft()).x() - bannerGap;
    // Zero rather than negative when the header is too narrow to leave room before the controls.
    const int width = std::max(right - header.left(), 0);
    const int wanted = banner_->hasHeightForWidth() ? banner_->heightForWidth(width)
                                                    : banner_->sizeHint().height();
    // A taller banner (its detail shown) reaches down over the ruler rather
    // than pushing it.
    const int height =
        std::min(std::max(wanted, banner_->oneLineHeight()), banner_->maximumHeight());
    banner_->setGeometry(header.left(), header.top(), width, height);
    banner_->raise();
}

bool TimelinePanel::event(QEvent* event) {
    // The layout has placed the rows by now (it handles the event first).
    const bool handled = QWidget::event(event);
    // Resizes and layout requests of the panel itself may move the header, so the banner follows.
    if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Resize) {
        placeBanner();
    }
    return handled;
}

bool TimelinePanel::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::LayoutRequest:
        // Moving or resizing the banner here raises its own Move and Resize events, so those are
        // passed by; its Show and LayoutRequest, such as new text, still place it.
        if (watched == banner_ && event->type() != QEvent::Show &&
            event->type() != QEvent::LayoutRequest) {
            // Its own geometry comes from here.
            break;
        }
        placeBanner();
        break;
    default:
        break;
    }
    // The event is never consumed: the watched widgets still handle it themselves.
    return QWidget::eventFilter(watched, event);
}

void TimelinePanel::setInspectorForms(TimelineInspectors::Forms forms) {
    inspectors_.setForms(std::move(forms));
}

// Opens with an empty text each time, anchored to the action bar's add button.
void TimelinePanel::showAddText() {
    addTextState_->setText(QString());
    QToolButton* anchor = actionBar_->addButton();
    addTextPopover_->showAnchored(anchor, anchor->rect(), Qt::BottomEdge);
}

bool TimelinePanel::isAddTextShown() const {
    return addTextPopover_->isVisible();
}

// Enter and move both ask FileDrops again, so acceptance is decided afresh as the drag moves over
// the panel.
void TimelinePanel::dragEnterEvent(QDragEnterEvent* event) {
    FileDrops::dragOver(*event, dropHandler_);
}

void TimelinePanel::dragMoveEvent(QDragMoveEvent* event) {
    FileDrops::dragOver(*event, dropHandler_);
}

void TimelinePanel::dropEvent(QDropEvent* event) {
    FileDrops::drop(*event, dropHandler_);
}

// An unknown id, or a clip without editable effects, opens nothing.
void TimelinePanel::editEffects(const Uuid& clipId) {
    const Clip* clip = viewModel_.project().findClip(clipId);
    if (clip != nullptr && clip->hasEditableEffects()) {
        inspectors_.open(TimelineInspectors::Kind::effect, *clip);
    }
}

// Looks only among text clips and stops at the first matching id; asking for the animation form of
// an overlay without an editable animation opens nothing.
void TimelinePanel::editText(const Uuid& clipId, bool animation) {
    for (const Clip& clip : viewModel_.project().textClips()) {
        if (clip.id != clipId) {
            continue;
        }
        if (!animation) {
            inspectors_.open(TimelineInspectors::Kind::text, clip);
        } else if (TextOverlayBar::hasEditableAnimation(clip)) {
            inspectors_.open(TimelineInspectors::Kind::textAnimation, clip);
        }
        return;
    }
}

// The magnification is applied as a factor on the level the pinch began at, not on the current
// one. Example: begun at 2, a magnification of 1.5 asks for 3, which is then kept within the
// model's limits.
void TimelinePanel::applyMagnification(double magnification) {
    // A pinch scales the level it began at, wherever that level came from.
    if (!pinching_) {
        pinching_ = true;
        pinchBaseZoom_ = viewModel_.zoomLevel();
    }
    viewModel_.setZoomLevel(
        std::min(std::max(pinchBaseZoom_ * magnification, TimelineViewModel::minZoomLevel),
                 TimelineViewModel::maxZoomLevel));
}

// The base becomes the level the pinch left, so a zoom from the buttons or slider before the next
// pinch is not lost.
void TimelinePanel::endMagnification() {
    pinching_ = false;
    pinchBaseZoom_ = viewModel_.zoomLevel();
}

// Any zoom changed while the panel was hidden becomes the base for the next pinch.
void TimelinePanel::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    pinchBaseZoom_ = viewModel_.zoomLevel();
}

// The lanes are replaced whole from the project, then the durations are reread, since the limit is
// the project's.
void TimelinePanel::refreshProject() {
    content_->setLanes(viewModel_.project().allTrackLanes());
    refreshDuration();
}

// Example: limit 600 and total 580 leave 20 seconds, shown in the error colour because 20 is under
// remainingWarning. A total of 620 leaves -20, shown as 0 and also in red. The ruler and lanes use
// the model's display duration, not the total or the limit.
void TimelinePanel::refreshDuration() {
    const double total = viewModel_.totalDuration();
    const double maximum = viewModel_.project().maxDuration;
    const double display = viewModel_.displayDuration();
    totalLabel_->setText(qText(TimeFormatting::standard(total)));
    maxLabel_->setText(qText(TimeFormatting::standard(maximum)));
    const double left = maximum - total;
    remainingLabel_->setText(qText(TimeFormatting::standard(std::max(left, 0.0))) +
                             QStringLiteral(" remaining"));
    setTextColour(*remainingLabel_, left < remainingWarning ? toQColor(VexelColors::error)
                                                            : toQColor(VexelColors::textSecondary));
    content_->ruler()->setDisplayDuration(display);
    content_->lanes()->setMaxDuration(display);
}

// Each button is disabled at its own limit, and the reset button is hidden only at exactly 1.0.
void TimelinePanel::refreshZoom() {
    const double zoom = viewModel_.zoomLevel();
    zoomOut_->setEnabled(zoom > TimelineViewModel::minZoomLevel);
    zoomIn_->setEnabled(zoom < TimelineViewModel::maxZoomLevel);
    resetZoom_->setVisible(zoom != 1.0);
    {
        // Blocked, so setting the position here does not write the level back through
        // valueChanged.
        const QSignalBlocker quiet(zoomSlider_);
        // Example: zoom 1.234 gives 123. A non-finite zoom gives 0, and the clamp keeps any value
        // inside the int range before the cast.
        const double position = std::isfinite(zoom) ? std::round(zoom * sliderScale) : 0.0;
        zoomSlider_->setValue(static_cast<int>(std::clamp(position, -1e9, 1e9)));
    }
    content_->setZoomLevel(zoom);
}

void TimelinePanel::refreshSelection() {
    content_->lanes()->setSelectedClipId(viewModel_.selectedClipId());
}

void TimelinePanel::refreshImporting() {
    // A count of zero or below hides the row.
    importingRow_->setVisible(viewModel_.importingCount() >= 1);
}

void TimelinePanel::refreshPlayhead() {
    // With no preview, the lanes are given no time and draw no playhead.
    content_->lanes()->setCurrentTime(preview_ ? std::optional(preview_->currentTime())
                                               : std::nullopt);
}

// Seeking and scrubbing do nothing without a preview; trims scrub through the same path.
void TimelinePanel::seek(double seconds) {
    if (preview_) {
        preview_->seek(seconds);
    }
}

void TimelinePanel::scrub(double seconds) {
    if (preview_) {
        preview_->scrub(seconds);
    }
}

} // namespace vexel
