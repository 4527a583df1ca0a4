#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orvex::share {

// The SatNOGS DB API token that reading telemetry from the DB needs: an account's token, which
// its owner finds on their SatNOGS DB profile page. A secret: it is kept in a file of its own,
// readable by its owner only, never in the archive or the settings, and no message shows it.

// $XDG_CONFIG_HOME/orvex/satnogs-db-token, or ~/.config/orvex/satnogs-db-token.
std::string DefaultTokenPath();

struct TokenRead
{
    // The token, without the blanks and line ends around it; nothing when there is none.
    std::optional<std::string> token;
    // Why the file could not be read, naming the file (never its content); empty otherwise.
    std::string error;
};

// Reads the token from a file. A missing file, or one of blanks only, holds no token.
TokenRead ReadTokenFile(const std::string& path);

// Writes the token to the file with mode 0600, making its folder (mode 0700) when missing. The
// file is replaced whole or not at all: a new file beside it, synced, renamed over it. Returns
// why it failed, naming the file, or the empty text.
std::string WriteTokenFile(const std::string& path, std::string_view token);

// Removes the file; a missing file is no failure. Returns why it failed, or the empty text.
std::string RemoveTokenFile(const std::string& path);

// The token the command line uses: the --token-file FILE given (which must be there), else the
// environment variable SATNOGS_DB_TOKEN, else the default file.
struct TokenChoice
{
    std::optional<std::string> token;
    std::string error; // the file could not be read
    std::string source; // where it was looked for: "the file F", "SATNOGS_DB_TOKEN"
};
TokenChoice ChooseToken(const std::optional<std::string>& tokenFile);

// Replaces every occurrence of the token in text by "***": for any text from a server, which may
// echo what it was sent.
std::string HideToken(std::string text, std::string_view token);

} // namespace orvex::share
