#pragma once

// orvex-decode's arguments from a test's table, and the checks of a usage error, for the Qt Test
// suites of the command line's station modes.
#include "tests/cli/cli_run.h"

#include <QString>
#include <QStringList>
#include <QTest>

#include <string>
#include <vector>

namespace orvex::test {

// before, then args, then after.
inline std::vector<std::string> ArgumentsOf(
    std::vector<std::string> before, const QStringList& args, const std::vector<std::string>& after = {})
{
    for (const QString& arg : args)
        before.push_back(arg.toStdString());
    before.insert(before.end(), after.begin(), after.end());
    return before;
}

// Runs orvex-decode in this process with args: a usage error (status 2) whose first line says error.
inline void CheckUsageError(const QStringList& args, const QString& error)
{
    const CliRun run = RunWith(ArgumentsOf({}, args));
    QCOMPARE(run.status, 2);
    QCOMPARE(QString::fromStdString(run.err.substr(0, run.err.find('\n'))), "orvex-decode: " + error);
}

// A run that was a usage error (status 2) with nothing on standard output, and on standard error
// exactly errors, a line each after "orvex-decode: ", then the line pointing to --help.
inline void CheckUsageErrorLines(const CliRun& run, const QStringList& errors)
{
    QCOMPARE(run.status, 2);
    QCOMPARE(run.out, std::string());
    QString expected;
    for (const QString& error : errors)
        expected += "orvex-decode: " + error + '\n';
    QCOMPARE(QString::fromStdString(run.err), expected + QString::fromStdString(kTryHelpLine));
}

} // namespace orvex::test
