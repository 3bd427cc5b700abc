/*
 * Turns what went wrong while opening, saving or exporting a project folder into banner text. A
 * failure's exception is rethrown, or an error code matched, to get a reason phrase. Lists of
 * clips with unusable media are collapsed into quoted names and reason lines. The anonymous
 * helpers build the pieces: quoting, name lists capped at three, reason wording and mebibyte
 * figures. The public functions add the leading sentence and, where clips' reasons differ, a
 * detail with one line per name and reason, both built from the same deduplicated lists, and no
 * state is kept between calls.
 */
#include "presentation/viewmodels/DocumentMessages.h"

#include "domain/entities/PersistenceError.h"
#include "foundation/UnicodeText.h"
#include "presentation/helpers/FileNameText.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <set>
#include <system_error>
#include <utility>

namespace vexel::documentmessages {

namespace {

// At most three names appear in a one-line message and the rest are only counted, so five names
// read "“a”, “b”, “c” and 2 more".
constexpr std::size_t namesInMessage = 3;
// The detail lists at most ten name-and-reason lines before counting the remainder.
constexpr std::size_t linesInDetail = 10;

// Wraps the text in the curly double quotation marks U+201C and U+201D.
std::string quoted(const std::string& text) {
    return "\u201C" + text + "\u201D";
}

// The name the user gave the folder, as text whatever its bytes.
std::string folderName(const std::filesystem::path& folder) {
    // lexically_normal keeps a trailing separator, so "/work/demo/" still has an empty filename;
    // taking the parent then gives "/work/demo", whose last component is the name. A path with no
    // relative part, such as a root, is left as it is.
    std::filesystem::path normal = folder.lexically_normal();
    if (!normal.has_filename() && normal.has_relative_path()) {
        normal = normal.parent_path();
    }
    // When no display name comes out, the whole path is shown instead, with bytes that are not
    // valid UTF-8 replaced so the banner text stays UTF-8.
    const std::string name = displayFileName(normal);
    return name.empty() ? unicode::replacingInvalidUtf8(folder.string()) : name;
}

// Words each reason as a clause that follows a quoted name and a colon, as in "“a.mov”: the file
// is missing"; used both in the save reason and in the detail lines.
const char* reasonText(UnavailableMedia::Reason reason) {
    switch (reason) {
    case UnavailableMedia::Reason::missing:
        return "the file is missing";
    case UnavailableMedia::Reason::notRegularFile:
        return "not a regular file";
    case UnavailableMedia::Reason::unreadable:
        return "the file cannot be read";
    case UnavailableMedia::Reason::outsideFolder:
        return "the file lies outside the project folder";
    case UnavailableMedia::Reason::undecodable:
        return "no picture can be decoded from the file";
    case UnavailableMedia::Reason::undecodableSound:
        return "no sound can be decoded from the file";
    case UnavailableMedia::Reason::tooShort:
        return "the file ends before the clip's part of it";
    }
    // A value outside the listed enumerators gives an empty clause.
    return "";
}

// Each item once, in the order first met.
template <class Key, class KeyOf>
std::vector<Key> firstOfEach(const std::vector<UnavailableMedia>& clips, KeyOf keyOf) {
    // keys keeps the first-met order while seen only answers whether a key came before; Key needs
    // operator<, which a name-and-reason pair gets by comparing its members in order.
    std::vector<Key> keys;
    std::set<Key> seen;
    for (const UnavailableMedia& clip : clips) {
        Key key = keyOf(clip);
        // insert reports false for a key already present, so later duplicates are dropped without
        // moving the first one.
        if (seen.insert(key).second) {
            keys.push_back(std::move(key));
        }
    }
    return keys;
}

// One entry per distinct clip name, in the order the clips come.
std::vector<std::string> clipNames(const std::vector<UnavailableMedia>& clips) {
    return firstOfEach<std::string>(clips,
                                    [](const UnavailableMedia& clip) { return clip.clipName; });
}

// "“a.mov”, “b.mov”, “c.mov”": the first few names, then how many more.
std::string namesList(const std::vector<std::string>& names) {
    std::string list;
    // shown is at most namesInMessage; whatever is left over is counted after "and".
    const std::size_t shown = std::min(names.size(), namesInMessage);
    for (std::size_t i = 0; i < shown; ++i) {
        list += (i == 0 ? "" : ", ") + quoted(names[i]);
    }
    if (names.size() > shown) {
        list += " and " + std::to_string(names.size() - shown) + " more";
    }
    return list;
}

// "“a.mov”", or "3 clips: “a.mov”, “b.mov”, “c.mov”" (the first few names,
// then how many more) for `clips` clips of these names; empty for no clip.
std::string clipList(const std::vector<std::string>& names, std::size_t clips) {
    // An empty name list means no clips, and callers test for the empty result to show nothing.
    if (names.empty()) {
        return {};
    }
    // The count is of clips, not names, so two clips sharing one name read "2 clips: “a.mov”";
    // only a count of exactly one drops the count.
    if (clips == 1) {
        return quoted(names.front());
    }
    return std::to_string(clips) + " clips: " + namesList(names);
}

std::string clipList(const std::vector<UnavailableMedia>& clips) {
    return clipList(clipNames(clips), clips.size());
}

// The clips of these names, each name once.
std::string clipList(const std::vector<std::string>& clipNames) {
    // Same deduplication as firstOfEach but over plain names; the count passed on is of every name
    // given, duplicates included, so {"a", "a", "b"} reads "3 clips: “a”, “b”".
    std::vector<std::string> names;
    std::set<std::string> seen;
    for (const std::string& name : clipNames) {
        if (seen.insert(name).second) {
            names.push_back(name);
        }
    }
    return clipList(names, clipNames.size());
}

// What is wrong with a clip's media, as the end of "The media of “a.mov” …".
const char* predicateOf(UnavailableMedia::Reason reason) {
    // The wording follows reasonText but as a verb phrase; the fallback "cannot be used" covers a
    // value outside the listed ones.
    switch (reason) {
    case UnavailableMedia::Reason::missing:
        return "is missing";
    case UnavailableMedia::Reason::notRegularFile:
        return "is not a regular file";
    case UnavailableMedia::Reason::unreadable:
        return "cannot be read";
    case UnavailableMedia::Reason::outsideFolder:
        return "lies outside the project folder";
    case UnavailableMedia::Reason::undecodable:
        return "gives no picture that can be decoded";
    case UnavailableMedia::Reason::undecodableSound:
        return "gives no sound that can be decoded";
    case UnavailableMedia::Reason::tooShort:
        return "ends before the clip's part of it";
    }
    return "cannot be used";
}

using ClipLine = std::pair<std::string, UnavailableMedia::Reason>;

// Each clip name with its reason once.
std::vector<ClipLine> clipLines(const std::vector<UnavailableMedia>& clips) {
    // A name with two different reasons yields two pairs and so two detail lines; a repeated name
    // with the same reason yields one.
    return firstOfEach<ClipLine>(clips, [](const UnavailableMedia& clip) {
        return ClipLine{clip.clipName, clip.reason};
    });
}

// all_of over an empty vector is true without calling the lambda, so front() is never read when
// there are no clips.
bool haveOneReason(const std::vector<UnavailableMedia>& clips) {
    return std::all_of(clips.begin(), clips.end(), [&](const UnavailableMedia& clip) {
        return clip.reason == clips.front().reason;
    });
}

// "media of “a.mov” is missing", or "media of 2 clips cannot be read: “a.mov”,
// “b.mov”" (the reason they share, else one that covers them all); empty for
// no clip.
std::string lostMedia(const std::vector<UnavailableMedia>& clips) {
    // Names are deduplicated but the count below is clips.size(), so "media of 2 clips is missing:
    // “a.mov”" can show one name for two clips.
    const std::vector<std::string> names = clipNames(clips);
    if (names.empty()) {
        return {};
    }
    const std::string predicate =
        haveOneReason(clips) ? predicateOf(clips.front().reason) : "cannot be read";
    // Only a single clip gets its name without a count; one name shared by two clips still takes
    // the counted form.
    if (clips.size() == 1) {
        return "media of " + quoted(names.front()) + " " + predicate;
    }
    return "media of " + std::to_string(clips.size()) + " clips " + predicate + ": " +
           namesList(names);
}

// "cannot copy the media of “a.mov”: the file is missing", or of several
// clips, whose reasons the detail gives.
std::string mediaReason(const std::vector<UnavailableMedia>& clips) {
    // clipList gives the bare quoted name for one clip or a counted list for several.
    std::string reason = "cannot copy the media of " + clipList(clips);
    // With exactly one distinct name-and-reason pair the reason fits inline; with more, saveFailed
    // puts them in detail lines, so the reason here ends at the list.
    if (const std::vector<ClipLine> lines = clipLines(clips); lines.size() == 1) {
        reason += std::string(": ") + reasonText(lines.front().second);
    }
    return reason;
}

} // namespace

// What the system's error means to someone saving a project.
std::string causeText(const std::error_code& cause) {
    // Comparing with std::errc goes through the category's equivalence, so a platform code that
    // maps to the same condition matches too.
    if (cause == std::errc::no_space_on_device) {
        return "the disk is full";
    }
    // std::errc has no enumerator for EDQUOT, so the raw value is compared, and only within the
    // generic or system category so that the same number from another category is not taken for
    // it.
    if (cause.value() == EDQUOT && (cause.category() == std::generic_category() ||
                                    cause.category() == std::system_category())) {
        return "the disk quota is used up";
    }
    if (cause == std::errc::permission_denied || cause == std::errc::operation_not_permitted) {
        return "permission denied";
    }
    if (cause == std::errc::read_only_file_system) {
        return "the disk is read-only";
    }
    // A file over what the disk's format holds (4 GiB on FAT), or over the
    // process's own file size limit.
    if (cause == std::errc::file_too_large) {
        return "the file is too large for that disk";
    }
    if (cause == std::errc::too_many_symbolic_link_levels) {
        return "it is a link";
    }
    if (cause == std::errc::not_a_directory) {
        return "a file stands where a folder is needed";
    }
    if (cause == std::errc::is_a_directory) {
        return "a folder stands in its place";
    }
    // Any other code falls back to the category's own message with its first letter lowered to
    // read after a colon, so "Xyz failed" becomes "xyz failed", while a message opening with two
    // capitals, such as an acronym, keeps its case.
    std::string text = cause.message();
    if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z' &&
        (text.size() == 1 || !(text[1] >= 'A' && text[1] <= 'Z'))) {
        text[0] = static_cast<char>(text[0] - 'A' + 'a');
    }
    return text;
}

namespace {

// Mebibytes with one decimal, rounded up so that a size over a limit never
// reads as the limit: "64", "70.2".
std::string mebibytes(std::uintmax_t bytes) {
    // Whole mebibytes give ten tenths each and the remainder's tenths are rounded up: 1,572,865
    // bytes (1.5 MiB and one byte) give 10 plus (5,242,890 + 1,048,575) / 1,048,576 = 6, so 16
    // tenths and "1.6"; exactly 64 MiB gives 640 tenths and "64".
    constexpr std::uintmax_t mebibyte = std::uintmax_t{1} << 20;
    const std::uintmax_t tenths =
        (bytes / mebibyte) * 10 + ((bytes % mebibyte) * 10 + mebibyte - 1) / mebibyte;
    std::string text = std::to_string(tenths / 10);
    // A tenth count divisible by ten prints without a decimal, and a remainder that rounds up to
    // ten tenths carries, so 1.95 MiB gives 20 tenths and reads "2".
    if (tenths % 10 != 0) {
        text += "." + std::to_string(tenths % 10);
    }
    return text;
}

// The same, always with its tenth: "66.0".
std::string mebibytesWithTenth(std::uintmax_t bytes) {
    std::string text = mebibytes(bytes);
    // Used for the size of a project too large to open, so it reads "70.0" even where the limit
    // beside it reads "64".
    return text.find('.') == std::string::npos ? text + ".0" : text;
}

std::string reasonOf(const PersistenceError& failure) {
    // cause is empty when the failure carries no error code, and each branch below then leaves off
    // its ": <cause>" suffix.
    const std::string cause = failure.cause() ? causeText(failure.cause()) : std::string();
    switch (failure.kind()) {
    case PersistenceError::Kind::fileNotFound:
        // For fileNotFound the detail holds the file's name, which is quoted into the message.
        if (failure.cause() == std::errc::too_many_symbolic_link_levels) {
            return quoted(failure.detail()) + " is a link, not a file of the folder";
        }
        return quoted(failure.detail()) + " is missing or cannot be read";
    case PersistenceError::Kind::decodingFailed:
        // A project too large to open is whole, only larger than is read.
        if (const std::optional<PersistenceError::Size>& size = failure.size()) {
            // For example 73,610,035 bytes against a limit of 67,108,864 read "70.2 MB" and "64
            // MB".
            return "its project file is " + mebibytesWithTenth(size->bytes) +
                   " MB; the largest project Vexel opens is " + mebibytes(size->limit) + " MB";
        }
        // Without a size, the failure's own detail is the whole reason.
        return failure.detail();
    case PersistenceError::Kind::assetCopyFailed:
        // Three sources are tried in turn: the clips whose media were unusable, then the clip
        // names the copy failed for, then the single file named in the detail.
        if (!failure.unavailableMedia().empty()) {
            return mediaReason(failure.unavailableMedia());
        }
        if (const std::vector<std::string>& clips = failure.clipNames(); !clips.empty()) {
            // The clips as the timeline names them: the file itself may be
            // a staged copy, whose name the user has never seen.
            return "cannot copy " + std::string(clips.size() == 1 ? "" : "the media of ") +
                   clipList(clips) + (cause.empty() ? "" : ": " + cause);
        }
        // The project file itself is written rather than copied, so its name takes "cannot write".
        return (failure.detail() == "project.json" ? "cannot write " : "cannot copy ") +
               quoted(failure.detail()) + (cause.empty() ? "" : ": " + cause);
    case PersistenceError::Kind::encodingFailed:
        if (const std::optional<PersistenceError::Size>& size = failure.size()) {
            // Unlike the open message, both figures here use mebibytes without a forced tenth and
            // the unit MiB.
            return "the project is too large to save (" + mebibytes(size->bytes) +
                   " MiB; at most " + mebibytes(size->limit) + " MiB can be saved)";
        }
        return "the project holds a value that cannot be written to a project file";
    case PersistenceError::Kind::directoryCreationFailed: {
        // An empty folder means the failure did not say which folder, so only the cause follows.
        if (failure.folder().empty()) {
            return "cannot create the folder" + (cause.empty() ? "" : ": " + cause);
        }
        const std::string folder = quoted(failure.folder());
        // These two codes say a link or a file already sits at the path, and they replace the
        // generic cause wording.
        if (failure.cause() == std::errc::too_many_symbolic_link_levels) {
            return folder + " is a link, not a folder";
        }
        if (failure.cause() == std::errc::not_a_directory) {
            return folder + " is not a folder";
        }
        return "cannot create " + folder + (cause.empty() ? "" : ": " + cause);
    }
    }
    // Reached only for a kind outside the switch, which then shows the exception's own text.
    return failure.what();
}

std::string reasonOf(const std::exception_ptr& error) {
    // Rethrowing is how the stored exception's type is recovered; handlers are tried top to
    // bottom, so a PersistenceError gets its kind-specific wording before the system_error and
    // plain exception fallbacks, and anything not derived from std::exception reads "unknown
    // error".
    try {
        std::rethrow_exception(error);
    } catch (const PersistenceError& failure) {
        return reasonOf(failure);
    } catch (const std::system_error& failure) {
        return causeText(failure.code());
    } catch (const std::exception& failure) {
        return failure.what();
    } catch (...) {
        return "unknown error";
    }
}

} // namespace

std::string openFailed(const std::filesystem::path& folder, const std::exception_ptr& error) {
    return "Failed to open project " + quoted(folderName(folder)) + ": " + reasonOf(error);
}

std::string unavailableMedia(const std::vector<UnavailableMedia>& clips) {
    // No clips give an empty string rather than a sentence with nothing after "of".
    const std::string list = clipList(clips);
    return list.empty() ? std::string() : "Cannot use the media of " + list;
}

std::string unavailableMediaDetail(const std::vector<UnavailableMedia>& clips) {
    // Lines are distinct name-and-reason pairs, not clips, so twelve pairs show ten lines and then
    // "and 2 more".
    const std::vector<ClipLine> lines = clipLines(clips);
    std::string detail;
    const std::size_t shown = std::min(lines.size(), linesInDetail);
    for (std::size_t i = 0; i < shown; ++i) {
        detail +=
            (i == 0 ? "" : "\n") + quoted(lines[i].first) + ": " + reasonText(lines[i].second);
    }
    if (lines.size() > shown) {
        detail += "\nand " + std::to_string(lines.size() - shown) + " more";
    }
    return detail;
}

FailureText mediaLost(const std::vector<UnavailableMedia>& clips) {
    // lostMedia starts in lower case so that it fits after "Export failed: the"; the standalone
    // message gets its "The" here, and with no clips the message stays empty.
    FailureText text{lostMedia(clips), std::nullopt};
    if (!text.message.empty()) {
        text.message = "The " + text.message;
    }
    // A detail is added only when reasons differ, because the message then carries the general
    // "cannot be read"; an empty list counts as one reason and gets none.
    if (!haveOneReason(clips)) {
        text.detail = unavailableMediaDetail(clips);
    }
    return text;
}

std::string exportFailedOnMedia(const std::vector<UnavailableMedia>& clips) {
    return "Export failed: the " + lostMedia(clips);
}

std::string exportWriteFailed(const std::error_code& cause) {
    // A default-constructed code means the writer gave no reason, which gets the same advice as a
    // full disk.
    if (!cause || cause == std::errc::no_space_on_device) {
        return "Export failed. Check disk space and try a different format.";
    }
    // The writer writes nothing but its own file in the export folder.
    if (cause == std::errc::no_such_file_or_directory || cause == std::errc::not_a_directory) {
        return "Export failed: the folder the video was being written to was removed.";
    }
    return "Export failed: " + causeText(cause) + ".";
}

FailureText saveFailed(const std::filesystem::path& folder, const std::exception_ptr& error) {
    FailureText text{"Failed to save project " + quoted(folderName(folder)) + ": " +
                         reasonOf(error),
                     std::nullopt};
    // The exception is rethrown a second time only to reach the PersistenceError's media list; any
    // other type is caught and ignored, leaving no detail.
    try {
        std::rethrow_exception(error);
    } catch (const PersistenceError& failure) {
        // Matches mediaReason: a single distinct pair is already in the message, so the detail is
        // added only for two or more.
        if (clipLines(failure.unavailableMedia()).size() > 1) {
            text.detail = unavailableMediaDetail(failure.unavailableMedia());
        }
    } catch (...) {
    }
    return text;
}

std::optional<std::string> autoSaveFailureDetail(const std::exception_ptr& error) {
    // An empty reason, such as a decodingFailed whose detail is empty, gives no detail at all.
    std::string reason = reasonOf(error);
    if (reason.empty()) {
        return std::nullopt;
    }
    // Only a lower-case ASCII first letter is raised, so "the disk is full" becomes "The disk is
    // full.", while a reason opening with a curly quote is left as it is.
    if (reason[0] >= 'a' && reason[0] <= 'z') {
        reason[0] = static_cast<char>(reason[0] - 'a' + 'A');
    }
    return reason + ".";
}

} // namespace vexel::documentmessages
