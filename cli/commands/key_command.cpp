/*
 * Judges one key and reports the verdict, an estimate of the guessing effort and an exit status,
 * without ever printing the key. KeyCheck notes the key's source, reads the key, has Judge turn
 * the library's judgement into a KeyReport, and prints that as one JSON line or as plain text. The
 * status it returns is the same in each form, and with `quiet` it is the whole answer.
 */
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "commands/commands.hpp"
#include "commands/exit_status.hpp"
#include "commands/key_input.hpp"
#include "skarnel/keys.hpp"
#include "terminal/json.hpp"
#include "terminal/utf8.hpp"

namespace skarnel::cli {
namespace {

// Holds one of three outcomes: accepted (kOk), scored but not fit for encrypting (kUsage), or
// refused outright (kKeyRefused), where `quality` and `cost` keep their defaults and mean nothing.
struct KeyReport {
  int status = exit_status::kOk;
  std::string refusal;  // why the key may not encrypt; empty when it may
  int quality = 0;      // -1: too long to score
  GuessCost cost;
};

KeyReport Judge(std::u16string_view key) {
  const KeyJudgement judged = JudgeKey(key);
  KeyReport j;
  if (!judged.valid) {
    j.status = exit_status::kKeyRefused;
    j.refusal = Utf8FromText(judged.why.message);
    return j;
  }
  // Such a key is still valid for decrypting, so it goes on to get its score and cost.
  if (judged.code_page != KeyRefusal::kNone) {
    j.status = exit_status::kUsage;
    j.refusal = std::string("the key ") + kOutsideCodePage;
  }
  j.quality = judged.quality;
  j.cost = judged.cost;
  return j;
}

// The floor keeps the figure from being overstated: 59.9 shows as 2^59, where "%.0f" alone would
// round it to 2^60.
std::string Guesses(const GuessCost& cost) {
  char text[96];
  std::snprintf(text, sizeof text, "2^%.0f guesses at %.0f a second, measured %s",
                std::floor(cost.log2_guesses), kKeySchedulesPerSecond,
                std::string(kKeyScheduleMeasured).c_str());
  return text;
}

// Where the key comes from, never the key itself; asked before it is read, since reading it
// takes it out of the environment.
std::string KeySourceName(const KeySources& sources) {
  if (!sources.key_file.empty()) return sources.key_file;
  return std::getenv("SKARNEL_KEY") ? "SKARNEL_KEY" : "-";
}

}  // namespace

int KeyCheck(const Options& o, Console& console) {
  const std::string source = KeySourceName(o.keys);
  // kDecrypt makes the prompt ask once, as nothing is encrypted here. A refused key typed at the
  // prompt already throws inside ReadKey, so the refusal report below serves keys from a file or
  // the environment.
  const Secret key = ReadKey(o.keys, KeyUse::kDecrypt);
  const KeyReport j = Judge(key.text());
  const bool accepted = j.status == exit_status::kOk;
  const bool scored = j.status != exit_status::kKeyRefused;
  if (o.quiet) return j.status;
  if (o.json) {
    JsonLine line;
    line.Add("name", source)
        .Add("accepted", accepted)
        .Add("status", j.status)
        .Add("message", j.refusal);
    // Left out for a refused key, so that a reader of the JSON never takes default values for a
    // score.
    if (scored) {
      line.Add("quality", j.quality)
          .Add("log2_guesses", j.cost.log2_guesses)
          .Add("seconds", j.cost.seconds)
          .Add("duration", DescribeDuration(j.cost.seconds))
          .Add("verdict", VerdictName(j.cost.verdict));
    }
    console.Result(line.Text());
    return j.status;
  }
  if (!scored) {
    console.Result("refused, quality 0 of 100: " + j.refusal);
    return j.status;
  }
  const std::string quality =
      j.quality < 0 ? "unknown (too long to score)" : std::to_string(j.quality);
  console.Result(std::string(accepted ? "accepted" : "refused for encrypting") + ", quality " +
                 quality + " of 100" + (accepted ? "" : ": " + j.refusal));
  console.Result("guessing it: " + DescribeDuration(j.cost.seconds) + " on one processor (" +
                 Guesses(j.cost) + ")");
  console.Result(std::string(DescribeVerdict(j.cost.verdict)));
  return j.status;
}

}  // namespace skarnel::cli
