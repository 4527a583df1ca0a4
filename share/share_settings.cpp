/*
 * Tests whether a user's sharing settings can be used and words what is wrong. One function checks
 * each setting and collects problems as a field with a reason; a second turns a problem into
 * command line text, and a third chains the two. The server check for secrets builds on the
 * general one and adds a stricter rule. An empty result means that no problem was found.
 */
#include "share/share_settings.h"

#include "share/telemetry_form.h"

#include <QHostAddress>
#include <QString>
#include <QUrl>

#include <array>
#include <utility>

namespace orvex::share {

namespace {

constexpr const char* kWhereToSet = " or set it in the window's Station settings";

} // namespace

std::string ServerProblem(const std::string& server)
{
    const QUrl url(QString::fromStdString(server), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // StrictMode makes malformed text invalid instead of repairing it. An address without a
    // scheme, such as db.satnogs.org/api, parses as a relative one and is refused here. The
    // message leaves out a password held in the address.
    if (!url.isValid() || url.host().isEmpty() || (scheme != "https" && scheme != "http"))
        return "the server address '" + url.toDisplayString(QUrl::RemovePassword).toStdString()
            + "' is not an https:// or http:// address";
    return {};
}

std::string SecretServerProblem(const std::string& server)
{
    if (std::string problem = ServerProblem(server); !problem.empty())
        return problem;
    const QUrl url(QString::fromStdString(server), QUrl::StrictMode);
    if (url.scheme().toLower() == QLatin1String("https"))
        return {};
    // Plain http passes only for this machine. No name is looked up: one other than localhost
    // gives a null address and is refused, even if it would resolve to 127.0.0.1.
    const QString host = url.host().toLower();
    const QHostAddress address(host);
    if (host == QLatin1String("localhost") || (!address.isNull() && address.isLoopback()))
        return {};
    return "the server address '" + url.toDisplayString(QUrl::RemovePassword).toStdString()
        + "' is an http:// address, which would send the API token unencrypted: an https:// address is needed";
}

std::vector<SettingProblem> ShareSettingsProblems(const ShareSettings& settings)
{
    std::vector<SettingProblem> problems;
    if (!settings.noradId || *settings.noradId == 0)
        problems.push_back({ShareField::NoradId, "no NORAD ID"});
    // Characters are counted, not bytes: 45 two-byte letters take 90 bytes and still pass.
    if (settings.callSign.empty())
        problems.push_back({ShareField::CallSign, "no call sign"});
    else if (Utf8Characters(settings.callSign) > kMaxFieldCharacters)
        problems.push_back({ShareField::CallSign,
            "the call sign '" + settings.callSign + "' is longer than " + std::to_string(kMaxFieldCharacters)
                + " characters"});
    // Both coordinates must be 0 to count as unset: latitude 0 with longitude 10 goes on to the
    // range check.
    if (!settings.location)
        problems.push_back({ShareField::Location, "no location"});
    else if (settings.location->latitude == 0 && settings.location->longitude == 0)
        problems.push_back({ShareField::Location, "no location (0,0 is taken for none)"});
    else if (std::string range = LocationRangeProblem(*settings.location); !range.empty())
        problems.push_back({ShareField::Location, std::move(range)});
    if (std::string server = ServerProblem(settings.server); !server.empty())
        problems.push_back({ShareField::Server, std::move(server)});
    // The program's own; checked all the same, since the server would cut it.
    if (const std::string version = VersionField(); Utf8Characters(version) > kMaxFieldCharacters)
        problems.push_back({ShareField::Version,
            "the version field '" + version + "' is longer than " + std::to_string(kMaxFieldCharacters)
                + " characters"});
    return problems;
}

std::string CommandLineText(const SettingProblem& problem)
{
    // The option that sets each field; the program's version is set by none.
    static constexpr std::array<std::pair<ShareField, const char*>, 4> kOptions{{
        {ShareField::NoradId, "--norad-id"},
        {ShareField::CallSign, "--station"},
        {ShareField::Location, "--location"},
        {ShareField::Server, "--server"},
    }};
    for (const auto& [field, option] : kOptions) {
        if (field == problem.field)
            return problem.reason + ": give " + option + (problem.stored ? " or correct it there" : kWhereToSet);
    }
    // Reached for the version field, which has no option: the reason stands alone.
    return problem.reason;
}

std::vector<std::string> CheckShareSettings(const ShareSettings& settings)
{
    std::vector<std::string> texts;
    for (const SettingProblem& problem : ShareSettingsProblems(settings))
        texts.push_back(CommandLineText(problem));
    return texts;
}

ShareTarget TargetOf(const ShareSettings& settings)
{
    // The 0 replaces only a missing NORAD ID, which ShareSettingsProblems reports.
    return {settings.server, settings.noradId.value_or(0), settings.callSign};
}

} // namespace orvex::share
