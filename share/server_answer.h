#pragma once

#include <string>

namespace orvex::share {

// What came back from one POST.
struct HttpOutcome
{
    // The HTTP status, or 0 when no answer came.
    int status = 0;
    // The reason phrase ("Forbidden"); HTTP/2 has none.
    std::string statusText;
    // The start of the reply's body.
    std::string body;
    // Where a redirect points, resolved against the server address.
    std::string redirectTo;
    // Why no answer came ("connection refused", "no answer within 10 s").
    std::string failure;
};

enum class AnswerKind {
    Stored, // 201: the server stored the frame
    Refused, // 400: the server refuses this frame for good
    SettingsRefused, // other 4xx, a redirect or an answer a telemetry server does not give: stop
    Retry, // 5xx, 408, 429, no answer or no connection: send again later
};

struct ServerAnswer
{
    AnswerKind kind = AnswerKind::Retry;
    // Says what happened, for the user: the stop reason, or why the frame waits.
    std::string reason;
};

// Reads the outcome of a POST. Redirects are never followed: a POST sent on elsewhere may land
// on another service, so a redirect is reported as a wrong server address. 408 (Request Timeout)
// and 429 (Too Many Requests) say "later", not "wrong settings", so they are tried again.
ServerAnswer ClassifyAnswer(const HttpOutcome& outcome);

// Returns "403 Forbidden", with the usual reason phrase when the server gave none.
std::string StatusLine(int status, const std::string& statusText);

} // namespace orvex::share
