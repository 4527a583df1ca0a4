/*
 * Sorts the outcome of one POST into the four kinds of answer that steer the sender, with a reason
 * for the user. ClassifyAnswer tests the statuses from the particular to the general, so the order
 * of its checks matters; StatusLine and Stop word the results.
 */
#include "share/server_answer.h"

#include "share/share_summary.h"

#include <array>
#include <utility>

namespace orvex::share {

namespace {

constexpr int kCreated = 201;
constexpr int kBadRequest = 400;
constexpr int kRequestTimeout = 408;
constexpr int kTooManyRequests = 429;

constexpr const char* kKeptForLater = "; the frames not sent are kept for later";

// A code outside the table, such as 422, gives an empty phrase, and StatusLine then prints the
// number alone.
const char* UsualReasonPhrase(int status)
{
    static constexpr std::array<std::pair<int, const char*>, 17> phrases{{
        {200, "OK"},
        {201, "Created"},
        {204, "No Content"},
        {301, "Moved Permanently"},
        {302, "Found"},
        {303, "See Other"},
        {307, "Temporary Redirect"},
        {308, "Permanent Redirect"},
        {400, "Bad Request"},
        {401, "Unauthorized"},
        {403, "Forbidden"},
        {404, "Not Found"},
        {405, "Method Not Allowed"},
        {500, "Internal Server Error"},
        {502, "Bad Gateway"},
        {503, "Service Unavailable"},
        {504, "Gateway Timeout"},
    }};
    for (const auto& [code, phrase] : phrases) {
        if (code == status)
            return phrase;
    }
    return "";
}

// The reason goes in the middle: "stopped: " before it, the note on kept frames after it.
ServerAnswer Stop(std::string reason)
{
    return {AnswerKind::SettingsRefused, "stopped: " + std::move(reason) + kKeptForLater};
}

} // namespace

std::string StatusLine(int status, const std::string& statusText)
{
    std::string line = std::to_string(status);
    const std::string phrase = statusText.empty() ? UsualReasonPhrase(status) : statusText;
    if (!phrase.empty())
        line += ' ' + phrase;
    return line;
}

ServerAnswer ClassifyAnswer(const HttpOutcome& outcome)
{
    const int status = outcome.status;
    // With no status there is nothing to quote, so the failure text is the whole reason.
    if (status == 0)
        return {AnswerKind::Retry, outcome.failure};
    const std::string answered = "the server answered " + StatusLine(status, outcome.statusText);
    if (status == kCreated)
        return {AnswerKind::Stored, answered};
    if (status == kBadRequest)
        return {AnswerKind::Refused, answered + ": " + ReplyExcerpt(outcome.body)};
    // Must come before the check for 400 and above, which would otherwise stop the run on a 408,
    // 429 or 503.
    if (status >= 500 || status == kRequestTimeout || status == kTooManyRequests)
        return {AnswerKind::Retry, answered};
    if (status >= 300 && status < 400) {
        const std::string target = outcome.redirectTo.empty() ? "no address" : outcome.redirectTo;
        return Stop(
            answered + ", a redirect to " + target + ", which a POST does not follow: check the server address");
    }
    if (status >= 400)
        return Stop(answered + " (" + ReplyExcerpt(outcome.body)
            + "): check the server address, the NORAD ID and the call sign");
    // What is left is below 300 and neither 0 nor 201, such as the 200 of an ordinary web page.
    return Stop(answered + " where a telemetry server answers 201 Created: check the server address");
}

} // namespace orvex::share
