/*
 * Declares the whole command line to CLI11 and binds it to one Options object. DefineCommands
 * builds the tree of commands, and the small Add functions each attach a group of options that
 * several commands share. Parsing then fills the fields, and the callback of the command that was
 * chosen records it in `o.command`; nothing is encrypted, read or written here. Since options and
 * callbacks hold references into `o`, and the version callback one to `app`, both objects must
 * stay in place until parsing is over.
 */
#include "commands/options.hpp"

#include <algorithm>
#include <thread>

#include <CLI/CLI.hpp>

#include "commands/exit_status.hpp"
#include "skarnel/cipher_loops.hpp"
#include "skarnel/files.hpp"

namespace skarnel::cli {
namespace {

// One long line without breaks, so that its layout is left to whatever wraps the help page.
constexpr char kKeysHelp[] =
    "Keys never come on the command line: --key-file PATH, else the environment variable "
    "SKARNEL_KEY, else a prompt on the terminal without echo (asked twice when encrypting). "
    "The second key string (PCC) likewise from --pcc-file or SKARNEL_PCC; empty when neither "
    "is given, unless --ask-pcc.";

// A raw string, so its line breaks and blanks reach the help page as they stand. The run of two or
// more blanks before a remark matters: WrapEntry in help_format.cpp splits a long line there and
// continues the remark under itself.
constexpr char kExamples[] = R"ex(Examples:
  skarnel encrypt --key-file ~/.skarnel-key report.txt     writes report.zqk
  SKARNEL_KEY="$(cat ~/.skarnel-key)" skarnel decrypt report.zqk   writes report.txt
  skarnel report.zqk notes.txt        decrypts the first, encrypts the second
  skarnel encrypt -r -j 4 -o vault/ docs/
  skarnel check *.zqk
  skarnel text encrypt --key-file k < message.txt > message.asc
  skarnel text decrypt --key-file k -i message.asc
  skarnel key new -o ~/.skarnel-key             a strong random key, mode 0600
  skarnel help encrypt                          the options of one command)ex";

// With kWithout a command gets --key-file but neither --pcc-file nor --ask-pcc, as suits `key
// check`, which reads the key alone.
enum class Pcc { kWithout, kWith };

// For the commands that may encrypt, the bare `skarnel FILE...` among them; ReadKeys looks at this
// field only when encrypting.
void AddWeakKeyOption(CLI::App& cmd, Options& o) {
  cmd.add_flag("--weak-key-ok", o.keys.weak_key_ok,
               "No warning for a key that can be guessed quickly (e.g. --weak-key-ok)");
}

void AddJsonOption(CLI::App& cmd, Options& o) {
  cmd.add_flag("--json", o.json,
               "One JSON object a line for each input, in the order given (e.g. --json)");
}

// There is deliberately no option that takes a key itself, only the path of a file that holds it.
// Both paths stay empty when not given, which sends Read in key_input.cpp on to the environment
// variable.
void AddKeyOptions(CLI::App& cmd, Options& o, Pcc pcc) {
  cmd.add_option("--key-file", o.keys.key_file,
                 "Read the key from this UTF-8 file; a byte order mark and one final LF or CR LF "
                 "are dropped "
                 "(e.g. --key-file ~/.skarnel-key)")
      ->type_name("PATH");
  if (pcc == Pcc::kWithout) return;
  cmd.add_option("--pcc-file", o.keys.pcc_file,
                 "Read the second key string (PCC) from this UTF-8 file "
                 "(e.g. --pcc-file pcc.txt)")
      ->type_name("PATH");
  cmd.add_flag("--ask-pcc", o.keys.ask_pcc,
               "Ask for the PCC at the terminal when neither --pcc-file nor SKARNEL_PCC gives "
               "it (e.g. skarnel decrypt --ask-pcc a.zqk)");
}

// Apart from AddChatterOptions so that `verify` can have --progress together with the other
// wording of -q.
void AddProgressOption(CLI::App& cmd, Options& o) {
  cmd.add_flag("--progress", o.progress,
               "Show the progress bar even when standard error is not a terminal "
               "(e.g. --progress 2>log)");
}

void AddChatterOptions(CLI::App& cmd, Options& o) {
  cmd.add_flag("-q,--quiet", o.quiet,
               "No progress bar and no notes; errors and results still show (e.g. -q)");
  AddProgressOption(cmd, o);
}

// For the commands whose output is their results: -q leaves only the errors.
void AddResultQuietOption(CLI::App& cmd, Options& o) {
  // Sets the same field under the same names as AddChatterOptions. A command may take only one of
  // the two, because CLI11 throws when an option name is added twice to one command.
  cmd.add_flag("-q,--quiet", o.quiet, "Print nothing but errors; the exit status tells (e.g. -q)");
}

// The empty type name is needed: make_option_opts in help_format.cpp tests for it to show
// "FILE..." instead of "FILE TEXT ...".
void AddFilesOperand(CLI::App& cmd, Options& o, bool required) {
  auto* files =
      cmd.add_option("FILE", o.files, "Files to work on (e.g. report.txt docs/)")->type_name("");
  if (required) files->required();
}

// The range check turns away 0 during parsing, so a number given here is at least 1; without the
// option, the default set in DefineCommands stands.
void AddWalkOptions(CLI::App& cmd, Options& o) {
  cmd.add_flag("-r,--recursive", o.recursive,
               "Go through the directories named, without following symbolic links; special "
               "files and empty files are skipped with a note (e.g. -r docs/)");
  cmd.add_option("-j,--jobs", o.jobs,
                 "Work on N files at once (default: the number of processors; e.g. -j 4)")
      ->type_name("N")
      ->check(CLI::Range(1u, 4096u));
}

void AddFileOptions(CLI::App& cmd, Options& o) {
  AddWalkOptions(cmd, o);
  cmd.add_option("-o,--output", o.output,
                 "Output file for a single input, or the directory to write into when it is "
                 "one, ends in /, or there are several inputs; created if missing, and -r "
                 "keeps the paths below it (e.g. -o out/)")
      ->type_name("PATH");
  cmd.add_flag("-f,--force", o.force, "Replace outputs that exist already (e.g. --force)");
  cmd.add_flag("-u,--update", o.update,
               "Skip each input whose output exists and is not older than it, as a run leaves "
               "it; replace older outputs (e.g. -u -r docs/ -o vault/)");
  cmd.add_flag("--replace", o.replace,
               "Remove each source once its output is complete, if it is still the file that "
               "was read (e.g. --replace)");
}

void AddLongNamesOption(CLI::App& cmd, Options& o) {
  cmd.add_flag("--long-names", o.long_names,
               "Name each encrypted file after its whole name, storing no extension: "
               "report.TXT as report.TXT.zqk, which decrypts to report.TXT (e.g. --long-names)");
  // The transform runs before the range check, so the limits apply to bytes. With `false` the
  // suffixes count in steps of 1024: 100M becomes 100 * 1024 * 1024 = 104,857,600. The empty
  // descriptions keep both validators' own texts out of the help page.
  cmd.add_option("--volume-size", o.volume_size,
                 "Cut each file larger than SIZE into volumes of SIZE bytes: big.bin.001.zqk, "
                 "big.bin.002.zqk, ... (without it, only a file too large for one encrypted "
                 "file is cut, into volumes of 256,000,000 bytes). Standard input to "
                 "encrypt is cut into volumes of SIZE as it arrives (e.g. --volume-size 100M)")
      ->type_name("SIZE")
      ->transform(CLI::AsSizeValue(false).description(""))
      ->check(CLI::Range(std::uint64_t{1}, std::uint64_t{kVolumeContent}).description(""));
}

// "-" as the FILE reads standard input; -c and -o - write standard output.
void AddPipeOptions(CLI::App& cmd, Options& o, bool encrypting) {
  // This sets a field of its own, while `-o -` arrives as "-" in `o.output`; code that asks
  // whether the result goes to standard output has to consider both.
  cmd.add_flag("-c,--stdout", o.to_stdout,
               "Write the result to standard output, as -o - does (one input only; "
               "\"-\" as the FILE reads standard input; e.g. -c)");
  if (!encrypting) return;
  // A callback instead of a plain binding, because `ext` alone could not tell an empty extension
  // that was given from none given; `ext_given` keeps the two apart.
  cmd.add_option_function<std::string>(
         "--ext",
         [&o](const std::string& ext) {
           o.ext = ext;
           o.ext_given = true;
         },
         "The extension to store, without its dot (default: the input's; none for standard "
         "input; e.g. --ext txt)")
      ->type_name("EXT");
  cmd.add_flag("--volumes", o.volumes,
               "Cut standard input into volumes of --volume-size bytes (default 256,000,000) "
               "as it arrives, each held in memory, never on disk: stdin.001.zqk, ... in the "
               "folder -o DIR/ names (stdin.EXT.001.zqk with --ext); an input within one "
               "volume is one file, stdin.zqk. Without FILE it reads standard input "
               "(e.g. tar c docs | skarnel encrypt --volumes -o vault/)");
}

// Paths not given stay empty, which ReadAll and WriteAll in io.cpp take as standard input and
// standard output.
void AddStreamOptions(CLI::App& cmd, Options& o) {
  cmd.add_option("-i,--input", o.input,
                 "Read from this file instead of standard input (e.g. -i message.txt)")
      ->type_name("FILE");
  cmd.add_option("-o,--output", o.output,
                 "Write to this file instead of standard output (e.g. -o message.asc)")
      ->type_name("FILE");
  cmd.add_flag("-f,--force", o.force, "Replace the output file if it exists (e.g. --force)");
}

// The callback runs only when this command was chosen on the command line, so at most one leaf
// command writes `o.command`. Without a command the field keeps the value it had before parsing.
// `command` is captured by value, as the parameter is gone by then.
CLI::App* AddCommand(CLI::App& parent, const char* name, const char* about, Options& o,
                     Command command) {
  auto* cmd = parent.add_subcommand(name, about);
  cmd->callback([&o, command] { o.command = command; });
  return cmd;
}

}  // namespace

void DefineCommands(CLI::App& app, Options& o) {
  // hardware_concurrency may return 0 when the number is unknown, and the max makes that one job.
  // Parsing replaces the value only when --jobs is given.
  o.jobs = std::max(1u, std::thread::hardware_concurrency());
  app.description(
      "Encrypts and decrypts files (.zqk) and text messages.\n"
      "With files and no command, each file is encrypted or decrypted as it is.");
  // A function, not a fixed string: the text is made when the flag is acted on, when app.count can
  // tell whether --verbose was given. The lookup goes by name and throws for an unknown one, so
  // renaming the flag below means changing it here too.
  app.set_version_flag("-V,--version", [&app] {
    std::string version = "skarnel 1.0.3";
    if (app.count("--verbose") > 0) version += "\ncipher loops: " + CipherLoopsInUse();
    return version;
  });
  // Bound to no field; its count, read by the version callback above, is its only effect.
  app.add_flag("--verbose")
      ->description(
          "With --version: also name the cipher loop forms chosen here (e.g. -V --verbose)");
  // None or one: zero has to be allowed for `skarnel report.zqk notes.txt`. A first word that is a
  // command's name is taken as the command, so a file called check needs to be written ./check.
  app.require_subcommand(0, 1);
  // Not required here, since CLI11 checks the parent's requirements as well, and `skarnel check
  // a.zqk` would then fail for want of a FILE before the command.
  AddFilesOperand(app, o, false);
  // The commands below bind the same fields again, so `skarnel -r encrypt docs/` and `skarnel
  // encrypt -r docs/` both set `o.recursive`.
  AddFileOptions(app, o);
  AddLongNamesOption(app, o);
  AddKeyOptions(app, o, Pcc::kWith);
  AddWeakKeyOption(app, o);
  AddChatterOptions(app, o);

  auto* encrypt =
      AddCommand(app, "encrypt", "Encrypt plain files into .zqk files", o, Command::kEncrypt);
  encrypt->footer(
      "Examples:\n"
      "  skarnel encrypt --key-file k dir/report.TXT     writes dir/report.zqk\n"
      "  skarnel encrypt -r -j 4 --replace docs/         every file below docs/\n"
      "  skarnel encrypt -o vault/ a.txt b.txt           into vault/, made if missing\n"
      "  tar c docs/ | skarnel encrypt --volumes -o vault/   vault/stdin.001.zqk, ...\n\n"
      "A tree encrypted with -r and decrypted again keeps each file's content, name, "
      "permission bits and modification time (its owner too, as root). Symbolic links and "
      "empty folders are skipped with a note, and an extension comes back in lower case, as "
      "the file stores it (report.TXT as report.txt).");
  auto* decrypt = AddCommand(app, "decrypt", "Decrypt .zqk files under their stored extension", o,
                             Command::kDecrypt);
  decrypt->footer(
      "Examples:\n"
      "  skarnel decrypt --key-file k dir/report.zqk     writes dir/report.txt\n"
      "  skarnel decrypt -r -o restored/ docs/           into restored/docs/...");
  // Without FILE, --volumes reads standard input.
  encrypt->callback([&o] {
    // This callback replaces the one AddCommand installed, so it has to record the command itself.
    o.command = Command::kEncrypt;
    // FILE cannot be marked as required for encrypt, as --volumes does without it. Throwing
    // CLI11's own error from here makes the omission come out of parsing like any missing operand.
    if (o.files.empty() && !o.volumes) throw CLI::RequiredError("FILE");
    // Names standard input outright, so `tar c docs | skarnel encrypt --volumes -o vault/` goes on
    // with one input, "-", just as if it had been typed.
    if (o.files.empty()) o.files = {"-"};
  });
  // The comparisons pick what differs: FILE is required for decrypt alone, and --ext and --volumes
  // go to encrypt alone.
  for (auto* cmd : {encrypt, decrypt}) {
    AddFilesOperand(*cmd, o, cmd == decrypt);
    AddFileOptions(*cmd, o);
    AddPipeOptions(*cmd, o, cmd == encrypt);
    AddKeyOptions(*cmd, o, Pcc::kWith);
    AddChatterOptions(*cmd, o);
  }
  // Outside the loop because these two concern only the making of encrypted files.
  AddWeakKeyOption(*encrypt, o);
  AddLongNamesOption(*encrypt, o);

  auto* check = AddCommand(app, "check", "Tell for each file: plain, encrypted or bad version", o,
                           Command::kCheck);
  check->footer(
      "Examples:\n"
      "  skarnel check -r docs/\n"
      "  skarnel check --json *.zqk     "
      "{\"name\":...,\"kind\":...,\"status\":...,\"message\":...}");
  AddFilesOperand(*check, o, true);
  // Declared singly instead of through AddWalkOptions, which would bring --jobs along. The command
  // also takes no key options.
  check->add_flag("-r,--recursive", o.recursive,
                  "Go through the directories named (e.g. -r docs/)");
  AddJsonOption(*check, o);
  AddResultQuietOption(*check, o);

  auto* verify = AddCommand(app, "verify",
                            "Decrypt in memory and tell whether each file would "
                            "decrypt; writes nothing",
                            o, Command::kVerify);
  verify->footer(
      "Examples:\n"
      "  skarnel verify --key-file k *.zqk\n"
      "  skarnel verify -q -r backup/ && echo all good");
  // Takes the walk options but neither -o, --force nor --replace, in keeping with a command that
  // writes nothing.
  AddFilesOperand(*verify, o, true);
  AddWalkOptions(*verify, o);
  AddKeyOptions(*verify, o, Pcc::kWith);
  AddJsonOption(*verify, o);
  AddResultQuietOption(*verify, o);
  AddProgressOption(*verify, o);

  // A group, made without AddCommand because it stands for no Command value of its own. Exactly
  // one command must follow, so `skarnel text` alone is a parse error.
  auto* text = app.add_subcommand("text", "Text messages: standard input to standard output");
  text->require_subcommand(1);
  // The name may repeat the top-level `encrypt`, as names need to differ only under one parent;
  // the Command value tells the two apart afterwards.
  auto* text_encrypt = AddCommand(*text, "encrypt", "Encrypt a UTF-8 text into an armoured message",
                                  o, Command::kTextEncrypt);
  text_encrypt->footer("Example: skarnel text encrypt --key-file k < note.txt > note.asc");
  auto* text_decrypt =
      AddCommand(*text, "decrypt",
                 "Decrypt an armoured message (also one quoted in a mail reply, or a bare "
                 "body) into its text",
                 o, Command::kTextDecrypt);
  text_decrypt->footer("Example: skarnel text decrypt --key-file k -i note.asc -o note.txt");
  for (auto* cmd : {text_encrypt, text_decrypt}) {
    AddStreamOptions(*cmd, o);
    AddKeyOptions(*cmd, o, Pcc::kWith);
    AddChatterOptions(*cmd, o);
  }
  AddWeakKeyOption(*text_encrypt, o);
  auto* text_check = AddCommand(*text, "check",
                                "Tell the armour of a text: none, valid, bad version or incomplete",
                                o, Command::kTextCheck);
  text_check->footer("Example: skarnel text check --json -i note.asc");
  // Only -i from the stream options: the answer is a report, so there is no output file to name or
  // replace.
  text_check
      ->add_option("-i,--input", o.input,
                   "Read this file instead of standard input "
                   "(e.g. -i note.asc)")
      ->type_name("FILE");
  AddJsonOption(*text_check, o);
  AddResultQuietOption(*text_check, o);

  auto* raw = app.add_subcommand("raw", "The bare stream cipher over bytes, no format around");
  raw->require_subcommand(1);
  auto* raw_encrypt =
      AddCommand(*raw, "encrypt", "Encrypt bytes with the key set", o, Command::kRawEncrypt);
  raw_encrypt->footer("Example: skarnel raw encrypt --key-file k < data.bin > data.raw");
  auto* raw_decrypt =
      AddCommand(*raw, "decrypt", "Decrypt bytes with the key set", o, Command::kRawDecrypt);
  raw_decrypt->footer("Example: skarnel raw decrypt --key-file k -i data.raw -o data.bin");
  for (auto* cmd : {raw_encrypt, raw_decrypt}) {
    AddStreamOptions(*cmd, o);
    AddKeyOptions(*cmd, o, Pcc::kWith);
    AddChatterOptions(*cmd, o);
  }
  // Encrypting only, as for text: decrypting never gives the warning that this option silences.
  AddWeakKeyOption(*raw_encrypt, o);

  auto* key = app.add_subcommand("key", "Keys: judge one, or make a strong one");
  key->require_subcommand(1);
  auto* key_check = AddCommand(*key, "check",
                               "Tell whether a key is accepted, its quality from 0 to 100, "
                               "and how long guessing it would take",
                               o, Command::kKeyCheck);
  key_check->footer("Example: skarnel key check --key-file k");
  AddKeyOptions(*key_check, o, Pcc::kWithout);
  AddJsonOption(*key_check, o);
  AddResultQuietOption(*key_check, o);
  // Gets no key options, since it makes a key and reads none.
  auto* key_new = AddCommand(
      *key, "new", "Make a strong random key from the system's random source", o, Command::kKeyNew);
  key_new->footer(
      "Examples:\n"
      "  skarnel key new -o ~/.skarnel-key            a file of mode 0600\n"
      "  skarnel key new --pcc -o k                   a second key (PCC) in k.pcc\n"
      "  skarnel key new                              on the terminal, with a warning");
  // When empty, KeyNew prints the key to standard output; otherwise a second key goes to this path
  // with ".pcc" added, so `-o k --pcc` writes k and k.pcc, and --force covers both.
  key_new->add_option("-o,--output", o.output, "Write the key to this file, mode 0600 (e.g. -o k)")
      ->type_name("FILE");
  key_new->add_flag("-f,--force", o.force, "Replace the file if it exists (e.g. --force)");
  // The lower bound matters to NewKey in key_new.cpp, which draws again until a key holds all four
  // classes of characters and scores 100: with fewer than four characters that loop could not end.
  key_new
      ->add_option("--length", o.key_length,
                   "Characters in the key (default 32, from 16 to 463; e.g. --length 40)")
      ->type_name("N")
      ->check(CLI::Range(std::size_t{16}, std::size_t{463}));
  key_new->add_flag("--pcc", o.make_pcc,
                    "Make a second key string (PCC) too: the second line, or FILE.pcc with -o "
                    "(e.g. --pcc)");
  // Silences the warning only; without -o the key is printed either way.
  key_new->add_flag("--show", o.show,
                    "No warning when the key is shown on a terminal (e.g. --show)");

  // Set last: a command takes its parent's footer when it is made.
  app.footer(std::string(kKeysHelp) + "\n\n" + kExamples + "\n\n" + exit_status::kTable);
}

}  // namespace skarnel::cli
