/*
 * Turns a clause into a sentence: "wrong key" becomes "Wrong key.", while an empty clause stays
 * empty.
 */
#include "wording.hpp"

namespace skarnel::desktop {

QString Sentence(std::string_view clause) {
  QString text = QString::fromUtf8(clause.data(), static_cast<qsizetype>(clause.size()));
  if (text.isEmpty()) return text;
  text[0] = text[0].toUpper();
  if (!text.endsWith(u'.')) text.append(u'.');
  return text;
}

}  // namespace skarnel::desktop
