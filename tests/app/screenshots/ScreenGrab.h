#pragma once

#include "presentation/support/EventLoop.h"
#include "support/Patience.h"
#include "support/RunEventsUntil.h"
#include "support/WaitForWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace vexel::test {

namespace detail {

// Runs the event loop until a visible top-level window of type `Window` that
// `wanted` accepts shows on the screen, or the test's patience has run out;
// that window, and whether it showed.
template <class Window, class Wanted>
std::pair<Window*, bool> waitForShownWindow(Wanted wanted, std::chrono::milliseconds limit) {
    Window* found = nullptr;
    // Woken by events only (the window's showing is one): a wait that spins
    // takes a core from the editor it waits for on a machine already busy.
    const bool shown = vexel::testing::runEventsUntil(
        [&] {
            found = nullptr;
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                auto* window = qobject_cast<Window*>(widget);
                if (window != nullptr && window->isVisible() && wanted(*window)) {
                    found = window;
                    break;
                }
            }
            return found != nullptr && vexel::testing::isExposed(*found);
        },
        limit);
    return {found, shown};
}

} // namespace detail

// The question the application has opened over its window, once it shows on
// the screen.
inline QMessageBox* waitForQuestion() {
    const auto [box, shown] = detail::waitForShownWindow<QMessageBox>(
        [](QMessageBox&) { return true; }, vexel::testing::patience());
    if (!shown) {
        ADD_FAILURE() << (box != nullptr ? "the question \"" + box->text().toStdString() +
                                               "\" did not show on the screen"
                                         : std::string("no question was opened"));
        return nullptr;
    }
    return box;
}

// The file panel titled `title` that the application has opened, once it
// shows on the screen.
inline QFileDialog* waitForFilePanel(const QString& title,
                                     std::chrono::milliseconds limit = vexel::testing::patience()) {
    const auto [panel, shown] = detail::waitForShownWindow<QFileDialog>(
        [&](QFileDialog& candidate) { return candidate.windowTitle() == title; }, limit);
    if (!shown) {
        ADD_FAILURE() << "no file panel \"" << title.toStdString() << "\" "
                      << (panel != nullptr ? "showed on the screen" : "opened");
        return nullptr;
    }
    return panel;
}

// The screen where the window is, with the question on top, as the user sees
// it; written into "screenshots/<name>" of the build tree.
inline void saveScreen(QWidget& window, const QString& name) {
    settle();
    const QRect area = window.frameGeometry();
    const QPixmap picture =
        window.screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height());
    const QDir folder(QStringLiteral(VEXEL_SCREENSHOT_DIR));
    folder.mkpath(QStringLiteral("."));
    EXPECT_TRUE(picture.save(folder.filePath(name))) << name.toStdString();
}

inline QStringList buttonTexts(const QMessageBox& box) {
    QStringList texts;
    for (const QAbstractButton* button : box.buttons()) {
        texts.push_back(button->text());
    }
    texts.sort();
    return texts;
}

inline QAbstractButton* buttonNamed(const QMessageBox& box, const QString& text) {
    for (QAbstractButton* button : box.buttons()) {
        if (button->text() == text) {
            return button;
        }
    }
    return nullptr;
}

// What the application asks on the screen now: the text of each question and
// the title of each file panel shown.
inline std::vector<std::string> shownDialogs() {
    std::vector<std::string> shown;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (!widget->isVisible()) {
            continue;
        }
        if (const auto* box = qobject_cast<QMessageBox*>(widget)) {
            shown.push_back(box->text().toStdString());
        } else if (const auto* panel = qobject_cast<QFileDialog*>(widget)) {
            shown.push_back(panel->windowTitle().toStdString());
        }
    }
    return shown;
}

// Watches every question and panel that shows while it lives, and keeps the
// most that were on the screen at once: one modal window over another takes
// the user's answer from the one they see.
class DialogsAtOnce final : public QObject {
public:
    DialogsAtOnce() { QCoreApplication::instance()->installEventFilter(this); }
    ~DialogsAtOnce() override { QCoreApplication::instance()->removeEventFilter(this); }

    // The dialogs on the screen when the most were; none when none showed.
    const std::vector<std::string>& most() const { return most_; }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && (qobject_cast<QMessageBox*>(watched) != nullptr ||
                                              qobject_cast<QFileDialog*>(watched) != nullptr)) {
            std::vector<std::string> shown = shownDialogs();
            if (shown.size() > most_.size()) {
                most_ = std::move(shown);
            }
        }
        return false;
    }

private:
    std::vector<std::string> most_;
};

} // namespace vexel::test
