// The journeys' waits for the editor's windows last as long as the test may:
// on a machine loaded several times over, a save panel that follows an
// export's render, or a question that follows a save, may take minutes.
#include "journeys/Drive.h"

#include "app/screenshots/ScreenGrab.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>

#include <chrono>

using namespace std::chrono_literals;

namespace vexel::journeys {

namespace {

TEST(JourneyDrive, AQuestionAndAFilePanelThatComeLateAreWaitedFor) {
    QMessageBox question(QMessageBox::Question, QStringLiteral("Vexel"),
                         QStringLiteral("Save changes to the current project?"),
                         QMessageBox::Save | QMessageBox::Cancel);
    QFileDialog panel(nullptr, QStringLiteral("Save Exported Video"));
    panel.setOption(QFileDialog::DontUseNativeDialog);
    // Later than any fixed limit these waits had, 20 s and 30 s.
    QTimer::singleShot(35s, [&] {
        question.open();
        panel.open();
    });
    EXPECT_EQ(test::waitForQuestion(), &question);
    EXPECT_EQ(waitForFilePanel(QStringLiteral("Save Exported Video")), &panel);
}

} // namespace

} // namespace vexel::journeys
