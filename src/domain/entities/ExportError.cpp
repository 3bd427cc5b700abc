/*
 * Builds ExportError values through one factory per kind, and composes each error's what() text
 * once, at construction, from its kind and the value that kind carries.
 */
#include "domain/entities/ExportError.h"

#include "foundation/CaseText.h"
#include "foundation/NumberText.h"

#include <utility>

namespace vexel {

namespace {

// The text is the kind's name called with its value: readerFailed(3) gives "readerFailed(status:
// 3)"; exportFailed quotes the detail without a label; mediaUnavailable joins the quoted clip
// names with ", ".
std::string describe(ExportError::Kind kind, const std::string& detail, int status,
                     const std::vector<UnavailableMedia>& clips) {
    switch (kind) {
    case ExportError::Kind::exportFailed:
        return casetext::call("exportFailed", {casetext::quoted(detail)});
    case ExportError::Kind::readerFailed:
        return casetext::call("readerFailed", {"status: " + formatInteger(status)});
    case ExportError::Kind::writerFailed:
        return casetext::call("writerFailed", {"detail: " + casetext::quoted(detail)});
    case ExportError::Kind::mediaUnavailable: {
        std::string names;
        for (const UnavailableMedia& clip : clips) {
            names += (names.empty() ? "" : ", ") + casetext::quoted(clip.clipName);
        }
        return casetext::call("mediaUnavailable", {names});
    }
    }
    // This is reached only for a Kind outside the enumerators, and what() is then empty.
    return {};
}

} // namespace

ExportError::ExportError(Kind kind, std::string detail, int status,
                         std::vector<UnavailableMedia> unavailableMedia)
    : kind_(kind)
    , detail_(std::move(detail))
    , status_(status)
    , unavailableMedia_(std::move(unavailableMedia))
    , description_(describe(kind_, detail_, status_, unavailableMedia_)) {}

ExportError ExportError::exportFailed(std::string detail) {
    return ExportError(Kind::exportFailed, std::move(detail), 0);
}

ExportError ExportError::readerFailed(int status) {
    return ExportError(Kind::readerFailed, {}, status);
}

ExportError ExportError::writerFailed(std::string detail, std::error_code cause) {
    ExportError error(Kind::writerFailed, std::move(detail), 0);
    // cause_ is set after construction, so == compares the cause but what() never shows it.
    error.cause_ = cause;
    return error;
}

ExportError ExportError::mediaUnavailable(std::vector<UnavailableMedia> clips) {
    return ExportError(Kind::mediaUnavailable, {}, 0, std::move(clips));
}

} // namespace vexel
