// SPDX-License-Identifier: GPL-3.0-or-later
#include "command_line.h"

#include <QCommandLineParser>
#include <QCoreApplication>

namespace {

// The options QGuiApplication, QApplication and the X11 platform take from the command line; they
// are accepted here and left in place for them.
struct QtOption {
    const char *name;
    // Without it the word after such an option would count as a positional argument, and -display
    // :0 would be refused for its ":0".
    bool takesValue;
};
// clang-format off
constexpr QtOption qtOptions[] = {
    {"platform", true},     {"platformpluginpath", true}, {"platformtheme", true}, {"plugin", true},
    {"qmljsdebugger", true}, {"qwindowgeometry", true},   {"qwindowicon", true},   {"qwindowtitle", true},
    {"session", true},      {"display", true},            {"geometry", true},      {"title", true},
    {"icon", true},         {"name", true},               {"visual", true},        {"style", true},
    {"stylesheet", true},   {"reverse", false},           {"widgetcount", false},  {"nograb", false},
    {"dograb", false},      {"sync", false},
};
// clang-format on

QString programName()
{
    return QCoreApplication::applicationName();
}

} // namespace

// The checks run in a fixed order and the first that applies sets exitStatus: a parse error, help,
// version, then a stray argument. So --help beside an unknown option is still refused with 2. When
// none applies, exitStatus stays empty and the program starts. The application name and version
// must be set beforehand, as the texts are built from them.
CommandLineAnswer readCommandLine(const QStringList &arguments)
{
    QCommandLineParser parser;
    // Qt's options are single-dash words (-platform xcb): read them as such, not as letters.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(
        QStringLiteral("Runs, views, edits and creates the DOS batch files of one folder.\n"
                       "Qt's standard options (-platform, -display, ...) are taken as well; "
                       "see kestrova(1)."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Displays this help and exits."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Displays the version and exits."));
    parser.addOption(help);
    parser.addOption(version);
    for (const QtOption &qt : qtOptions) {
        QCommandLineOption option(QString::fromLatin1(qt.name));
        // To the parser, an option with a value name expects a value; one without is a plain
        // switch.
        if (qt.takesValue)
            option.setValueName(QStringLiteral("value"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }

    CommandLineAnswer answer;
    const QString refused = programName() + QLatin1String(": %1\nTry '") + programName()
                            + QLatin1String(" --help' for more information.\n");
    // parse only reports an error, where process would print it and end the program itself.
    if (!parser.parse(arguments)) {
        answer.exitStatus = 2;
        answer.err = refused.arg(parser.errorText());
        return answer;
    }
    if (parser.isSet(help)) {
        answer.exitStatus = 0;
        // With no application object yet, Qt has no program name to show and leaves a placeholder
        // in the text.
        answer.out = parser.helpText().replace(QLatin1String("<executable_name>"), programName());
        return answer;
    }
    if (parser.isSet(version)) {
        answer.exitStatus = 0;
        answer.out = programName() + QLatin1Char(' ') + QCoreApplication::applicationVersion()
                     + QLatin1Char('\n');
        return answer;
    }
    // It opens the batch directory it remembers: a file or folder named here would be ignored.
    if (!parser.positionalArguments().isEmpty()) {
        // The same status as for a parse error; only the first stray argument is named, however
        // many there are.
        answer.exitStatus = 2;
        answer.err = refused.arg(
            QStringLiteral("unexpected argument '%1'.").arg(parser.positionalArguments().first()));
        return answer;
    }
    // Empty when the option was not given. The value can be read here because the table above
    // declares the option.
    answer.platform = parser.value(QStringLiteral("platform"));
    return answer;
}
