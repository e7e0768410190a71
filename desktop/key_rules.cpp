/*
 * Words a key judgement as a translated clause for the panel and the meter, or gives nothing when
 * the keys pass. The code-page rule is asked first, so it is the reason named even when the
 * component would refuse the key as well.
 */
#include "key_rules.hpp"

#include <QCoreApplication>

#include "skarnel/status.hpp"

namespace skarnel::desktop {

namespace {

QString tr(const char* text) {
  return QCoreApplication::translate("KeyRules", text);
}

}  // namespace

std::optional<QString> CodePageRefusal(const KeyJudgement& judgement) {
  switch (judgement.code_page) {
    case skarnel::KeyRefusal::kOutsideCodePage:
      return tr("the key holds characters outside Windows-1252");
    case skarnel::KeyRefusal::kPccOutsideCodePage:
      return tr("the second key holds characters outside Windows-1252");
    default:
      return std::nullopt;
  }
}

std::optional<QString> KeyRefusalOf(const KeyJudgement& judgement) {
  if (auto refusal = CodePageRefusal(judgement)) return refusal;
  if (judgement.valid) return std::nullopt;
  if (judgement.refusal == skarnel::KeyRefusal::kTooLongToJudge) {
    return tr("the key is too long to judge (%1)")
        .arg(QString::fromStdU16String(judgement.why.message));
  }
  // The library's hint is passed on as it stands, without going through tr().
  return QString::fromStdString(judgement.why.hint);
}

}  // namespace skarnel::desktop
