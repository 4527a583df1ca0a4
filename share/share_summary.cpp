/*
 * Puts a run's result into words for people and into an exit status for scripts. SummaryLines
 * passes the first refusal through ReplyExcerpt, since a server's reply is foreign text that may
 * hold line ends or escape sequences. Nothing here keeps state.
 */
#include "share/share_summary.h"

#include "share/telemetry_form.h"

#include <QString>

namespace orvex::share {

namespace {

constexpr qsizetype kExcerptCharacters = 300;

std::string Count(std::size_t count, const char* one, const char* many)
{
    return std::to_string(count) + ' ' + (count == 1 ? one : many);
}

bool IsControl(QChar c)
{
    return c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
}

} // namespace

int ExitStatus(const ShareSummary& summary)
{
    // The stop is tested apart from the counts: a run can stop with nothing refused or left.
    // Untimed receptions do not count, so a run that only left some out still gives 0.
    const bool allSent = summary.refused == 0 && summary.leftForLater == 0 && summary.stop == StopKind::None;
    return allSent ? 0 : 1;
}

std::vector<std::string> SummaryLines(const ShareSummary& summary)
{
    std::vector<std::string> lines;
    if (summary.stop != StopKind::None)
        lines.push_back(summary.stopReason);
    lines.push_back("shared " + Count(summary.shared, "frame", "frames") + ", " + std::to_string(summary.refused)
        + " refused, " + std::to_string(summary.leftForLater) + " left for later");
    // Tests that a time is present, not its value: 0 is a valid time, the start of 1970.
    if (summary.firstRefusalAtMs) {
        lines.push_back("first refused frame, received " + TimestampField(*summary.firstRefusalAtMs) + ": "
            + ReplyExcerpt(summary.firstRefusalReply));
    }
    if (summary.untimed > 0) {
        lines.push_back(Count(summary.untimed, "reception", "receptions") + " without a reception time "
            + (summary.untimed == 1 ? "was" : "were") + " left out");
    }
    return lines;
}

std::string LiveShareStatus(std::size_t shared, std::size_t waiting, std::size_t refused)
{
    return "shared " + std::to_string(shared) + ", " + std::to_string(waiting) + " waiting, " + std::to_string(refused)
        + " refused";
}

// Blanks and control characters become one space for each run, so "a\r\n\tb" gives "a b".
std::string ReplyExcerpt(std::string_view reply)
{
    const QString text = QString::fromUtf8(reply.data(), static_cast<qsizetype>(reply.size()));
    QString line;
    bool blank = true; // drops leading blanks
    for (const QChar c : text) {
        if (c.isSpace() || IsControl(c)) {
            if (!blank)
                line += QLatin1Char(' ');
            blank = true;
            continue;
        }
        blank = false;
        line += c;
        // The size counts UTF-16 units, in which a character such as an emoji takes two. If the
        // 300th unit is the first half of a pair, it is dropped and 299 units stay before the
        // dots.
        if (line.size() >= kExcerptCharacters) {
            // Not half a character.
            if (line.back().isHighSurrogate())
                line.chop(1);
            line += QStringLiteral("...");
            break;
        }
    }
    // A reply that ends in a line break has left one space at the end.
    line = line.trimmed();
    if (line.isEmpty())
        return "(the server gave no reason)";
    return line.toStdString();
}

} // namespace orvex::share
