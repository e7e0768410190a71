// skarnel: the command-line tool. Parses the command line, runs the command, and turns its
// outcome into the exit status.
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "commands/argument_guard.hpp"
#include "commands/commands.hpp"
#include "commands/exit_status.hpp"
#include "commands/help_format.hpp"
#include "commands/options.hpp"
#include "terminal/interrupt.hpp"
#include "terminal/system.hpp"

namespace skarnel::cli {
namespace {

int Dispatch(const Options& o, Console& console) {
  switch (o.command) {
    case Command::kAuto:
      // The one command that tests for files here: DefineCommands makes FILE required for encrypt,
      // decrypt, check and verify, but it has to be optional for the bare program.
      if (o.files.empty()) {
        throw ExitError(exit_status::kUsage, "name files or a command (see skarnel --help)");
      }
      return FilesAuto(o, console);
    case Command::kEncrypt:
      return FilesEncrypt(o, console);
    case Command::kDecrypt:
      return FilesDecrypt(o, console);
    case Command::kCheck:
      return FilesCheck(o, console);
    case Command::kVerify:
      return FilesVerify(o, console);
    case Command::kTextEncrypt:
      return TextEncrypt(o, console);
    case Command::kTextDecrypt:
      return TextDecrypt(o, console);
    case Command::kTextCheck:
      return TextCheck(o, console);
    case Command::kRawEncrypt:
      return RawEncrypt(o, console);
    case Command::kRawDecrypt:
      return RawDecrypt(o, console);
    case Command::kKeyCheck:
      return KeyCheck(o, console);
    case Command::kKeyNew:
      return KeyNew(o, console);
  }
  // Reached only when command holds none of the listed values. The switch has no default, so a
  // compiler can warn when a new Command lacks its case.
  return exit_status::kUsage;
}

// The exit status when the run ends with the parsing: help, version, or a usage error.
std::optional<int> Parse(CLI::App& app, int argc, char** argv) {
  std::vector<std::string> args;
  try {
    args = GuardArguments(Arguments(argc, argv));
  } catch (const ExitError& error) {
    std::fprintf(stderr, "skarnel: %s\n", error.what());
    return error.status();
  }
  std::vector<char*> pointers;
  for (auto& arg : args) pointers.push_back(arg.data());
  try {
    app.parse(static_cast<int>(pointers.size()), pointers.data());
  } catch (const CLI::ParseError& error) {
    return app.exit(error) == 0 ? exit_status::kOk : exit_status::kUsage;
  }
  return std::nullopt;
}

int Main(int argc, char** argv) {
  PrepareProcess();
  InstallInterruptHandler();
  CLI::App app;
  app.name("skarnel");
  app.formatter(WrappingFormatter(HelpWidth()));
  Options options;
  DefineCommands(app, options);
  if (const auto status = Parse(app, argc, argv)) return *status;
  std::optional<LineRedraw> terminal;
  if (IsTerminal(2)) terminal = PrepareLineRedraw();
  ProgressBar bar(!options.quiet && (options.progress || terminal), terminal);
  Console console(options.quiet, bar);
  try {
    return Dispatch(options, console);
  } catch (const ExitError& error) {
    console.Error(std::string("skarnel: ") + error.what());
    return error.status();
  } catch (const std::exception& error) {
    console.Error(std::string("skarnel: internal error: ") + error.what());
    return exit_status::kInternal;
  }
}

}  // namespace
}  // namespace skarnel::cli

int main(int argc, char** argv) {
  return skarnel::cli::Main(argc, argv);
}
