/*
 * Checks the shared view kit against real widgets and, for EditRunner, a real edit engine.
 * EditRunner tests run coroutine edits through a ConversationHarness and read what its error
 * banner shows; `shown` reduces the banner to category and message. AnchoredPopup, IconRegistry,
 * ElidedLabel with its plain-text helpers, and TactileButton are checked directly on widgets. The
 * QtDialogService test starts alerts and file panels as QCoro tasks that the `keep*` coroutines
 * wrap. Each wrapper writes the awaited result into a variable the test owns, so after
 * `test::settle()` the test can tell an answered task from one still waiting.
 */
#include "presentation/views/kit/AnchoredPopup.h"
#include "presentation/views/kit/EditRunner.h"
#include "presentation/views/kit/ElidedLabel.h"
#include "presentation/views/kit/IconRegistry.h"
#include "presentation/views/kit/PlainText.h"
#include "presentation/views/kit/QtDialogService.h"
#include "presentation/views/kit/TactileButton.h"

#include "domain/entities/ModelFixtures.h"
#include "foundation/CancellationError.h"
#include "presentation/support/ConversationHarness.h"
#include "presentation/support/EventLoop.h"
#include "support/RecordingLogger.h"
#include "support/WaitForWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTextDocument>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <stop_token>
#include <string>

using namespace vexel;
using vexel::testing::makeClip;
using vexel::testing::makeTrack;

namespace {

// Returns the banner's current category and message, or nullopt when it shows nothing, so one
// EXPECT_EQ covers both.
std::optional<std::pair<ErrorCategory, std::string>> shown(const ErrorBannerViewModel& banner) {
    if (!banner.currentError()) {
        return std::nullopt;
    }
    return std::pair(banner.currentError()->category, banner.currentError()->message);
}

TEST(EditRunnerTest, ReportsFailuresOfTheRealEngineWithTheirFixedTexts) {
    const Clip first = makeClip(0, 4);
    const Clip second = makeClip(5, 3);
    // `first` starts at 0 and `second` at 5. Moving `first` to 4.5 therefore puts it over
    // `second`.
    test::ConversationHarness harness(
        Project({makeTrack(TrackType::video, "Video 1", {first, second})}, 3600));
    // The runner reports to the harness banner and stamps each error with the harness clock.
    const EditRunner runner(harness.banner, harness.time, harness.logger);

    // Onto the neighbour: the engine refuses with an overlap, which has a text
    // of its own where the caller gives one.
    test::awaitTask(
        runner
            .runEdit(
                [&]() -> QCoro::Task<void> { co_await harness.timeline.moveClip(first.id, 4.5); },
                "Failed to move clip", "Cannot move clip: overlaps another clip on this track")
            .finished());
    EXPECT_EQ(shown(harness.banner),
              std::pair(ErrorCategory::validation,
                        std::string("Cannot move clip: overlaps another clip on this track")));
    EXPECT_EQ(harness.banner.currentError()->detail, std::nullopt);
    // The error carries no detail, and its timestamp is the harness clock's current time.
    EXPECT_EQ(harness.banner.currentError()->timestamp, harness.time->now());

    // The same refusal without an overlap text, and another refusal with one,
    // both take the fixed text; drops report as file imports.
    test::awaitTask(
        runner
            .runEdit(
                [&]() -> QCoro::Task<void> { co_await harness.timeline.moveClip(first.id, 4.5); },
                "Failed to move clip")
            .finished());
    EXPECT_EQ(shown(harness.banner),
              std::pair(ErrorCategory::validation, std::string("Failed to move clip")));
    // withCategory gives a runner that reports under fileImport. Removing an unknown id is refused
    // for a reason other than overlap, so the "overlap" text is ignored and the fixed text shows.
    test::awaitTask(runner.withCategory(ErrorCategory::fileImport)
                        .runEdit(
                            [&]() -> QCoro::Task<void> {
                                co_await harness.timeline.executeCommand(
                                    EditCommand::RemoveClip{Uuid::random()});
                            },
                            "Failed to delete clip", "overlap")
                        .finished());
    EXPECT_EQ(shown(harness.banner),
              std::pair(ErrorCategory::fileImport, std::string("Failed to delete clip")));
    EXPECT_EQ(harness.banner.errorHistory().size(), 3u);

    // A cancelled edit and a successful one show nothing more.
    test::awaitTask(runner
                        .runEdit(
                            []() -> QCoro::Task<void> {
                                // The unreachable co_return makes the lambda a coroutine. The
                                // CancellationError is therefore raised inside the task, which the
                                // runner treats as silent.
                                throw CancellationError();
                                co_return;
                            },
                            "Failed")
                        .finished());
    test::awaitTask(
        runner
            .runEdit(
                [&]() -> QCoro::Task<void> { co_await harness.timeline.moveClip(second.id, 10); },
                "Failed to move clip")
            .finished());
    // Still three entries: neither the cancelled edit nor the successful move added one.
    EXPECT_EQ(harness.banner.errorHistory().size(), 3u);
    EXPECT_EQ(harness.timeline.project().tracks[0].clips[1].timeRange.startTime, 10);
}

TEST(AnchoredPopupTest, EveryWayOfClosingDismissesOncePerShowing) {
    QWidget window;
    window.resize(400, 300);
    window.show();
    AnchoredPopup popup(&window);
    popup.resize(120, 80);
    int dismissals = 0;
    popup.setOnDismiss([&] { ++dismissals; });

    popup.showAnchored(&window, QRect(10, 10, 40, 20));
    ASSERT_TRUE(popup.isVisible());
    // Escape hides the popup and calls onDismiss once.
    QTest::keyClick(&popup, Qt::Key_Escape);
    EXPECT_FALSE(popup.isVisible());
    EXPECT_EQ(dismissals, 1);

    // A click outside the popup reaches the popup first, which closes.
    popup.showAnchored(&window, QRect(10, 10, 40, 20));
    // The point is relative to the popup, so (-20, -20) lies outside it.
    QTest::mouseClick(&popup, Qt::LeftButton, {}, QPoint(-20, -20));
    EXPECT_FALSE(popup.isVisible());
    EXPECT_EQ(dismissals, 2);

    // Closed by its owner, and hidden again: still once.
    popup.showAnchored(&window, QRect(10, 10, 40, 20));
    // close followed by hide on the same showing still counts as one dismissal.
    popup.close();
    popup.hide();
    EXPECT_EQ(dismissals, 3);

    // Discarded by an owner closing it itself: hidden, gone later, and no
    // dismissal.
    auto* discarded = new AnchoredPopup(&window);
    QPointer<AnchoredPopup> watch = discarded;
    discarded->setOnDismiss([&] { ++dismissals; });
    discarded->showAnchored(&window, QRect(10, 10, 40, 20));
    // discard hides the popup without calling onDismiss. After the posted DeferredDelete events
    // run, the QPointer shows the object has been deleted.
    discarded->discard();
    EXPECT_FALSE(discarded->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(watch.isNull());
    EXPECT_EQ(dismissals, 3);
}

TEST(AnchoredPopupTest, OpensOnThePreferredSideWhenItFitsAndStaysOnTheScreen) {
    const QRect screen(0, 0, 1000, 800);
    // Below, centred on the anchor.
    EXPECT_EQ(
        AnchoredPopup::placement(QRect(400, 100, 100, 20), QSize(200, 100), screen, Qt::BottomEdge),
        QRect(350, 126, 200, 100));
    // No room below: above.
    EXPECT_EQ(
        AnchoredPopup::placement(QRect(400, 750, 100, 20), QSize(200, 100), screen, Qt::BottomEdge),
        QRect(350, 644, 200, 100));
    // At the left edge: pushed inside.
    EXPECT_EQ(
        AnchoredPopup::placement(QRect(0, 100, 20, 20), QSize(200, 100), screen, Qt::BottomEdge)
            .left(),
        0);
}

TEST(IconRegistryTest, DrawsBundledIconsInTheAskedColourAndLogsAnUnknownNameOnce) {
    auto logger = std::make_shared<test::RecordingLogger>();
    const IconRegistry icons(logger);

    // A 24×24 pixmap at scale 2.0 is 48×48 pixels. The centre is drawn fully red and the corner is
    // left transparent.
    const QImage drawn = icons.pixmap("play.fill", QSize(24, 24), QColor(255, 0, 0), 2.0).toImage();
    ASSERT_EQ(drawn.size(), QSize(48, 48));
    const QColor centre = drawn.pixelColor(24, 24);
    EXPECT_EQ(centre.red(), 255);
    EXPECT_EQ(centre.green(), 0);
    EXPECT_EQ(drawn.pixelColor(0, 0).alpha(), 0);
    EXPECT_FALSE(icons.icon("xmark").isNull());

    // Two lookups of the unknown name produce a single log line.
    EXPECT_TRUE(icons.icon("no.such.symbol").isNull());
    EXPECT_TRUE(icons.pixmap("no.such.symbol", QSize(16, 16)).isNull());
    EXPECT_EQ(logger->messages(), std::vector<std::string>{"[App] Unknown icon no.such.symbol"});
}

TEST(ElidedLabelTest, KeepsBothEndsOfALongNameAndShowsMarkupAsText) {
    ElidedLabel label(QStringLiteral("<b>holiday</b> in the mountains with everyone.mov"));
    label.resize(120, 20);
    // Eliding in the middle keeps the literal "<b>" at the start and ".mov" at the end, with
    // U+2026 between. The markup is shown as text.
    const QString drawn = label.displayedText();
    EXPECT_TRUE(drawn.startsWith(QStringLiteral("<b>"))) << drawn.toStdString();
    EXPECT_TRUE(drawn.endsWith(QStringLiteral(".mov"))) << drawn.toStdString();
    EXPECT_TRUE(drawn.contains(QChar(0x2026)));
    label.resize(2000, 20);
    EXPECT_EQ(label.displayedText(), label.text());

    // Tool tips and titles of untrusted text read back as written.
    for (const QString& name : {QStringLiteral("<b>bold</b> & <i>x</i>"), QStringLiteral("a  b\nc"),
                                QStringLiteral("Tom & Jerry")}) {
        QTextDocument document;
        // Round-tripping through HTML must give back the name unchanged, including tags,
        // ampersands, the double space and the newline.
        document.setHtml(plainToolTip(name));
        EXPECT_EQ(document.toPlainText(), name);
    }
    // The doubled ampersand shows one literal "&" instead of marking a shortcut key.
    EXPECT_EQ(escapeMnemonic(QStringLiteral("Tom & Jerry")), QStringLiteral("Tom && Jerry"));

    // A name of millions of characters (a project file may hold one) is
    // shaped only as far as a line shows it: both ends still show, the size
    // asked for is that of the part shown, and the tip is its beginning.
    const QString huge = QStringLiteral("start ") + QString(2'000'000, QLatin1Char('m')) +
                         QStringLiteral(" end.mov");
    ElidedLabel hugeLabel(huge);
    hugeLabel.resize(300, 20);
    EXPECT_TRUE(hugeLabel.displayedText().startsWith(QStringLiteral("start m")));
    EXPECT_TRUE(hugeLabel.displayedText().endsWith(QStringLiteral("m end.mov")));
    EXPECT_LE(hugeLabel.sizeHint().width(),
              hugeLabel.fontMetrics().horizontalAdvance(QString(maxShownLength + 40, 'm')));
    QTextDocument tip;
    tip.setHtml(plainToolTip(huge));
    // The tip is the first maxShownLength characters followed by U+2026.
    EXPECT_TRUE(tip.toPlainText() == huge.first(maxShownLength) + QChar(0x2026));

    // Whatever the cut, no character of two UTF-16 units is split.
    const QString face = QString::fromUtf8("\xF0\x9F\x98\x80");
    for (const QString& start : {QString(), QStringLiteral("x")}) {
        const QString faces = start + face.repeated(maxShownLength);
        for (Qt::TextElideMode mode : {Qt::ElideLeft, Qt::ElideMiddle, Qt::ElideRight}) {
            const QString part = shownPart(faces, mode);
            EXPECT_TRUE(part.isValidUtf16()) << mode;
            // Rounding a cut away from the middle of a pair can cost or add a unit. So the size
            // may range from maxShownLength - 2 to maxShownLength + 1.
            EXPECT_LE(part.size(), maxShownLength + 1) << mode;
            EXPECT_GE(part.size(), maxShownLength - 2) << mode;
        }
    }
}

TEST(TactileButtonTest, ShrinksWhilePressedAndNeverTakesTheFocus) {
    TactileButton button(QStringLiteral("Send"));
    button.resize(80, 30);
    button.show();
    ASSERT_TRUE(vexel::testing::waitForWindowExposed(&button));
    // NoFocus keeps a click from taking focus from another widget.
    EXPECT_EQ(button.focusPolicy(), Qt::NoFocus);
    QTest::mousePress(&button, Qt::LeftButton);
    // Pressed the face draws at 95% size, and released back at 100%.
    EXPECT_DOUBLE_EQ(button.faceScale(), 0.95);
    QTest::mouseRelease(&button, Qt::LeftButton);
    EXPECT_DOUBLE_EQ(button.faceScale(), 1.0);
}

// Each keep* coroutine stores the awaited result through the pointer. An empty optional afterwards
// means the task has not finished yet.
QCoro::Task<void> keepAnswer(QCoro::Task<int> asking, std::optional<int>* answer) {
    *answer = co_await asking;
}

QCoro::Task<void> keepChoice(QCoro::Task<std::vector<std::filesystem::path>> panel,
                             std::optional<std::vector<std::filesystem::path>>* chosen) {
    *chosen = co_await panel;
}

QCoro::Task<void> keepOutcome(QCoro::Task<std::optional<int>> asking,
                              std::optional<std::optional<int>>* outcome) {
    *outcome = co_await asking;
}

// Returns the first visible top-level message box, or nullptr if none is up.
QMessageBox* shownQuestion() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible()) {
            return box;
        }
    }
    return nullptr;
}

// Whoever asks is answered whatever becomes of the question: the button
// clicked, or, when what it asks is no longer so, or the window goes with the
// question and a panel still open over it (the editor torn down meanwhile),
// no answer, rather than a wait that never ends.
TEST(QtDialogServiceTest,
     AQuestionIsAnsweredByItsButtonAndEndsUnansweredWhenWithdrawnOrItsWindowGoes) {
    // Buttons are Replace, then Cancel, so an answer of 0 is Replace and 1 is Cancel.
    const AlertRequest question{QStringLiteral("Vexel"),
                                QStringLiteral("Replace it?"),
                                {},
                                {{QStringLiteral("Replace"), AlertButtonRole::destructive},
                                 {QStringLiteral("Cancel"), AlertButtonRole::cancel}}};
    auto window = std::make_unique<QWidget>();
    window->show();
    QtDialogService dialogs(window.get());

    std::optional<int> answer;
    QCoro::Task<void> answered = keepAnswer(dialogs.alert(question), &answer);
    test::settle();
    QMessageBox* box = shownQuestion();
    ASSERT_NE(box, nullptr);
    const QList<QAbstractButton*> buttons = box->buttons();
    const auto replace = std::find_if(buttons.begin(), buttons.end(), [](QAbstractButton* button) {
        return button->text() == QStringLiteral("Replace");
    });
    ASSERT_NE(replace, buttons.end());
    QTest::mouseClick(*replace, Qt::LeftButton);
    test::settle();
    EXPECT_EQ(answer, std::optional(0));

    // Withdrawn while up: taken down, unanswered.
    const std::optional<std::optional<int>> noAnswer(std::in_place);
    std::stop_source untrue;
    std::optional<std::optional<int>> withdrawn;
    QCoro::Task<void> withdrawing =
        keepOutcome(dialogs.alert(question, untrue.get_token()), &withdrawn);
    test::settle();
    const QPointer<QMessageBox> up = shownQuestion();
    ASSERT_NE(up, nullptr);
    // Stopping the token while the box is up resolves the task with no answer and takes the box
    // down.
    untrue.request_stop();
    test::settle();
    EXPECT_EQ(withdrawn, noAnswer);
    EXPECT_TRUE(up.isNull() || !up->isVisible());
    EXPECT_EQ(shownQuestion(), nullptr);
    // Answered in the same moment as it is withdrawn: the answer stands.
    std::stop_source late;
    std::optional<std::optional<int>> raced;
    QCoro::Task<void> racing = keepOutcome(dialogs.alert(question, late.get_token()), &raced);
    test::settle();
    box = shownQuestion();
    ASSERT_NE(box, nullptr);
    for (QAbstractButton* button : box->buttons()) {
        if (button->text() == QStringLiteral("Replace")) {
            // The click and the stop land before any settling. Because the click comes first, its
            // answer of 0 stands.
            QTest::mouseClick(button, Qt::LeftButton);
        }
    }
    late.request_stop();
    test::settle();
    EXPECT_EQ(raced, std::optional<std::optional<int>>(0));
    // Withdrawn before it is asked: never shown.
    std::optional<std::optional<int>> never;
    // `untrue` was already stopped above, so this alert ends unanswered without ever showing a
    // box.
    QCoro::Task<void> unasked = keepOutcome(dialogs.alert(question, untrue.get_token()), &never);
    test::settle();
    EXPECT_EQ(never, noAnswer);
    EXPECT_EQ(shownQuestion(), nullptr);

    std::optional<int> unanswered;
    std::optional<std::vector<std::filesystem::path>> chosen;
    QCoro::Task<void> asked = keepAnswer(dialogs.alert(question), &unanswered);
    FilePanelRequest adding;
    adding.title = QStringLiteral("Add Media");
    QCoro::Task<void> panel = keepChoice(dialogs.filePanel(adding), &chosen);
    test::settle();
    ASSERT_NE(shownQuestion(), nullptr);
    EXPECT_FALSE(unanswered);
    EXPECT_FALSE(chosen);
    // Destroying the window, with the alert and the file panel both still open over it, ends both
    // tasks. The alert resolves to 1, the Cancel position, and the panel to an empty list.
    window.reset();
    test::settle();
    EXPECT_EQ(unanswered, std::optional(1));
    EXPECT_EQ(chosen, std::optional(std::vector<std::filesystem::path>{}));
}

} // namespace
