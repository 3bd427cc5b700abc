// The error banner and its history at their named states, drawn on a real X
// server.

#include "presentation/views/banner/ErrorBannerView.h"

#include "presentation/support/EventLoop.h"
#include "presentation/support/ManualTime.h"
#include "presentation/support/Screenshot.h"
#include "presentation/views/banner/ErrorHistoryPopover.h"
#include "support/RecordingLogger.h"
#include "support/WaitForWindow.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPainter>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace vexel;

namespace {

// Fixture shared by both banner tests. It keeps every view model as a unique_ptr in one vector, so
// each view model stays at a fixed address when the vector grows. That keeps the references handed
// out by banner() valid for the banners built on them until the test ends.
struct BannerScreenshotTest : ::testing::Test {
    test::ManualTime time;
    std::shared_ptr<test::RecordingLogger> logger = std::make_shared<test::RecordingLogger>();
    IconRegistry icons{logger};
    std::vector<std::unique_ptr<ErrorBannerViewModel>> viewModels;

    ErrorBannerViewModel& banner(ErrorCategory category, std::string message,
                                 std::optional<std::string> detail = std::nullopt,
                                 std::optional<std::string> action = std::nullopt) {
        // Each call makes a new view model, so banners never share errors. All of them run on the
        // fixture's manual time and logger.
        viewModels.push_back(std::make_unique<ErrorBannerViewModel>(logger, time.sleepAction()));
        // The first error is stamped with the manual time's current now(), which only moves when
        // the test calls advance().
        viewModels.back()->pushError(
            AppError::make(category, std::move(message), time.now(), detail, action));
        return *viewModels.back();
    }
};

} // namespace

TEST_F(BannerScreenshotTest, Categories) {
    QWidget column;
    // The layout is parented to the column. Each banner added to it becomes the column's child and
    // is deleted with it, so `banners` only holds non-owning pointers.
    auto* layout = new QVBoxLayout(&column);
    layout->setSpacing(8);
    std::vector<ErrorBannerView*> banners;
    const auto add = [&](ErrorBannerViewModel& viewModel) {
        banners.push_back(new ErrorBannerView(viewModel, icons));
        layout->addWidget(banners.back());
    };
    add(banner(ErrorCategory::validation, "Cannot split clip here"));
    add(banner(ErrorCategory::rateLimit, "Request limit reached",
               "The assistant accepts a limited number of requests a minute.", "Wait a moment"));
    add(banner(ErrorCategory::network, "No connection to the assistant"));
    // A second error of the same category on one view model is what makes this banner show its
    // count badge, which the last check reads as banners[3], the fourth one added.
    ErrorBannerViewModel& twice = banner(ErrorCategory::fileImport, "Failed to add holiday.mov");
    twice.pushError(AppError::make(
        ErrorCategory::fileImport,
        "Failed to add a-very-long-file-name-of-a-clip-from-the-camera.mov", time.now()));
    add(twice);
    add(banner(ErrorCategory::auth, "Session expired. Please restart the app."));
    layout->addStretch();
    column.resize(520, 330);
    column.show();
    // Drawing and the mouse click below need a mapped, exposed window. If it never appears, the
    // test stops here instead of saving an empty picture.
    ASSERT_TRUE(vexel::testing::waitForWindowExposed(column));
    test::settle();
    // The rate limit, expanded to show its detail.
    QTest::mouseClick(banners[1], Qt::LeftButton, {}, QPoint(8, 8));
    test::settle();
    test::saveScreenshot(column, "banner-categories.png");
    // banners[1] is the rate-limit banner, the second one added.
    EXPECT_TRUE(banners[1]->isExpanded());
    EXPECT_TRUE(banners[3]->countBadge()->isVisible());
}

TEST_F(BannerScreenshotTest, History) {
    ErrorBannerViewModel& viewModel = banner(ErrorCategory::validation, "Failed to move clip");
    const std::vector<std::pair<ErrorCategory, std::string>> more{
        {ErrorCategory::fileImport, "Failed to add interview.wav"},
        {ErrorCategory::rateLimit, "Request limit reached"},
        {ErrorCategory::validation, "Cannot move clip: overlaps another clip on this track"}};
    for (const auto& [category, message] : more) {
        // Each later error is 75 s after the one before it, so the four rows carry 0, 75, 150 and
        // 225 s after the first.
        time.advance(std::chrono::seconds(75));
        // Only the rate-limit error gets a detail; the others pass nullopt.
        viewModel.pushError(
            AppError::make(category, message, time.now(),
                           category == ErrorCategory::rateLimit
                               ? std::optional<std::string>("Try again in a minute.")
                               : std::nullopt));
    }
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* view = new ErrorBannerView(viewModel, icons);
    layout->addWidget(view);
    layout->addStretch();
    window.resize(520, 80);
    window.show();
    ASSERT_TRUE(vexel::testing::waitForWindowExposed(window));
    test::settle();
    // Clicking the count badge opens the history. It is asserted before settling because the rest
    // of the test reads the popover.
    QTest::mouseClick(view->countBadge(), Qt::LeftButton);
    ASSERT_TRUE(view->isHistoryShown());
    test::settle();

    // The banner with the open list below its badge, as the user sees them.
    ErrorHistoryPopover& popover = view->historyPopover();
    // The banner and the list are grabbed separately. The popover's pos() is taken as a global
    // position and mapped into the window's coordinates to place the list.
    const QPixmap bannerPicture = window.grab();
    const QPixmap listPicture = popover.grab();
    const QPoint listAt = window.mapFromGlobal(popover.pos());
    // The canvas covers both pictures. For example, with the list at x = 300 and 300 wide, the
    // width is max(520, 600) = 600.
    QPixmap picture(std::max(bannerPicture.width(), listAt.x() + listPicture.width()),
                    std::max(bannerPicture.height(), listAt.y() + listPicture.height()));
    // Areas that neither grab covers get the window's background colour instead of undefined
    // pixels.
    picture.fill(window.palette().color(QPalette::Window));
    {
        QPainter painter(&picture);
        painter.drawPixmap(0, 0, bannerPicture);
        painter.drawPixmap(listAt, listPicture);
    }
    // saveScreenshot takes a widget, so the composed picture is shown in a label sized to it.
    QLabel shown;
    shown.setPixmap(picture);
    shown.resize(picture.size());
    test::saveScreenshot(shown, "banner-history.png");
    // There are four rows: the first error plus the three pushed in the loop.
    EXPECT_EQ(popover.rowMessages().size(), 4);
    // The newest error, pushed last, comes first in the list.
    EXPECT_EQ(popover.rowMessages().front(),
              QStringLiteral("Cannot move clip: overlaps another clip on this track"));
}
