// What each answer of the server means, and the texts that end a run.
#include "share/server_answer.h"
#include "share/share_summary.h"

#include <gtest/gtest.h>

using namespace orvex::share;

TEST(ClassifyAnswer, ReadsEveryKindOfAnswer)
{
    struct Case
    {
        const char* name;
        HttpOutcome outcome;
        AnswerKind kind;
        std::string reason;
    };
    // A setting the server refused: what to check, and that nothing is lost.
    const std::string checkAll = ": check the server address, the NORAD ID and the call sign; the frames not sent are "
                                 "kept for later";
    const std::string checkServer = ": check the server address; the frames not sent are kept for later";
    const Case cases[] = {
        {"stored", {201, "Created", "{}", "", ""}, AnswerKind::Stored, "the server answered 201 Created"},
        {"refused", {400, "Bad Request", "{\"frame\":[\"not hex\"]}", "", ""}, AnswerKind::Refused,
            "the server answered 400 Bad Request: {\"frame\":[\"not hex\"]}"},
        {"forbidden", {403, "Forbidden", "{\"detail\":\"no\"}", "", ""}, AnswerKind::SettingsRefused,
            "stopped: the server answered 403 Forbidden ({\"detail\":\"no\"})" + checkAll},
        {"not found over HTTP/2, no reason phrase", {404, "", "", "", ""}, AnswerKind::SettingsRefused,
            "stopped: the server answered 404 Not Found ((the server gave no reason))" + checkAll},
        {"unauthorized", {401, "Unauthorized", "", "", ""}, AnswerKind::SettingsRefused,
            "stopped: the server answered 401 Unauthorized ((the server gave no reason))" + checkAll},
        {"redirect", {301, "Moved Permanently", "", "https://db.example/api/telemetry/", ""},
            AnswerKind::SettingsRefused,
            "stopped: the server answered 301 Moved Permanently, a redirect to https://db.example/api/telemetry/, "
            "which a POST does not follow"
                + checkServer},
        {"redirect nowhere", {307, "", "", "", ""}, AnswerKind::SettingsRefused,
            "stopped: the server answered 307 Temporary Redirect, a redirect to no address, which a POST does not "
            "follow"
                + checkServer},
        {"a page, not a telemetry server", {200, "OK", "<html>", "", ""}, AnswerKind::SettingsRefused,
            "stopped: the server answered 200 OK where a telemetry server answers 201 Created" + checkServer},
        {"unavailable", {503, "Service Unavailable", "busy", "", ""}, AnswerKind::Retry,
            "the server answered 503 Service Unavailable"},
        {"server error with an odd code", {599, "", "", "", ""}, AnswerKind::Retry, "the server answered 599"},
        {"too many requests", {429, "Too Many Requests", "", "", ""}, AnswerKind::Retry,
            "the server answered 429 Too Many Requests"},
        {"request timeout", {408, "Request Timeout", "", "", ""}, AnswerKind::Retry,
            "the server answered 408 Request Timeout"},
        {"no answer", {0, "", "", "", "no answer within 10 s"}, AnswerKind::Retry, "no answer within 10 s"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ServerAnswer answer = ClassifyAnswer(c.outcome);
        EXPECT_EQ(answer.kind, c.kind);
        EXPECT_EQ(answer.reason, c.reason);
    }
}

TEST(ShareSummary, EndsARunWithTheCountsAndTheFirstRefusal)
{
    ShareSummary summary;
    summary.shared = 12;
    EXPECT_EQ(SummaryLines(summary), std::vector<std::string>{"shared 12 frames, 0 refused, 0 left for later"});
    EXPECT_EQ(ExitStatus(summary), 0);

    summary.shared = 1;
    summary.refused = 2;
    summary.leftForLater = 3;
    summary.untimed = 4;
    summary.firstRefusalAtMs = 1'797'154'902'093;
    summary.firstRefusalReply = "{\"frame\":\n  [\"not hex\"]}";
    EXPECT_EQ(SummaryLines(summary),
        (std::vector<std::string>{"shared 1 frame, 2 refused, 3 left for later",
            "first refused frame, received 2026-12-13T09:41:42.093Z: {\"frame\": [\"not hex\"]}",
            "4 receptions without a reception time were left out"}));
    EXPECT_EQ(ExitStatus(summary), 1);

    summary = {};
    summary.untimed = 1;
    summary.stop = StopKind::Settings;
    summary.stopReason = "stopped: the server answered 403 Forbidden";
    summary.leftForLater = 5;
    EXPECT_EQ(SummaryLines(summary),
        (std::vector<std::string>{"stopped: the server answered 403 Forbidden",
            "shared 0 frames, 0 refused, 5 left for later", "1 reception without a reception time was left out"}));
    EXPECT_EQ(ExitStatus(summary), 1);
}

TEST(ShareSummary, ExitStatusIsOneForAnyFrameNotSent)
{
    ShareSummary summary;
    EXPECT_EQ(ExitStatus(summary), 0);
    summary.untimed = 3;
    EXPECT_EQ(ExitStatus(summary), 0);
    ShareSummary refused;
    refused.refused = 1;
    ShareSummary left;
    left.leftForLater = 1;
    ShareSummary cancelled;
    cancelled.stop = StopKind::Cancelled;
    for (const ShareSummary& notAll : {refused, left, cancelled})
        EXPECT_EQ(ExitStatus(notAll), 1);
}

TEST(ShareSummary, LiveStatusLine)
{
    EXPECT_EQ(LiveShareStatus(12, 3, 1), "shared 12, 3 waiting, 1 refused");
}

TEST(ReplyExcerpt, MakesAnyReplyOneSafeLine)
{
    struct Case
    {
        const char* name;
        std::string reply;
        std::string excerpt;
    };
    const Case cases[] = {
        {"plain", "{\"frame\":[\"bad\"]}", "{\"frame\":[\"bad\"]}"},
        {"empty", "", "(the server gave no reason)"},
        {"blanks only", " \r\n\t", "(the server gave no reason)"},
        {"lines and tabs", "  a\r\n\tb  ", "a b"},
        {"terminal escapes", "\x1B]0;title\x07red\x1B[31m", "]0;title red [31m"},
        {"invalid UTF-8", "caf\xC3\xA9 \xFF!", "caf\xC3\xA9 \xEF\xBF\xBD!"},
        {"NUL and DEL", std::string("a\0b\x7F", 4), "a b"},
        {"long", std::string(400, 'x'), std::string(300, 'x') + "..."},
        {"long, cut before a character outside the BMP", std::string(299, 'x') + "\xF0\x9F\x93\xA1 and more",
            std::string(299, 'x') + "..."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReplyExcerpt(c.reply), c.excerpt);
    }
}
