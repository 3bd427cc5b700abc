// The chat bar end to end, with nothing faked between it and the project but
// the export: a real HTTP server on 127.0.0.1 streams scripted replies, the
// transport speaks HTTP through libcurl, the assistant loop maps the tool calls
// and the timeline applies them through the edit engine.
#include "presentation/viewmodels/InstructionViewModel.h"

#include "data/composition/CompositionBuilder.h"
#include "data/export/FFmpegExportService.h"
#include "data/llm/PromptBuilder.h"
#include "data/media/FFmpegMediaLoader.h"
#include "domain/entities/ExportError.h"
#include "domain/entities/ModelFixtures.h"
#include "infrastructure/network/AuthenticationError.h"
#include "infrastructure/network/BackendConfiguration.h"
#include "infrastructure/network/ConfiguredAccessTokenProvider.h"
#include "presentation/support/ChatBar.h"
#include "support/AnthropicEvents.h"
#include "support/Fifo.h"
#include "support/ForeignSamples.h"
#include "support/WorkingFolder.h"
#include "support/media/MovieMaker.h"
#include "support/media/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>

using namespace vexel;
using namespace vexel::test;
using namespace vexel::test::anthropic;
using vexel::testing::BrokenSample;
using vexel::testing::makeClip;
using vexel::testing::makeTrack;

namespace {

// Builds a one-track video project holding the two clips in the given order, with the same 3600
// that every other project in this file passes as its second field.
Project twoClips(const Clip& intro, const Clip& outro) {
    return Project{{makeTrack(TrackType::video, "Video 1", {intro, outro})}, 3600};
}

// Shared fixture clips: the outro begins where the intro ends, at 8, which the prompt later
// reports as `start=8.0s`. Tool calls name them by file name, while assertions on the loaded
// project find them by id.
const Clip intro = makeClip(0, 8, TrackType::video, "intro.mov");
const Clip outro = makeClip(8, 2, TrackType::video, "outro.mov");

// A tool call whose input is an edit with a note of `noteBytes` beside it,
// in fragments of 64 KiB.
std::string notedToolCall(int index, const std::string& id, const std::string& tool, Json edit,
                          std::size_t noteBytes) {
    // The note is added to the edit before it is serialised, so it travels inside the same tool
    // input and counts against the same size limits as the real fields.
    edit["note"] = std::string(noteBytes, 'n');
    const std::string input = edit.dump();
    std::string call = toolStart(index, id, tool);
    // Slicing the dump into 64 KiB input deltas makes a streamed tool input arrive in pieces that
    // the receiver has to join before parsing; a 900,000-character note, for example, gives 14
    // deltas.
    for (std::size_t at = 0; at < input.size(); at += 64 * 1024) {
        call += inputDelta(index, input.substr(at, 64 * 1024));
    }
    // Closing the block marks the call as complete, so the size tests use calls that arrive whole
    // rather than truncated ones.
    return call + blockStop(index);
}

std::string repeated(const std::string& piece, std::size_t times) {
    std::string text;
    // Reserving up front keeps the million-fold concatenations in these tests from reallocating
    // over and over.
    text.reserve(piece.size() * times);
    for (std::size_t i = 0; i < times; ++i) {
        text += piece;
    }
    return text;
}

// A reply that keeps coming: `pieces` writes of 64 KiB each, after `head`.
ScriptedResponse endless(std::string head, int pieces,
                         const std::function<std::string(const std::string&)>& piece) {
    // Each write is scripted separately, so the body goes out in `pieces` steps instead of one
    // burst and the client meets its limits mid-stream.
    ScriptedResponse reply = ScriptedResponse::eventStream();
    reply.write(std::move(head));
    for (int i = 0; i < pieces; ++i) {
        // Every piece is built from the same 64 KiB run of 'a', and no closing event is ever
        // written after them.
        reply.write(piece(std::string(64 * 1024, 'a')));
    }
    return reply;
}

} // namespace

TEST(InstructionViewModelTest, TransportErrorsAreWordedForTheChat) {
    // Each transport error is paired with the sentence the chat must show. Of the two networkError
    // cases, only the exact text "The request timed out." counts as a timeout; the differently
    // cased one falls to the generic network wording. Of the invalidResponse cases, 400 is worded
    // as a request too large, while 503 reports its status code.
    const std::vector<std::pair<APIClientError, std::string>> cases{
        {APIClientError::invalidURL("x"), "An unexpected error occurred. Please try again."},
        {APIClientError::forbidden("permission_error"),
         "Authentication error. Please restart the app."},
        {APIClientError::rateLimited(2.0), "Request limit reached. Please try again shortly."},
        {APIClientError::serverError(502), "A server error occurred. Please try again later."},
        {APIClientError::invalidResponse(400),
         "The request may be too large. Try simplifying your instruction or starting a new "
         "conversation."},
        {APIClientError::invalidResponse(503),
         "Server returned an unexpected response (HTTP 503). Please try again."},
        {APIClientError::networkError("The request timed out."),
         "Request timed out. Please try again."},
        {APIClientError::networkError("Request Timed Out"),
         "A network error occurred: please check your connection and try again."},
        {APIClientError::unauthorized(), "Session expired. Please restart the app."},
        {APIClientError::networkDisconnected(), "Please check your internet connection."},
    };
    for (const auto& [error, message] : cases) {
        // The log-safe description goes into the failure output, so a mismatch names the error
        // without printing more than the log would.
        EXPECT_EQ(InstructionViewModel::userMessage(error), message) << error.logSafeDescription();
    }
}

TEST(InstructionViewModelTest, AReplyWithTwoToolCallsIsOneBatchThatOneUndoRestores) {
    // Two responses are scripted: the first makes two tool calls and stops with tool_use, which
    // makes the view model send a follow-up that receives "All done.".
    ChatBar bar(twoClips(intro, outro));
    const std::string before = bar.harness.storedProject();
    bar.server.enqueue(ScriptedResponse::eventStream().write(
        messageStart() + textStart(0) + textDelta(0, "Splitting and moving.") + blockStop(0) +
        toolCall(1, "toolu_01", "split_clip", {{"target", "intro.mov"}, {"at", 4}}) +
        toolCall(2, "toolu_02", "move_clip", {{"target", "outro.mov"}, {"to", 12}}) +
        messageEnd("tool_use")));
    bar.server.enqueue(ScriptedResponse::eventStream().write(textReply("All done.", "end_turn")));

    // Leading spaces and a trailing tab surround the instruction so that both can be seen trimmed
    // before it is shown and sent.
    bar.submit("  Split the intro and move the outro\t");

    // A successful submit clears the input, unlike the failure tests below, where the text as
    // typed is put back.
    EXPECT_EQ(bar.viewModel.instructionText(), "");
    const std::vector<std::string> texts = bar.chatTexts();
    ASSERT_GE(texts.size(), 2u);
    EXPECT_EQ(texts.front(), "Split the intro and move the outro");
    EXPECT_EQ(texts.back(), "All done.");
    EXPECT_TRUE(bar.viewModel.chatHistory().errorMessageIds().empty());
    // The instruction reached the backend trimmed.
    const Json first = Json::parse(bar.server.requests().front().body);
    // Only containment is checked: the last message of the first request must include the trimmed
    // instruction, whatever prompt text surrounds it.
    EXPECT_NE(first["messages"].back().dump().find("Split the intro and move the outro"),
              std::string::npos);

    const Project after = bar.harness.repository->load();
    // The split turns the intro into two clips, so two video clips become three, and the move puts
    // the outro at 12.
    EXPECT_EQ(after.videoClips().size(), 3u);
    EXPECT_EQ(after.findClip(outro.id)->timeRange.startTime, 12);
    // One undo restores the stored project exactly and leaves nothing more to undo, so both tool
    // calls went in as a single edit.
    bar.harness.timeline.undo();
    EXPECT_EQ(bar.harness.storedProject(), before);
    EXPECT_FALSE(bar.harness.timeline.canUndo());
    // Once the final reply is handled there is no current task, so the view model is idle again.
    EXPECT_FALSE(bar.viewModel.currentTask());
}

TEST(InstructionViewModelTest, BackendFailuresShowTheirMessageAndLeaveTheProjectUnchanged) {
    // The shared wording for every reply whose body ends without its closing event: garbage, cut
    // mid-text, or cut after a stop reason.
    const std::string cutOff = "The connection closed before the assistant finished its reply. "
                               "No changes were made. Please try again.";
    struct Case {
        std::string name;
        std::function<void(LoopbackServer&)> script;
        std::string message;
        // Decides what the loop below expects: either a retry entry plus the typed text back in
        // the input, or neither.
        bool retryable = true;
    };
    const std::vector<Case> cases{
        {"rate limited three times",
         [](LoopbackServer& server) {
             // One 429 is queued per attempt, so every rate-limit retry fails and the error
             // reaches the chat.
             for (int i = 0; i < 3; ++i) {
                 server.enqueue(ScriptedResponse::plain(429, R"({"error":{"type":"rate_limit"}})"));
             }
         },
         "Request limit reached. Please try again shortly."},
        {"refused again after renewal",
         [](LoopbackServer& server) {
             // The first 401 leads to one renewal and a second attempt; the second 401 ends it, so
             // two responses are enough.
             server.enqueue(ScriptedResponse::plain(401));
             server.enqueue(ScriptedResponse::plain(401));
         },
         "Session expired. Please restart the app."},
        // Lines that are no events are skipped; a stream of nothing else never
        // says the reply is complete.
        {"garbage stream",
         [](LoopbackServer& server) {
             // The data lines are not valid JSON, so they are skipped, nothing marks the reply
             // complete, and the end of the body reads as a cut-off.
             server.enqueue(ScriptedResponse::eventStream().write(
                 "event: message_start\ndata: {not json\n\nevent: content_block_delta\n"
                 "data: [1, 2\n\n"));
         },
         cutOff},
        // The body ends as cleanly as a whole reply's would: only the missing
        // closing event tells it was cut, and the call already in is not applied.
        {"closed mid-reply",
         [](LoopbackServer& server) {
             // A plain 200 with an event-stream content type sends the whole body at once. It
             // holds a complete remove call and a message_delta with stop_reason end_turn, but no
             // final stop event.
             server.enqueue(ScriptedResponse::plain(
                 200,
                 messageStart() + toolCall(0, "toolu_01", "remove", {{"target", "intro.mov"}}) +
                     event("message_delta",
                           {{"type", "message_delta"}, {"delta", {{"stop_reason", "end_turn"}}}}),
                 {{"Content-Type", "text/event-stream"}}));
         },
         cutOff},
        {"closed mid-text",
         [](LoopbackServer& server) {
             // The stream ends cleanly after half a word of text with no stop event, so it is
             // worded as cut off rather than as a network failure.
             server.enqueue(ScriptedResponse::eventStream().write(messageStart() + textStart(0) +
                                                                  textDelta(0, "Trimm")));
         },
         cutOff},
        {"endless text",
         [](LoopbackServer& server) {
             // 80 writes of 64 KiB make 5 MiB of text, enough to reach the reply length limit
             // before the pieces run out.
             server.enqueue(endless(messageStart() + textStart(0), 80,
                                    [](const std::string& text) { return textDelta(0, text); }));
         },
         "The assistant's reply was too long, so it was stopped. No changes were made."},
        // Pieces without text add nothing to read, but still cannot go on for ever.
        {"endless empty pieces",
         [](LoopbackServer& server) {
             // 720 writes of 600 empty deltas each add up to 432,000 events that carry no text,
             // yet the reply is still stopped as too long.
             server.enqueue(endless(messageStart() + textStart(0), 720, [](const std::string&) {
                 std::string pieces;
                 for (int i = 0; i < 600; ++i) {
                     pieces += textDelta(0, "");
                 }
                 return pieces;
             }));
         },
         "The assistant's reply was too long, so it was stopped. No changes were made."},
        // The whole instruction is refused, the call that came whole included.
        {"endless tool input",
         [](LoopbackServer& server) {
             // The remove call arrives whole. Then add_text opens a string input that 24 writes of
             // 64 KiB (1.5 MiB) extend without ever closing it.
             server.enqueue(endless(
                 messageStart() + toolCall(0, "toolu_01", "remove", {{"target", "intro.mov"}}) +
                     toolStart(1, "toolu_02", "add_text") + inputDelta(1, R"({"text": ")"),
                 24, [](const std::string& text) { return inputDelta(1, text); }));
         },
         "The assistant sent an edit too large to apply, so it was stopped. No changes were "
         "made."},
        // Each call within its own limit, but together more than one
        // instruction may carry.
        {"edits too large in all",
         [](LoopbackServer& server) {
             // Five move_clip calls each carry a 900,000-character note, about 4.5 MB in all.
             std::string reply = messageStart();
             for (int i = 0; i < 5; ++i) {
                 // The ids run from toolu_00 to toolu_04, so every call in the reply is distinct.
                 reply += notedToolCall(i, "toolu_0" + std::to_string(i), "move_clip",
                                        {{"target", "outro.mov"}, {"to", 12 + i}}, 900'000);
             }
             server.enqueue(ScriptedResponse::eventStream().write(reply + messageEnd("tool_use")));
         },
         "The assistant sent edits too large to apply, so they were stopped. No changes were "
         "made."},
        // The model ran out of output tokens in the middle of an edit: the
        // call that came whole is not applied without it.
        {"ended inside a tool call",
         [](LoopbackServer& server) {
             // The second call's input breaks off mid-key and the message ends with max_tokens, so
             // the reply holds an unfinished edit after a finished one.
             server.enqueue(ScriptedResponse::eventStream().write(
                 messageStart() + toolCall(0, "toolu_01", "remove", {{"target", "intro.mov"}}) +
                 toolStart(1, "toolu_02", "move_clip") +
                 inputDelta(1, R"({"target": "outro.mov", "t)") + messageEnd("max_tokens")));
         },
         "The assistant's reply ended before its last edit was complete. No changes were made. "
         "Please try again."},
        {"connection dropped mid-stream",
         [](LoopbackServer& server) {
             // hangUp drops the connection after partial text. A dropped connection gets different
             // wording from a body that ends cleanly without its closing event.
             server.enqueue(ScriptedResponse::eventStream()
                                .write(messageStart() + textStart(0) + textDelta(0, "Trimm"))
                                .hangUp());
         },
         "Failed to interpret instruction. Please try rephrasing."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh chat bar and server for each case keep queued responses and chat history from
        // carrying over between cases.
        ChatBar bar(twoClips(intro, outro));
        const std::string before = bar.harness.storedProject();
        c.script(bar.server);

        // Spaces on both sides show the chat using the trimmed text while the retry keeps the
        // original.
        bar.submit(" Trim the intro ");

        // Exactly two chat entries remain: the trimmed instruction and the notice, with no partial
        // text or extra message.
        ASSERT_EQ(bar.chatTexts(), (std::vector<std::string>{"Trim the intro", c.message}));
        const ChatMessage& notice = bar.viewModel.chatHistory().messages().back();
        // Retryable with the text as typed, which is back in the input.
        if (c.retryable) {
            // The retry map is keyed by the notice's id and holds the untrimmed text, which is
            // also what the input shows again.
            EXPECT_EQ(bar.viewModel.chatHistory().retryableInstructions().at(notice.id),
                      " Trim the intro ");
            EXPECT_EQ(bar.viewModel.instructionText(), " Trim the intro ");
        } else {
            EXPECT_TRUE(bar.viewModel.chatHistory().retryableInstructions().empty());
            EXPECT_EQ(bar.viewModel.instructionText(), "");
        }
        // In every case the stored project is unchanged and there is no undo entry, so no tool
        // call that arrived before the failure was applied.
        EXPECT_EQ(bar.harness.storedProject(), before);
        EXPECT_FALSE(bar.harness.timeline.canUndo());
        EXPECT_FALSE(bar.viewModel.currentTask());
    }
}

TEST(InstructionViewModelTest, AnInstructionsToolCallsAreBoundedInAllAndGoBackSmall) {
    // Within the bound: an edit beside thousands of empty objects (a tree many
    // times its text), an edit beside a note of a million characters, and a
    // title of a million characters that the model is told is no title.
    ChatBar bar(twoClips(intro, outro));
    // 4000 empty objects under "pad" make a JSON tree of thousands of nodes whose text is only
    // about 12,000 characters.
    Json padded = {{"target", "outro.mov"}, {"to", 20}};
    padded["pad"] = Json(std::vector<Json>(4000, Json::object()));
    // Three calls in one reply stay within the per-instruction bound: the padded move, an add_text
    // whose target is a million characters, and a move with a million-character note.
    bar.server.enqueue(ScriptedResponse::eventStream().write(
        messageStart() + toolCall(0, "toolu_01", "move_clip", padded) +
        toolCall(1, "toolu_02", "add_text", {{"target", std::string(1'000'000, 'T')}}) +
        notedToolCall(2, "toolu_03", "move_clip", {{"target", "intro.mov"}, {"to", 30}},
                      1'000'000) +
        messageEnd("tool_use")));
    // This response answers the follow-up that carries the three tool results.
    bar.server.enqueue(ScriptedResponse::eventStream().write(textReply("Moved both.", "end_turn")));

    bar.submit("Move both clips");

    EXPECT_EQ(bar.chatTexts().back(), "Moved both.");
    const Project moved = bar.harness.repository->load();
    // Both moves apply, since the padding and the note are extra keys beside target and to.
    EXPECT_EQ(moved.findClip(outro.id)->timeRange.startTime, 20);
    EXPECT_EQ(moved.findClip(intro.id)->timeRange.startTime, 30);
    // The turns that went back are a small fraction of what came: each input
    // and result keeps its start and end and says how much it left out.
    ASSERT_EQ(bar.server.requestCount(), 2u);
    const std::string secondBody = bar.server.requests()[1].body;
    // The calls carried over two million characters, yet the follow-up stays under 64 KiB because
    // inputs and results are shortened before they go back.
    EXPECT_LT(secondBody.size(), 64u * 1024);
    const Json messages = Json::parse(secondBody)["messages"];
    // Three messages: the instruction, the assistant's tool calls, and the user turn holding their
    // results.
    ASSERT_EQ(messages.size(), 3u);
    const Json& calls = messages[1]["content"];
    ASSERT_EQ(calls.size(), 3u);
    // The padded input goes back as one string field, elided_input, holding its serialisation cut
    // in the middle.
    const std::string elided = calls[0]["input"]["elided_input"];
    // rfind at position 0 is a starts-with check. The keys come back in the order pad, target, to,
    // and the number comes back as 20.0.
    EXPECT_EQ(elided.rfind(R"({"pad":[{},{},{},)", 0), 0u) << elided.substr(0, 40);
    EXPECT_TRUE(elided.ends_with(R"({},{},{}],"target":"outro.mov","to":20.0})")) << elided;
    // Worked count: the dump is 8 + 11,999 + 1 + 21 + 10 + 1 = 12,040 characters, and keeping 1000
    // at each end leaves 10,040 omitted.
    EXPECT_NE(elided.find(" … [10040 characters omitted] … "), std::string::npos);
    const std::string kept =
        std::string(1000, 'T') + " … [998000 characters omitted] … " + std::string(1000, 'T');
    EXPECT_EQ(calls[1]["input"]["target"], kept);
    const std::string note =
        std::string(1000, 'n') + " … [998000 characters omitted] … " + std::string(1000, 'n');
    // Only the note is shortened; target and to come back intact, with to again written as 30.0.
    EXPECT_EQ(calls[2]["input"],
              Json::parse(R"({"note": ")" + note + R"(", "target": "intro.mov", "to": 30.0})"));
    const Json& results = messages[2]["content"];
    // A parsed call is acknowledged at once, and its edit is applied only after all the tools are
    // processed.
    EXPECT_EQ(results[0]["content"],
              "Parsed: move_clip - will be applied after all tools are processed");
    // The million-character title is rejected as invalid text content, and its error text, which
    // quotes the title, is shortened the same way.
    EXPECT_EQ(results[1]["is_error"], true);
    EXPECT_EQ(results[1]["content"].get<std::string>().rfind("Error: invalidTextContent(\"TTT", 0),
              0u);
    EXPECT_NE(results[1]["content"].get<std::string>().find(" characters omitted] … "),
              std::string::npos);

    // Past the bound over two replies: nothing of either is applied.
    ChatBar twoTurns(twoClips(intro, outro));
    const std::string before = twoTurns.harness.storedProject();
    // Two replies of three and two calls, each call carrying a million-character note: neither
    // reply is too large alone, but the five calls together are.
    for (const int calls : {3, 2}) {
        std::string reply = messageStart();
        for (int i = 0; i < calls; ++i) {
            reply +=
                notedToolCall(i, "toolu_" + std::to_string(calls) + std::to_string(i), "move_clip",
                              {{"target", "outro.mov"}, {"to", 20 + i}}, 1'000'000);
        }
        twoTurns.server.enqueue(
            ScriptedResponse::eventStream().write(reply + messageEnd("tool_use")));
    }
    twoTurns.submit("Move the outro");
    // The first reply is accepted and its results are sent back, which makes the second request;
    // the second reply then takes the total past the bound.
    EXPECT_EQ(twoTurns.server.requestCount(), 2u);
    EXPECT_EQ(twoTurns.chatTexts().back(),
              "The assistant sent edits too large to apply, so they were stopped. No changes were "
              "made.");
    EXPECT_EQ(twoTurns.viewModel.instructionText(), "Move the outro");
    // The first reply's edits, though accepted, are not applied either.
    EXPECT_EQ(twoTurns.harness.storedProject(), before);
    EXPECT_FALSE(twoTurns.harness.timeline.canUndo());
}

TEST(InstructionViewModelTest, ARequestStaysSmallWhateverTheProjectAndTheChatHold) {
    // A title of a million letters, each an e and a combining accent (two
    // characters of one and two bytes), and a reply of a megabyte kept in the
    // chat.
    const std::string accented = "e\u0301";
    // A million pairs make a three-megabyte title on its own text track.
    const Clip title = makeClip(0, 5, TrackType::text, repeated(accented, 1'000'000));
    ChatBar bar(Project{{makeTrack(TrackType::video, "Video 1", {intro, outro}),
                         makeTrack(TrackType::text, "Text 1", {title})},
                        3600});
    // 16 + 1,000,000 + 8 = 1,000,024 characters in the first reply.
    const std::string story = "Once upon a time" + std::string(1'000'000, '.') + "The end.";
    bar.server.enqueue(ScriptedResponse::eventStream().write(textReply(story, "end_turn")));
    bar.server.enqueue(
        ScriptedResponse::eventStream().write(textReply("It is a long title.", "end_turn")));

    // Two submits: the long reply is kept in the chat, and the second request has to carry it back
    // as history.
    bar.submit("Tell me a story");
    bar.submit("What does the title say?");

    ASSERT_EQ(bar.server.requestCount(), 2u);
    for (const RecordedRequest& request : bar.server.requests()) {
        // Both bodies stay under 64 KiB despite the three-megabyte title and the megabyte of
        // history.
        EXPECT_LT(request.body.size(), 64u * 1024);
    }
    const Json messages = Json::parse(bar.server.requests()[1].body)["messages"];
    ASSERT_EQ(messages.size(), 3u);
    // The earlier reply: its start and end, and how much was left out.
    const std::string earlier = messages[1]["content"];
    // Worked count: 16 letters plus 984 dots are the first 1000 characters, and 992 dots plus "The
    // end." are the last 1000; 1,000,024 minus 2000 leaves 998,024 omitted.
    EXPECT_EQ(earlier, "Once upon a time" + std::string(984, '.') +
                           " … [998024 characters omitted] … " + std::string(992, '.') +
                           "The end.");
    // The title, cut between characters, never inside one; the instruction whole.
    const std::string state = messages[2]["content"];
    // The title keeps 500 pairs, that is 1000 characters, at each end, and 2,000,000 minus 2000
    // leaves 1,998,000 omitted, counted in characters, not bytes.
    EXPECT_NE(state.find("  - \"`" + repeated(accented, 500) +
                         " … [1998000 characters omitted] … " + repeated(accented, 500) +
                         "`\": at=0.0s"),
              std::string::npos);
    // The instruction comes after the project state, whole.
    EXPECT_NE(state.find("\nInstruction: What does the title say?"), std::string::npos);
    // What the chat shows stays whole.
    EXPECT_EQ(bar.chatTexts()[1], story);
}

// A project of 20,000 titles of 3,000 letters: an instruction, its follow-up
// with the tool result and the next instruction with the chat so far each
// stay within the bound, and keep what an instruction needs: every track, the
// selected clip, the titles nearest to it, the latest turns, and a word on
// what was left out.
TEST(InstructionViewModelTest, EveryRequestStaysWithinItsBoundAndKeepsWhatTheInstructionNeeds) {
    std::vector<Clip> titles;
    // Titles of 0.18 s follow one another end to end, so title n starts at n × 0.18 s and the last
    // one starts at 3599.82 s.
    for (int n = 0; n < 20'000; ++n) {
        std::string text = "Title " + std::to_string(n) + " ";
        // resize pads each text to 3000 characters with a letter chosen by n; title 44, for
        // example, is padded with 's' ('a' + 44 % 26 = 'a' + 18).
        text.resize(3000, static_cast<char>('a' + n % 26));
        titles.push_back(makeClip(n * 0.18, 0.18, TrackType::text, std::move(text)));
    }
    const Clip song = makeClip(0, 30, TrackType::audio, "song.mp3");
    ChatBar bar(Project{{makeTrack(TrackType::video, "Video 1", {intro, outro}),
                         makeTrack(TrackType::audio, "Music", {song}),
                         makeTrack(TrackType::text, "Titles", titles)},
                        3600});
    // The outro starts at 8 s, and title 44 spans 7.92 to 8.10 s, so it is among the titles
    // nearest the selection.
    bar.harness.timeline.selectClip(outro.id);
    // Three responses: a set_volume call, the "Done." reply to its result, and the answer to the
    // second instruction.
    bar.server.enqueue(ScriptedResponse::eventStream().write(
        messageStart() +
        toolCall(0, "toolu_01", "set_volume", {{"target", "outro.mov"}, {"volume", 0.5}}) +
        messageEnd("tool_use")));
    bar.server.enqueue(ScriptedResponse::eventStream().write(textReply("Done.", "end_turn")));
    bar.server.enqueue(
        ScriptedResponse::eventStream().write(textReply("The outro is quieter.", "end_turn")));

    bar.submit("Make this clip quieter");
    bar.submit("What did you change?");

    ASSERT_EQ(bar.server.requestCount(), 3u);
    std::vector<Json> messages;
    for (const RecordedRequest& request : bar.server.requests()) {
        // Each of the three requests stays within PromptBuilder::maxRequestBytes, though the
        // titles alone hold 60 million characters.
        EXPECT_LE(request.body.size(), PromptBuilder::maxRequestBytes);
        messages.push_back(Json::parse(request.body)["messages"]);
    }
    // The project state is the last message of the first request.
    const std::string state = messages[0].back()["content"];
    // Every track is listed under its name, the selected clip is marked, and the title nearest the
    // selection survives.
    for (const char* kept :
         {"\nVideo 1:\n  - `intro.mov`: start=0.0s", "\n  - `outro.mov` [SELECTED]: start=8.0s",
          "\nMusic:\n  - `song.mp3`: start=0.0s", "\nText overlays:\n", "Title 44 ",
          "\nInstruction: Make this clip quieter"}) {
        EXPECT_NE(state.find(kept), std::string::npos) << kept;
    }
    // A note tells the model that some text overlays were left out, and the farthest title, 19999
    // at 3599.82 s, is among them.
    EXPECT_NE(state.find("text overlays not listed here"), std::string::npos);
    EXPECT_EQ(state.find("Title 19999 "), std::string::npos);
    // The follow-up answers the call; the next instruction carries the turns.
    ASSERT_EQ(messages[1].size(), 3u);
    EXPECT_EQ(messages[1][2]["content"][0]["tool_use_id"], "toolu_01");
    // The next instruction carries five messages: the first instruction, the call, its result,
    // "Done." and the new instruction.
    ASSERT_EQ(messages[2].size(), 5u);
    EXPECT_EQ(messages[2][0]["content"], "Make this clip quieter");
    EXPECT_EQ(messages[2][1]["content"][0]["name"], "set_volume");
    EXPECT_EQ(messages[2][3]["content"], "Done.");
    // The clip at index 1 of the first track is the outro, so the volume change reached it.
    EXPECT_EQ(bar.harness.timeline.project().tracks[0].clips[1].volume, 0.5);
}

TEST(InstructionViewModelTest, AddingAFileThatIsNoMediaOrBrokenNamesItAndWhy) {
    vexel::testing::TemporaryFolder folder;
    // Named pipes are created under media names; the checks at the end show they were never opened
    // for reading, which would block with no writer on the other end.
    Fifo moviePipe(folder / "pipe.mp4");
    Fifo picturePipe(folder / "pipe.png");
    // A directory named like a movie and a symlink to /dev/zero give the folder and device cases.
    std::filesystem::create_directories(folder / "clips.mov");
    std::filesystem::create_symlink("/dev/zero", folder / "zero.mp4");
    const WorkingFolder here(folder.path());
    // Files that are not regular are refused as "cannot be added", with their kind named, while
    // regular files that fail to load get a "Failed to add" reason.
    const std::vector<std::tuple<std::string, std::string, std::string>> cases{
        {"pipe.mp4", "video",
         "\"pipe.mp4\" cannot be added: it is a named pipe, not a media file."},
        {"pipe.png", "image",
         "\"pipe.png\" cannot be added: it is a named pipe, not a media file."},
        {"clips.mov", "video", "\"clips.mov\" cannot be added: it is a folder, not a media file."},
        {"zero.mp4", "audio", "\"zero.mp4\" cannot be added: it is a device, not a media file."},
        {"broken.mp4", "video", "Failed to add broken.mp4: the file is damaged or unreadable"},
        {"empty.mp4", "video", "Failed to add empty.mp4: the file is empty"},
        {"notes.mp4", "video", "Failed to add notes.mp4: it is not a media file"},
    };
    // Gives the last three cases regular files that are truncated, empty or plain text.
    for (const BrokenSample broken :
         {BrokenSample::truncatedMp4, BrokenSample::empty, BrokenSample::textAsMp4}) {
        vexel::testing::writeSample(folder.path(), broken);
    }
    for (const auto& [name, trackType, message] : cases) {
        SCOPED_TRACE(name);
        // This bar uses the FFmpeg media loader and a token provider that always returns "token",
        // so add_clip inspects the actual files.
        ChatBar bar(
            twoClips(intro, outro), [](std::stop_token) { return std::string("token"); },
            std::make_shared<FFmpegMediaLoader>());
        const std::string before = bar.harness.storedProject();
        bar.server.enqueue(ScriptedResponse::eventStream().write(
            messageStart() +
            toolCall(0, "toolu_01", "add_clip",
                     {{"target", name}, {"trackType", trackType}, {"at", 20}}) +
            messageEnd("end_turn")));

        bar.submit("Add " + name);

        EXPECT_EQ(bar.chatTexts(), (std::vector<std::string>{"Add " + name, message}));
        const ChatMessage& notice = bar.viewModel.chatHistory().messages().back();
        // A media failure offers a retry with the instruction as typed.
        EXPECT_EQ(bar.viewModel.chatHistory().retryableInstructions().at(notice.id), "Add " + name);
        EXPECT_EQ(bar.harness.storedProject(), before);
    }
    EXPECT_FALSE(moviePipe.openedToRead());
    EXPECT_FALSE(picturePipe.openedToRead());
}

TEST(InstructionViewModelTest, ARetrySendsTheTextAsTypedAndTokenFailuresAreWorded) {
    ChatBar bar(twoClips(intro, outro));
    // A 503 is worded as a server error, and the failed instruction keeps its trailing newline.
    bar.server.enqueue(ScriptedResponse::plain(503));
    bar.submit("Move the outro\n");
    const ChatMessage notice = bar.viewModel.chatHistory().messages().back();
    EXPECT_EQ(notice.content(), "A server error occurred. Please try again later.");

    // The retry button puts the stored instruction back and sends it.
    bar.server.enqueue(ScriptedResponse::eventStream().write(textReply("Sure.", "end_turn")));
    // Does what the retry button does: puts the stored text back in the input and starts a submit.
    bar.viewModel.setInstructionText(
        bar.viewModel.chatHistory().retryableInstructions().at(notice.id));
    const std::size_t requestsBefore = bar.server.requestCount();
    // startSubmit only starts the task; waitUntilIdle runs until it finishes.
    bar.viewModel.startSubmit();
    bar.waitUntilIdle();
    EXPECT_EQ(bar.server.requestCount(), requestsBefore + 1);
    EXPECT_EQ(bar.chatTexts().back(), "Sure.");
    // Line breaks are not trimmed: the second instruction is the same text.
    const std::vector<std::string> texts = bar.chatTexts();
    // The first and the retried instruction look the same in the chat, and a trailing newline is
    // kept, unlike spaces and tabs.
    EXPECT_EQ(texts[0], texts[2]);
    EXPECT_EQ(texts[0], "Move the outro\n");

    // A token provider that cannot hand out a token.
    for (const auto& [error, message] : std::vector<std::pair<AuthenticationError, std::string>>{
             {AuthenticationError::tokenExpired(),
              "Your session has expired. Please restart the app."},
             {AuthenticationError::tokenInvalid(),
              "Your session has expired. Please restart the app."},
             {AuthenticationError::unexpectedResponse(418),
              "A connection error occurred. Please try again later."}}) {
        ChatBar refused(twoClips(intro, outro),
                        [error](std::stop_token) -> std::string { throw error; });
        refused.submit("Trim");
        EXPECT_EQ(refused.chatTexts(), (std::vector<std::string>{"Trim", message}));
        EXPECT_EQ(refused.viewModel.instructionText(), "Trim");
        // Exactly one log line, built from the error's log-safe description.
        EXPECT_EQ(
            refused.harness.logger->messages(),
            std::vector<std::string>{"[Instruction] Auth error: " + error.logSafeDescription()});
        EXPECT_EQ(refused.server.requestCount(), 0u);
    }
}

TEST(InstructionViewModelTest, ARefusedTokenFromTheEnvironmentPointsAtItsVariable) {
    // The configuration reader gets an environment lookup that knows only VEXEL_ACCESS_TOKEN, set
    // to "stale".
    auto tokens = std::make_shared<ConfiguredAccessTokenProvider>([] {
        return readBackendConfiguration([](const std::string& name) -> std::optional<std::string> {
            return name == "VEXEL_ACCESS_TOKEN" ? std::optional<std::string>("stale")
                                                : std::nullopt;
        });
    });
    // The bar sends with the provider's accessToken and uses its renewAccessToken when the backend
    // answers 401.
    ChatBar bar(
        twoClips(intro, outro),
        [tokens](std::stop_token stop) { return tokens->accessToken(stop); },
        std::make_shared<vexel::testing::FakeMediaLoader>(),
        [tokens](std::stop_token stop) { return tokens->renewAccessToken(stop); });
    // Two 401s are queued, but only the first is ever consumed.
    bar.server.enqueue(ScriptedResponse::plain(401));
    bar.server.enqueue(ScriptedResponse::plain(401));

    bar.submit("Trim");

    // Asking again with the same token cannot help: no second request.
    EXPECT_EQ(bar.server.requestCount(), 1u);
    // The configured value is sent as a bearer token.
    EXPECT_EQ(bar.server.requests()[0].header("Authorization"), "Bearer stale");
    // The notice names the variable to check, not just a restart.
    EXPECT_EQ(bar.chatTexts(),
              (std::vector<std::string>{"Trim", "The assistant backend refused the access token. "
                                                "Check VEXEL_ACCESS_TOKEN, then start Vexel "
                                                "again."}));
    EXPECT_EQ(bar.viewModel.instructionText(), "Trim");
    // The logged reason is configuredTokenRefused, not the HTTP status.
    EXPECT_EQ(bar.harness.logger->messages(),
              std::vector<std::string>{"[Instruction] Auth error: configuredTokenRefused"});
}

TEST(InstructionViewModelTest, AToolInputThatIsNoObjectIsAToolErrorNotADefaultEdit) {
    // Three inputs that are not objects: an unterminated object, an array and a bare string.
    for (const std::string input : {R"({"text": "Hi")", R"(["Hi"])", R"("Hi")"}) {
        SCOPED_TRACE(input);
        ChatBar bar(twoClips(intro, outro));
        const std::string before = bar.harness.storedProject();
        // The add_text call is complete and the reply stops with tool_use, so the failed parse
        // goes back to the model as a tool result.
        bar.server.enqueue(ScriptedResponse::eventStream().write(
            messageStart() + toolStart(0, "toolu_01", "add_text") + inputDelta(0, input) +
            blockStop(0) + messageEnd("tool_use")));
        bar.server.enqueue(
            ScriptedResponse::eventStream().write(textReply("I could not add it.", "end_turn")));

        bar.submit("Add a title");

        EXPECT_EQ(bar.harness.storedProject(), before);
        EXPECT_FALSE(bar.harness.timeline.canUndo());
        EXPECT_EQ(bar.chatTexts().back(), "I could not add it.");
        // The model is told which call failed, as for any call it got wrong.
        ASSERT_EQ(bar.server.requestCount(), 2u);
        const Json answer = Json::parse(bar.server.requests()[1].body)["messages"].back();
        // The result names the tool and sets is_error, and the model's next reply becomes the last
        // chat text.
        EXPECT_EQ(answer["content"],
                  Json::parse(R"json([{"type": "tool_result", "tool_use_id": "toolu_01",
                                       "content": "Error: invalidToolInput(\"add_text\")",
                                       "is_error": true}])json"));
    }
}

TEST(InstructionViewModelTest, ALongReplyIsNotCopiedWholeForEveryPiece) {
    ChatBar bar(twoClips(intro, outro));
    // A megabyte of text in 400 pieces that leave the server one by one, so
    // that the chat sees most of them come on their own.
    ScriptedResponse reply = ScriptedResponse::eventStream();
    reply.write(messageStart() + textStart(0));
    std::string whole;
    for (int i = 0; i < 400; ++i) {
        // Each piece is 2560 bytes led by a digit, so 400 pieces make 1,024,000 bytes, and a lost
        // or reordered piece would change the text.
        const std::string piece = std::to_string(i % 10) + std::string(2559, 'x');
        // The 1 ms pause makes each piece leave on its own, so the client sees many small updates
        // rather than one.
        reply.write(textDelta(0, piece)).pause(std::chrono::milliseconds(1));
        whole += piece;
    }
    // The closing events follow the last piece, so the reply ends complete.
    bar.server.enqueue(std::move(reply.write(blockStop(0) + messageEnd("end_turn"))));
    std::size_t shownBytes = 0;
    std::size_t updates = 0;
    ChatHistoryManager& chat = bar.viewModel.chatHistory();
    // Counts bytes and updates only for the message the signal names, found by id among the chat's
    // messages.
    QObject::connect(&chat, &ChatHistoryManager::messageUpdated, [&](const Uuid& id) {
        for (const ChatMessage& message : chat.messages()) {
            if (message.id == id) {
                shownBytes += message.content().size();
                ++updates;
            }
        }
    });

    bar.submit("Tell me a long story");

    EXPECT_EQ(bar.chatTexts(), (std::vector<std::string>{"Tell me a long story", whole}));
    // Shown again piece by piece, the text would pass through the chat about
    // two hundred times over; shown each time it doubles, about three.
    EXPECT_LE(shownBytes, 4 * whole.size()) << updates << " updates";
}

TEST(InstructionViewModelTest, OneTaskAtATimeAndBlankInstructionsSendNothing) {
    ChatBar bar(twoClips(intro, outro));
    // Spaces and tabs only: a task runs, shows nothing and leaves the input.
    bar.submit(" \t ");
    EXPECT_TRUE(bar.chatTexts().empty());
    EXPECT_EQ(bar.viewModel.instructionText(), " \t ");
    EXPECT_EQ(bar.server.requestCount(), 0u);
    EXPECT_EQ(bar.viewModel.taskGeneration(), 1u);

    // waitForGate holds the reply after "Work" until the test opens the gate, so the task keeps
    // running meanwhile.
    bar.server.enqueue(ScriptedResponse::eventStream()
                           .write(messageStart() + textStart(0) + textDelta(0, "Work"))
                           .waitForGate("reply")
                           .write(textDelta(0, "ing.") + blockStop(0) + messageEnd("end_turn")));
    bar.viewModel.setInstructionText("First");
    bar.viewModel.startSubmit();
    // runUntil pumps events until both "First" and the partial reply are in the chat.
    bar.runUntil([&bar] { return bar.chatTexts().size() == 2; });
    bar.viewModel.setInstructionText("Second");
    bar.viewModel.startSubmit(); // ignored while busy
    // An export requested while an instruction runs is ignored too: taskGeneration stays at 2 and
    // the export service records no format.
    bar.viewModel.startDirectExport(ExportFormat::mp4);
    EXPECT_EQ(bar.viewModel.taskGeneration(), 2u);
    bar.server.openGate("reply");
    bar.waitUntilIdle();
    EXPECT_EQ(bar.chatTexts(), (std::vector<std::string>{"First", "Working."}));
    // The ignored submit leaves "Second" in the input, and the first task finishing does not clear
    // it.
    EXPECT_EQ(bar.viewModel.instructionText(), "Second");
    EXPECT_EQ(bar.server.requestCount(), 1u);
    EXPECT_TRUE(bar.harness.exportService->formats.empty());
}

TEST(InstructionViewModelTest, ACancelSaysCancelledOnceAndANewProjectGetsNothingOfTheOldOne) {
    ChatBar bar(twoClips(intro, outro));
    // Queues a reply that sends "Partial" and then waits at the given gate.
    const auto streamUntilGate = [&bar](const std::string& gate) {
        bar.server.enqueue(ScriptedResponse::eventStream()
                               .write(messageStart() + textStart(0) + textDelta(0, "Partial"))
                               .waitForGate(gate));
    };
    // Submits and pumps events until "Partial" is the last chat text, so the task is mid-stream
    // when the test acts.
    const auto sendAndWaitForText = [&bar](const std::string& text) {
        bar.viewModel.setInstructionText(text);
        bar.viewModel.startSubmit();
        bar.runUntil([&bar] {
            const std::vector<std::string> texts = bar.chatTexts();
            return !texts.empty() && texts.back() == "Partial";
        });
    };

    streamUntilGate("first");
    sendAndWaitForText("Trim the intro");
    // The handle is kept so the test can wait for the cancelled task to finish.
    const std::optional<TaskHandle> cancelled = bar.viewModel.currentTask();
    // cancel clears currentTask at once, before the task has wound down.
    bar.viewModel.cancel();
    EXPECT_FALSE(bar.viewModel.currentTask());
    // A new instruction starts at once; the cancelled one does not clear it.
    bar.server.enqueue(ScriptedResponse::eventStream().write(textReply("Done.", "end_turn")));
    bar.viewModel.setInstructionText("Again");
    // The new submit starts while the cancelled task may still be winding down.
    bar.viewModel.startSubmit();
    ASSERT_TRUE(bar.viewModel.currentTask());
    // Waiting for the cancelled task to finish before reading the chat shows that its late
    // completion adds nothing beyond its one "Cancelled.".
    awaitTask(cancelled->finished());
    bar.waitUntilIdle();
    // The gate opens only after both tasks are done, releasing the stream the server still holds.
    bar.server.openGate("first");
    std::vector<std::string> texts = bar.chatTexts();
    // One "Cancelled.", one "Done." and no "Partial" left; the cancel is not recorded as an error.
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Cancelled."), 1);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Done."), 1);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Partial"), 0);
    EXPECT_TRUE(bar.viewModel.chatHistory().errorMessageIds().empty());
    EXPECT_EQ(bar.viewModel.instructionText(), "");

    // A new project while an instruction streams: nothing of it reaches the
    // new, empty chat, not even "Cancelled.".
    streamUntilGate("second");
    sendAndWaitForText("Split the intro");
    const std::optional<TaskHandle> abandoned = bar.viewModel.currentTask();
    // A pending save request is set so the reset can be seen clearing it.
    bar.viewModel.exportCoordinator().setExportSaveRequest(
        ExportSaveRequest{"/tmp/a.mp4", "a.mp4", "/home/user/Movies"});
    // prepareForNewProject abandons the running task; awaiting it and settling lets any late
    // output arrive before the checks.
    bar.viewModel.prepareForNewProject();
    awaitTask(abandoned->finished());
    settle();
    bar.server.openGate("second");
    // The new project starts with an empty chat, no retries, an empty input, no save request and
    // no task.
    EXPECT_TRUE(bar.viewModel.chatHistory().messages().empty());
    EXPECT_TRUE(bar.viewModel.chatHistory().retryableInstructions().empty());
    EXPECT_EQ(bar.viewModel.instructionText(), "");
    EXPECT_FALSE(bar.viewModel.exportCoordinator().exportSaveRequest());
    EXPECT_FALSE(bar.viewModel.currentTask());
}

TEST(InstructionViewModelTest, DirectExportOffersTheFileOrWordsItsFailure) {
    ChatBar bar(twoClips(intro, outro));
    std::vector<std::optional<ExportProgress>> shown;
    // Records every progress value the coordinator shows.
    QObject::connect(&bar.viewModel.exportCoordinator(), &ExportCoordinator::exportProgressChanged,
                     [&] { shown.push_back(bar.viewModel.exportCoordinator().exportProgress()); });
    bar.viewModel.startDirectExport(ExportFormat::mov);
    bar.waitUntilIdle();
    // The harness's export service records each requested format.
    EXPECT_EQ(bar.harness.exportService->formats, std::vector<ExportFormat>{ExportFormat::mov});
    // A finished export offers a save request for the rendered file.
    EXPECT_EQ(bar.viewModel.exportCoordinator().exportSaveRequest(),
              (ExportSaveRequest{"/tmp/export/out.mp4", "out.mp4", "/home/user/Movies"}));
    ASSERT_FALSE(shown.empty());
    // Progress starts at the preparing phase with 0 and ends cleared.
    EXPECT_EQ(shown.front(), (ExportProgress{ExportProgress::Phase::preparing, 0}));
    EXPECT_EQ(shown.back(), std::nullopt);
    // Dismissing the save dialog leaves the file and says where it is.
    bar.viewModel.cancelExportSave();
    // A second dismissal does nothing, so only one notice appears.
    bar.viewModel.cancelExportSave();
    EXPECT_EQ(bar.chatTexts(), std::vector<std::string>{"Exported video to out.mp4"});
    EXPECT_FALSE(bar.viewModel.exportCoordinator().exportSaveRequest());

    // Export errors map to notices by kind: a reader failure blames the input file, a writer
    // failure suggests disk space and another format, and an unknown exception gets the generic
    // wording.
    const std::vector<std::pair<std::exception_ptr, std::string>> failures{
        {std::make_exception_ptr(ExportError::exportFailed("muxer")),
         "Export failed. Please try again."},
        {std::make_exception_ptr(ExportError::readerFailed(3)),
         "Failed to read the video. The file may be corrupted or use an unsupported codec."},
        {std::make_exception_ptr(ExportError::writerFailed("disk full")),
         "Export failed. Check disk space and try a different format."},
        {std::make_exception_ptr(std::runtime_error("odd")), "Export failed. Please try again."},
        {std::make_exception_ptr(CancellationError()), "Export cancelled."},
    };
    for (const auto& [error, message] : failures) {
        // The harness's service is given the failure for the next export.
        bar.harness.exportService->failure = error;
        bar.viewModel.startDirectExport(ExportFormat::mp4);
        bar.waitUntilIdle();
        EXPECT_EQ(bar.chatTexts().back(), message);
        EXPECT_FALSE(bar.viewModel.exportCoordinator().exportProgress());
        EXPECT_FALSE(bar.viewModel.exportCoordinator().exportSaveRequest());
    }
    // Plain notices: none of them offers a retry.
    EXPECT_TRUE(bar.viewModel.chatHistory().retryableInstructions().empty());
    const std::vector<std::string> logged = bar.harness.logger->messages();
    // Five failures but four log lines: the cancellation gets a notice without being logged as a
    // failed export.
    EXPECT_EQ(std::count(logged.begin(), logged.end(), "[Export] Direct export failed"), 4);
}

TEST(InstructionViewModelTest, AnExportWhoseFolderGoesWhileItRendersSaysSoNotCheckDiskSpace) {
    vexel::testing::TemporaryFolder folder;
    // The XDG cache and runtime variables point into the temporary folder for the length of this
    // test.
    vexel::testing::ScopedEnvironment cache{"XDG_CACHE_HOME", (folder / "cache").string()};
    vexel::testing::ScopedEnvironment runtime{"XDG_RUNTIME_DIR", (folder / "runtime").string()};
    vexel::testing::writeTestMovie(folder / "clip.mp4", {.frameCount = 90});
    Clip clip = makeClip(0, 3, TrackType::video, "clip.mp4");
    // The clip points at a real 90-frame movie, so the FFmpeg exporter has something to render.
    clip.assetURL = folder / "clip.mp4";
    ChatBar bar(Project{{makeTrack(TrackType::video, "Video 1", {clip})}, 3600});
    // The export the window's services run, its folder removed (as a
    // cleaner of temporary files does) once frames are being written.
    auto logger = std::make_shared<NullLogger>();
    // A real FFmpegExportService runs inside the harness service's duringExport hook, exporting
    // the project that service just recorded.
    FFmpegExportService exporter(CompositionBuilder(logger), logger);
    std::atomic<bool> removed{false};
    bar.harness.exportService->duringExport = [&] {
        try {
            exporter.exportProject(bar.harness.exportService->exported.back(), ExportFormat::mp4,
                                   [&](const ExportProgress& progress) {
                                       // exchange(true) lets only the first transferring progress
                                       // remove the folder, once frames are being written.
                                       if (progress.phase == ExportProgress::Phase::transferring &&
                                           !removed.exchange(true)) {
                                           std::filesystem::remove_all(
                                               FFmpegExportService::exportDirectory());
                                       }
                                   },
                                   {});
        } catch (...) {
            // The exporter's exception becomes the harness service's failure, so the view model
            // words it like any other export failure.
            bar.harness.exportService->failure = std::current_exception();
        }
    };
    bar.viewModel.startDirectExport(ExportFormat::mp4);
    bar.waitUntilIdle();
    // Guards that the folder really went mid-render, so the notice cannot come from some other
    // failure.
    ASSERT_TRUE(removed);
    // The notice names the removed folder instead of the disk-space advice a writer failure
    // otherwise gets.
    EXPECT_EQ(bar.chatTexts().back(),
              "Export failed: the folder the video was being written to was removed.");
    EXPECT_FALSE(bar.viewModel.exportCoordinator().exportSaveRequest());
}

TEST(InstructionViewModelTest, SuggestionsAndTheSelectedNameFollowTheSelection) {
    using Chips = std::vector<std::string>;
    const Clip song = makeClip(0, 5, TrackType::audio, "song.mp3");
    const Clip logo = makeClip(0, 5, TrackType::image, "logo.png");
    const Clip title = makeClip(0, 5, TrackType::text, "Hi");
    ChatBar empty(Project{{makeTrack(TrackType::audio, "Audio 1", {})}, 3600});
    // The selected id belongs to no clip in this project, so it is treated as no selection.
    empty.harness.timeline.setSelectedClipId(song.id); // stale
    // An empty project gets getting-started chips and no selected name.
    EXPECT_EQ(empty.viewModel.contextualSuggestions(),
              (Chips{"Add a video file to get started",
                     "Drag and drop media files onto the timeline", "Add a text overlay"}));
    EXPECT_EQ(empty.viewModel.selectedClipInfo(), std::nullopt);

    ChatBar bar(Project{{makeTrack(TrackType::video, "Video 1", {intro}),
                         makeTrack(TrackType::audio, "Music", {song}),
                         makeTrack(TrackType::image, "Image 1", {logo}),
                         makeTrack(TrackType::text, "Text 1", {title})},
                        3600});
    TimelineViewModel& timeline = bar.harness.timeline;
    // With clips but no selection, the chips are general editing suggestions.
    EXPECT_EQ(bar.viewModel.contextualSuggestions(),
              (Chips{"Add a fade transition between clips", "Trim the first clip to 5 seconds",
                     "Add background music"}));
    // Each clip kind gets its own chips, naming the file where it has one; the title clip, whose
    // text is "Hi", is not named.
    const std::vector<std::pair<Uuid, Chips>> cases{
        {intro.id,
         {"Trim intro.mov to 5 seconds", "Add a fade transition", "Adjust brightness or contrast"}},
        {logo.id, {"Change duration of logo.png", "Add a fade transition", "Adjust brightness"}},
        {title.id, {"Change the font size", "Move text to the top", "Change text color to yellow"}},
        // The only audio track: no other track to move the clip to.
        {song.id,
         {"Adjust volume of song.mp3", "Trim song.mp3 to match video", "Add a fade-in effect"}},
    };
    for (const auto& [id, chips] : cases) {
        timeline.setSelectedClipId(id);
        EXPECT_EQ(bar.viewModel.contextualSuggestions(), chips);
    }
    // song.mp3 is still selected after the loop, so its name is shown.
    EXPECT_EQ(bar.viewModel.selectedClipInfo(), "song.mp3");

    ChatBar twoAudio(Project{
        {makeTrack(TrackType::audio, "Music", {song}), makeTrack(TrackType::audio, "Voice", {})},
        3600});
    twoAudio.harness.timeline.setSelectedClipId(song.id);
    // With a second, empty audio track, the last chip offers to move the clip there, by the
    // track's name.
    EXPECT_EQ(twoAudio.viewModel.contextualSuggestions().back(), "Move clip to Voice");
}
