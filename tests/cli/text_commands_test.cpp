// Texts: the armoured message, finding it in other text, the armour check, refusals; and
// the bare stream cipher.
#include <filesystem>

#include "fixture.hpp"

namespace skarnel::cli_test {
namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

// The line break before the end marker belongs to kFooter. Cutting the lengths of both constants
// off a message therefore leaves exactly what lies between them, which the tests use as the bare
// body.
constexpr char kHeader[] = "--- BEGIN KESMO MESSAGE ---\r\nVersion: KESMO v1.0.3\r\n";
constexpr char kFooter[] = "\r\n--- END OF MESSAGE ---\r\n";

// Drops the CR of each CRLF pair and keeps a CR that stands alone. Each search starts again at the
// front, so "\r\r\n" shrinks to "\n" in two rounds.
std::string WithLf(std::string text) {
  for (std::size_t at; (at = text.find("\r\n")) != std::string::npos;) text.erase(at, 1);
  return text;
}

// Packs three bytes into a 24-bit group and writes it as four 6-bit digits, with "=" for digits
// that no input byte reaches. "M" is 0x4D, so the group is 0x4D0000, the digits are 19 and 16, and
// the result is "TQ==". The casts to unsigned char matter: a negative char would be sign-extended
// and index far outside the alphabet.
std::string Base64(const std::string& bytes) {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    unsigned group = static_cast<unsigned char>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) group |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    if (i + 2 < bytes.size()) group |= static_cast<unsigned char>(bytes[i + 2]);
    out += kAlphabet[group >> 18];
    out += kAlphabet[(group >> 12) & 63];
    out += i + 1 < bytes.size() ? kAlphabet[(group >> 6) & 63] : '=';
    out += i + 2 < bytes.size() ? kAlphabet[group & 63] : '=';
  }
  return out;
}

// Encrypt records a failed run but still returns its output, so the calling test goes on and may
// report further failures that follow from the first.
class TextCommands : public CliTest {
 protected:
  std::string Encrypt(const std::string& text) {
    const Outcome run = Keyed({"text", "encrypt"}, text);
    EXPECT_EQ(run.status, 0) << run.err;
    return run.out;
  }
};

TEST_F(TextCommands, EncryptWritesTheArmouredMessageWithCrLfLineEnds) {
  const std::string message = Encrypt("Grüße aus Köln\n\tzweite Zeile\n");
  EXPECT_THAT(message, StartsWith(kHeader));
  EXPECT_THAT(message, EndsWith(kFooter));
  std::size_t line_start = 0;
  for (std::size_t lf; (lf = message.find('\n', line_start)) != std::string::npos;) {
    // An LF at the very start of a line has no character of its own line before it, and at
    // position 0 the index lf - 1 would wrap around. The assertion stops the test before that.
    ASSERT_GT(lf, line_start);
    EXPECT_EQ(message[lf - 1], '\r') << "a bare LF at " << lf;
    // lf - 1 is the position of the CR, so the difference is the line's length without its line
    // end: at most 60 characters.
    EXPECT_LE(lf - 1 - line_start, 60u);
    line_start = lf + 1;
  }
  EXPECT_EQ(Tool({"text", "check"}, message).out, "valid\n");

  // The component trims the text; what comes back is written exactly, nothing added.
  const Outcome back = Keyed({"text", "decrypt"}, message);
  EXPECT_EQ(back.status, 0) << back.err;
  EXPECT_EQ(back.out, "Grüße aus Köln\n\tzweite Zeile");
}

TEST_F(TextCommands, DecryptFindsTheMessageWithinOtherText) {
  const std::string message = Encrypt("line one\nline two");
  const std::string body =
      message.substr(std::string(kHeader).size(),
                     message.size() - std::string(kHeader).size() - std::string(kFooter).size());
  // The same message as written, with LF line ends, inside a letter, with blank space around it,
  // and finally as the body alone, which must decrypt without any armour.
  const std::string inputs[] = {
      message,
      WithLf(message),
      std::string("Dear Bob,\n\nhere it is:\n\n").append(WithLf(message)).append("\n-- \nAlice\n"),
      "\r\n\r\n" + message + "   \r\n",
      body,
  };
  for (const auto& input : inputs) {
    const Outcome run = Keyed({"text", "decrypt"}, input);
    EXPECT_EQ(run.status, 0) << input << run.err;
    EXPECT_EQ(run.out, "line one\nline two");
  }
}

TEST_F(TextCommands, ArmourDecidesCheckAndDecryption) {
  const std::string message = WithLf(Encrypt("hello"));
  std::string other_version = message;
  // Both version strings have six characters, so only the version differs and the rest of the
  // armour stays intact.
  other_version.replace(other_version.find("v1.0.3"), 6, "v9.9.9");
  struct Case {
    std::string text;
    const char* kind;
    int decrypt_status;
  };
  // The two incomplete cases lose opposite ends: one is cut before the end marker, the other lacks
  // its first line. The check reports the kind of armour on standard output, while decryption
  // gives a status of its own for it: 10 for the version, 30 for missing parts. Text without
  // armour is not refused for that reason, since a bare body is accepted, but here it fails to
  // decode with 33.
  const Case cases[] = {
      {message, "valid", 0},
      {other_version, "bad version", 10},
      {message.substr(0, message.find("--- END")), "incomplete", 30},
      {message.substr(message.find('\n') + 1), "incomplete", 30},
      {"no armour at all", "none", 33},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Tool({"text", "check"}, c.text).out, std::string(c.kind) + "\n") << c.text;
    const Outcome run = Keyed({"text", "decrypt"}, c.text);
    EXPECT_EQ(run.status, c.decrypt_status) << c.text;
    if (c.decrypt_status != 0) {
      EXPECT_EQ(run.out, "");
    }
  }
}

TEST_F(TextCommands, FailedDecryptionExits33WithNothingWritten) {
  Write("wrong", kWrongKey);
  const Outcome wrong = Tool({"text", "decrypt", "--key-file", "wrong"}, Encrypt("secret"));
  EXPECT_EQ(wrong.status, 33);
  EXPECT_THAT(wrong.err, HasSubstr("Failed decoding the text (Error 33)"));
  EXPECT_EQ(wrong.out, "");

  // A message whose salt and trailer check out around a body that is no HE3 block: the
  // component raises a run-time error, reported with its description.
  std::string plain(32, 'S');
  plain[0] = 32;
  plain += "not an HE3 block";
  plain += plain.substr(30, 2);
  // The raw cipher under the same key, followed by Base64, turns these bytes into a bare message
  // body that text decryption takes without armour.
  const Outcome raw = Keyed({"raw", "encrypt"}, plain);
  ASSERT_EQ(raw.status, 0);
  const Outcome run = Keyed({"text", "decrypt"}, Base64(raw.out));
  EXPECT_EQ(run.status, 33);
  EXPECT_THAT(run.err, HasSubstr("HE3"));
  EXPECT_EQ(run.out, "");
}

TEST_F(TextCommands, QuotedOrIndentedMessageIsFound) {
  const std::string message = WithLf(Encrypt("line one\nline two"));
  // Puts the prefix before each line of the message, between a line of introduction and a closing
  // word. The message ends in LF, so the loop reaches its last line too. With bare_empty_lines an
  // empty line becomes ">" without the space, as when trailing blanks are stripped from a
  // quotation.
  auto quoted = [&](const std::string& prefix, bool bare_empty_lines) {
    std::string out = "On Monday Alice wrote:\n";
    std::size_t start = 0;
    for (std::size_t lf; (lf = message.find('\n', start)) != std::string::npos; start = lf + 1) {
      const std::string line = message.substr(start, lf - start);
      out += (line.empty() && bare_empty_lines ? ">" : prefix + line) + "\n";
    }
    return out + "\nThanks!\n";
  };
  // In the last input just the first line carries the prefix, so the lines of one message need not
  // all be quoted alike.
  for (const std::string& input : {quoted("> ", false), quoted(">> ", false), quoted("    ", false),
                                   quoted("\t", false), quoted("> ", true), "> " + message}) {
    EXPECT_EQ(Tool({"text", "check"}, input).out, "valid\n") << input;
    const Outcome run = Keyed({"text", "decrypt"}, input);
    EXPECT_EQ(run.status, 0) << input << run.err;
    EXPECT_EQ(run.out, "line one\nline two");
  }
}

TEST_F(TextCommands, PlainHintsBesideTheStatusMessage) {
  Write("wrong", kWrongKey);
  const Outcome wrong = Tool({"text", "decrypt", "--key-file", "wrong"}, Encrypt("secret"));
  EXPECT_EQ(wrong.status, 33);
  EXPECT_THAT(wrong.err, HasSubstr("skarnel: wrong key or PCC, or the message is damaged\n"
                                   "  Failed decoding the text (Error 33)"));
  const Outcome plain = Keyed({"text", "decrypt"}, "Dear Bob, this is no message at all!\n");
  EXPECT_EQ(plain.status, 65);
  EXPECT_THAT(plain.err, HasSubstr("no text message found in the input"));
  EXPECT_EQ(plain.out, "");
}

TEST_F(TextCommands, TerminalGetsANoteOnInputAndALineEndOnOutput) {
  const std::string message = Encrypt("no line end");
  Write("message.asc", message);
  const PtyOutcome shown = RunToolOnPty(
      {{"text", "decrypt", "--key-file", "key", "-i", "message.asc"}, "", {}, dir_.native()}, {});
  EXPECT_EQ(shown.status, 0) << shown.transcript;
  // The message holds no line end, and through a pipe none would be added. On a terminal the tool
  // ends the line itself, and the terminal shows that LF as CRLF.
  EXPECT_THAT(shown.transcript, EndsWith("no line end\r\n"));
  // The step types only after the note has appeared. Ctrl-D, \x04, means end of input only at the
  // start of a line, hence the line end typed before it.
  const PtyOutcome typed =
      RunToolOnPty({{"text", "encrypt", "--key-file", "key"}, "", {}, dir_.native()},
                   {{"end with Ctrl-D", "typed text\n\x04"}});
  EXPECT_EQ(typed.status, 0) << typed.transcript;
  EXPECT_THAT(typed.transcript, HasSubstr("--- END OF MESSAGE ---"));
}

TEST_F(TextCommands, JsonAndQuietCheck) {
  Write("note.asc", Encrypt("hello"));
  const Outcome json = Tool({"text", "check", "--json", "-i", "note.asc"});
  // The whole line is compared, so the order of the members and the final line end are fixed here
  // as well.
  EXPECT_EQ(json.out,
            "{\"name\":\"note.asc\",\"armour\":\"valid\",\"status\":0,\"message\":\"\"}\n");
  EXPECT_EQ(Tool({"text", "check", "-q", "-i", "note.asc"}).out, "");
}

TEST_F(TextCommands, InputThatIsNotUtf8Exits65) {
  for (const char* command : {"encrypt", "decrypt", "check"}) {
    // Byte E9 opens a three-byte sequence in UTF-8, but a line end follows where a continuation
    // byte must stand. All three commands get the key, so a missing key cannot be the reason for
    // the refusal.
    const Outcome run = Tool({"text", command}, "caf\xE9\n", {std::string("SKARNEL_KEY=") + kKey});
    EXPECT_EQ(run.status, 65) << command;
    EXPECT_THAT(run.err, HasSubstr("not UTF-8"));
  }
}

// An output that cannot be written fails the operation, with the system's reason: a full
// disk on standard output, a missing directory for a file.
TEST_F(TextCommands, OutputThatCannotBeWrittenFailsTheOperation) {
  const Outcome message = Keyed({"text", "encrypt"}, "a note");
  ASSERT_EQ(message.status, 0);
  struct Case {
    std::vector<std::string> command;
    std::string input;
    int status;
  };
  // The status depends on the direction alone: 12 for encrypting and 22 for decrypting, for texts
  // and raw bytes alike.
  const Case cases[] = {{{"text", "encrypt"}, "a note", 12},
                        {{"text", "decrypt"}, message.out, 22},
                        {{"raw", "encrypt"}, "some bytes", 12},
                        {{"raw", "decrypt"}, "some bytes", 22}};
  for (const auto& c : cases) {
    std::vector<std::string> args = c.command;
    args.insert(args.end(), {"--key-file", Path("key").native()});
    // Writing to /dev/full always fails with "No space left on device", so no disk has to be
    // filled.
    const Outcome full = RunTool({args, c.input, {}, dir_.native()}, "/dev/full");
    EXPECT_EQ(full.status, c.status) << c.command[0] << " " << c.command[1];
    EXPECT_THAT(full.err, HasSubstr("standard output: No space left on device"));
    // The same arguments grow by an output file, so the second run differs from the first only in
    // where it writes.
    args.insert(args.end(), {"-o", "missing/out"});
    const Outcome missing = Tool(args, c.input);
    EXPECT_EQ(missing.status, c.status) << c.command[0] << " " << c.command[1];
    EXPECT_THAT(missing.err, HasSubstr("missing/out: No such file or directory"));
  }
  // Neither the missing directory nor a partial or temporary file may appear.
  EXPECT_EQ(Listing(), std::vector<std::string>{"key"});
}

TEST_F(TextCommands, ReadsAndWritesFilesRefusingToReplaceOne) {
  Write("note.txt", "a note");
  ASSERT_EQ(Keyed({"text", "encrypt", "-i", "note.txt", "-o", "note.asc"}).status, 0);
  const Outcome exists = Keyed({"text", "encrypt", "-i", "note.txt", "-o", "note.asc"});
  EXPECT_EQ(exists.status, 73);
  ASSERT_EQ(Keyed({"text", "decrypt", "-i", "note.asc", "-o", "note.out"}).status, 0);
  EXPECT_EQ(Read("note.out"), "a note");
  // With --force the command that was just refused with 73 succeeds, and the listing shows that no
  // temporary file stays behind.
  ASSERT_EQ(Keyed({"text", "encrypt", "--force", "-i", "note.txt", "-o", "note.asc"}).status, 0);
  EXPECT_EQ(Listing(), (std::vector<std::string>{"key", "note.asc", "note.out", "note.txt"}));
}

// The text travels in the code page: its other characters come back as "?", one for each
// UTF-16 unit, and a note says so beforehand.
TEST_F(TextCommands, CharactersOutsideTheCodePageComeBackAsQuestionMarks) {
  const Outcome plain = Keyed({"text", "encrypt"}, "\u20AC 5, \u00E9t\u00E9");
  EXPECT_EQ(plain.status, 0) << plain.err;
  EXPECT_THAT(plain.err, Not(HasSubstr("outside Windows-1252")));
  const Outcome wide = Keyed({"text", "encrypt"}, "\u20AC 5, \u4E2D \U0001F600.");
  EXPECT_EQ(wide.status, 0) << wide.err;
  EXPECT_THAT(wide.err, HasSubstr("characters outside Windows-1252"));
  EXPECT_EQ(Keyed({"text", "decrypt"}, plain.out).out, "\u20AC 5, \u00E9t\u00E9");
  EXPECT_EQ(Keyed({"text", "decrypt"}, wide.out).out, "\u20AC 5, ? ??.");
}

TEST_F(TextCommands, EmptyTextComesBackEmpty) {
  // The text is blank space throughout, so trimming leaves nothing, yet the result must still be a
  // message that decrypts without error.
  const Outcome run = Keyed({"text", "decrypt"}, Encrypt(" \r\n\t"));
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "");
}

using RawCommands = CliTest;

TEST_F(RawCommands, RoundTripOfAnyLength) {
  for (std::size_t size : {0u, 1u, 2u, 5001u, 70000u}) {
    const std::string data = RandomBytes(size, static_cast<std::uint32_t>(size));
    const Outcome encrypted = Keyed({"raw", "encrypt"}, data);
    ASSERT_EQ(encrypted.status, 0) << size << encrypted.err;
    EXPECT_EQ(encrypted.out.size(), size);
    // A single byte may by chance encrypt to itself, and empty data has to, so only longer data
    // must differ.
    if (size > 1) {
      EXPECT_NE(encrypted.out, data);
    }
    const Outcome decrypted = Keyed({"raw", "decrypt"}, encrypted.out);
    ASSERT_EQ(decrypted.status, 0) << size << decrypted.err;
    EXPECT_EQ(decrypted.out, data) << size;
  }
}

TEST_F(RawCommands, TheBareCipherTakesKeysTheEntryOperationsRefuse) {
  // Three characters are enough for the raw commands in both directions; the key is read from the
  // file as it stands.
  Write("short", "abc");
  const Outcome encrypted = Tool({"raw", "encrypt", "--key-file", "short"}, "some data");
  ASSERT_EQ(encrypted.status, 0) << encrypted.err;
  const Outcome decrypted = Tool({"raw", "decrypt", "--key-file", "short"}, encrypted.out);
  ASSERT_EQ(decrypted.status, 0) << decrypted.err;
  EXPECT_EQ(decrypted.out, "some data");
}

TEST_F(RawCommands, OneByteIsTheFirstByteOfALongerRun) {
  const Outcome one = Keyed({"raw", "encrypt"}, "Q");
  const Outcome two = Keyed({"raw", "encrypt"}, "QZ");
  ASSERT_EQ(one.status, 0) << one.err;
  // The first output byte may depend on the key and the first input byte, but not on the length of
  // the data.
  EXPECT_EQ(one.out, two.out.substr(0, 1));
}

}  // namespace
}  // namespace skarnel::cli_test
