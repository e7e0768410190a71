/*
 * Builds the two rich-text bodies that the window shows from its Help menu, one about the program
 * and one on choosing a key. Both go through a local tr(), because free functions have no QObject
 * class to translate for them.
 */
#include "help_texts.hpp"

#include <QCoreApplication>

namespace skarnel::desktop {
namespace {

// Looks texts up under the fixed context "Help". A translation is found by the context and the
// exact source text together, so editing either one loses it until the catalogue is updated.
QString tr(const char* text) {
  return QCoreApplication::translate("Help", text);
}

}  // namespace

QString AboutText() {
  return tr("<p><b>Skarnel %1</b></p>"
            "<p>Encrypts texts into messages and files into .zqk files, and decrypts them, "
            "with a key and an optional second key (PCC).</p>"
            "<p>Keys stay in memory that is locked, left out of core dumps and wiped when "
            "released; nothing typed here is ever saved.</p>")
      .arg(QStringLiteral(SKARNEL_VERSION));
}

QString KeyAdviceText() {
  return tr(
      "<p><b>Choosing a key</b></p>"
      "<p>The key goes into the cipher as it is, with no slow key derivation: each "
      "guess costs an attacker little, about 300,000 a second on one processor core. "
      "Only a key that cannot be guessed keeps the data.</p>"
      "<ul><li>Use a long random key: <tt>skarnel key new -o ~/.skarnel-key</tt> makes "
      "one. Not a word, a name, a date or a password used elsewhere: those are tried "
      "first. The meter under the keys shows how long guessing yours would take.</li>"
      "<li>Add a second key (PCC) when the key itself is shared or written down: keep "
      "it apart, and both are needed to decrypt.</li>"
      "<li>Keep the key safe: without it nothing can be decrypted.</li>"
      "<li>Keys hold Windows-1252 characters only; others are refused.</li></ul>"
      "<p>For new secrets that do not need this format, use a modern tool built for "
      "them.</p>");
}

}  // namespace skarnel::desktop
