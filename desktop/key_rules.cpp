/*
 * Decides whether a pair of key strings can be used and words the reason when not. The code-page
 * test comes first and needs no component; only a key that passes goes on to IsValidKey, where an
 * exception becomes a reason too.
 */
#include "key_rules.hpp"

#include <QCoreApplication>

#include "skarnel/codepage.hpp"
#include "skarnel/error.hpp"
#include "skarnel/status.hpp"

namespace skarnel::desktop {

namespace {

QString tr(const char* text) {
  return QCoreApplication::translate("KeyRules", text);
}

}  // namespace

std::optional<QString> CodePageRefusal(const String& key, const String& pcc) {
  if (!AllInCodePage(key)) return tr("the key holds characters outside Windows-1252");
  if (!AllInCodePage(pcc)) return tr("the second key holds characters outside Windows-1252");
  return std::nullopt;
}

std::optional<QString> KeyRefusal(clsDecryption& judge, const String& key, const String& pcc) {
  if (auto refusal = CodePageRefusal(key, pcc)) return refusal;
  try {
    if (judge.IsValidKey(key) == kTrue) return std::nullopt;
  } catch (const RuntimeError& error) {
    return tr("the key is too long to judge (%1)").arg(QString::fromUtf8(error.what()));
  }
  // Holds a value even when the status has no hint: callers must test the optional, not its text.
  return QString::fromStdString(StatusHint(status::kKeyRefused).value_or(std::string()));
}

}  // namespace skarnel::desktop
