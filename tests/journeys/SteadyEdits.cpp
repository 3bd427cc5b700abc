/*
 * Helpers for journeys that kill a steady editing session and check what the next start recovers.
 * A session prints one line per edit, "journey: edit <name> at <nanoseconds>", and one line of the
 * recovered text names joined by '|'. collectEdits gathers edit lines for a span drawn by
 * EditingSpans. collectLastEdits takes whatever lines are left after the kill. expectEditsKept
 * then compares the next start's recovered names with the earlier names and those edits.
 */
#include "journeys/SteadyEdits.h"

#include "support/Patience.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <optional>

namespace vexel::journeys {

EditingSpans::EditingSpans(const char* journey) {
    const unsigned seed = std::random_device{}();
    // The seed is printed before it is used, so a failing run's spans can be drawn again from the
    // same seed.
    std::printf("%s: seed %u\n", journey, seed);
    random_.seed(seed);
}

std::chrono::nanoseconds sinceBoot() {
    return std::chrono::steady_clock::now().time_since_epoch();
}

std::vector<std::string> textNames(const Project& project) {
    std::vector<Clip> texts = project.textClips();
    // The sort is stable, so texts starting at the same time keep the order textClips gave them.
    std::stable_sort(texts.begin(), texts.end(), [](const Clip& a, const Clip& b) {
        return a.timeRange.startTime < b.timeRange.startTime;
    });
    std::vector<std::string> names;
    for (const Clip& text : texts) {
        names.push_back(text.assetName);
    }
    return names;
}

std::string joined(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) {
        text += (text.empty() ? "" : "|") + name;
    }
    return text;
}

std::vector<std::string> split(const QString& text) {
    std::vector<std::string> names;
    // Empty parts are skipped, so splitting the join of an empty list gives an empty list again.
    for (const QString& name : text.split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
        names.push_back(name.toStdString());
    }
    return names;
}

Edit Edit::from(const QString& line) {
    // The last " at " is used, so a name that itself contains " at " still parses; "S A1 edit 3 at
    // 900" gives the name "S A1 edit 3" and 900 ns.
    const qsizetype at = line.lastIndexOf(QStringLiteral(" at "));
    return {line.left(at).toStdString(), std::chrono::nanoseconds(line.mid(at + 4).toLongLong())};
}

void collectEdits(ChildSession& child, int session, std::chrono::milliseconds editing,
                  std::vector<Edit>& edits) {
    // The deadline is unset until the first edit arrives, so the first wait lasts the whole
    // patience. After that, a span of 30 s that begins when the first edit arrives at 2 s ends at
    // 32 s.
    std::optional<std::chrono::steady_clock::time_point> until;
    while (!until || std::chrono::steady_clock::now() < *until) {
        const auto left = until ? std::chrono::duration_cast<std::chrono::milliseconds>(
                                      *until - std::chrono::steady_clock::now())
                                : vexel::testing::patience();
        const std::optional<QString> line =
            child.waitForLineStartingWith(QString::fromLatin1(editLine), left);
        if (!line) {
            ASSERT_TRUE(until) << "session " << session << " made no edit";
            ASSERT_EQ(child.process().state(), QProcess::Running)
                << "session " << session << " ended before it was killed";
            // A missed line after the first edit is fine while the process still runs; the loop's
            // condition rechecks the deadline.
            continue;
        }
        edits.push_back(Edit::from(*line));
        if (!until) {
            until = std::chrono::steady_clock::now() + editing;
        }
    }
}

void collectLastEdits(ChildSession& child, std::vector<Edit>& edits) {
    while (const std::optional<QString> line = child.waitForLineStartingWith(
               QString::fromLatin1(editLine), std::chrono::milliseconds(0))) {
        edits.push_back(Edit::from(*line));
    }
}

void expectEditsKept(const std::vector<std::string>& kept, const std::vector<std::string>& names,
                     const std::vector<Edit>& edits, std::chrono::nanoseconds killedAt,
                     int killed) {
    ASSERT_GE(names.size(), kept.size());
    EXPECT_TRUE(std::equal(kept.begin(), kept.end(), names.begin()))
        << "recovered work went missing";
    // The recovered names past the earlier ones must be the killed session's edits, in the order
    // they were announced.
    const std::vector<std::string> added(names.begin() + long(kept.size()), names.end());
    ASSERT_LE(added.size(), edits.size());
    std::size_t due = 0;
    for (std::size_t n = 0; n < edits.size(); ++n) {
        if (n < added.size()) {
            EXPECT_EQ(added[n], edits[n].name);
        }
        // Edits come in time order, so `due` ends one past the last edit at least 15 s old at the
        // kill. With ages 20, 17, 14 and 11 s, `due` is 2.
        if (killedAt - edits[n].made >= recoveredWithin) {
            due = n + 1;
        }
    }
    // The message indexes `due - 1` only when the check fails, and failing needs `due` of at least
    // 1.
    EXPECT_GE(added.size(), due)
        << "session " << killed << " was killed "
        << std::chrono::duration<double>(killedAt - edits[due - 1].made).count() << " s after \""
        << edits[due - 1].name << "\", which is lost";
}

} // namespace vexel::journeys
