/*
 * Holds the input and result editors and describes the input as it changes. Each change runs
 * classify, which passes the CR LF form to the callback, stores the number it returns and rewrites
 * the label. The encrypt and decrypt buttons only emit signals; the outcome comes back through
 * setResult, which also keeps the string for copying.
 */
#include "text_pane.hpp"

#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>

#include "skarnel/codepage.hpp"
#include "skarnel/formats.hpp"

namespace skarnel::desktop {

namespace {

QString ArmourText(Integer armour) {
  switch (armour) {
    case text_armour::kNone:
      return TextPane::tr("Message lines: none (a text to encrypt, or a bare message body)");
    case text_armour::kValid:
      return TextPane::tr("Message lines: valid");
    case text_armour::kBadVersion:
      return TextPane::tr("Message lines: another version");
    case text_armour::kIncomplete:
      return TextPane::tr("Message lines: incomplete (the first or last line is missing)");
  }
  // A value outside the four cases is shown by its number.
  return TextPane::tr("Message lines: unknown (%1)").arg(armour);
}

}  // namespace

TextPane::TextPane(std::function<Integer(const String&)> armour_of, QWidget* parent)
    : QWidget(parent),
      armour_of_(std::move(armour_of)),
      input_(new QPlainTextEdit(this)),
      armour_label_(new QLabel(this)),
      encrypt_(new QPushButton(tr("&Encrypt text"), this)),
      decrypt_(new QPushButton(tr("&Decrypt text"), this)),
      paste_(new QPushButton(tr("&Paste"), this)),
      output_(new QPlainTextEdit(this)),
      copy_(new QPushButton(tr("&Copy result"), this)) {
  input_->setAccessibleName(tr("Text or message"));
  input_->setPlaceholderText(tr("A text to encrypt, or a message to decrypt"));
  // Tab moves the focus on instead of typing a tab, so the keyboard can leave the editor.
  input_->setTabChangesFocus(true);
  output_->setAccessibleName(tr("Result"));
  output_->setReadOnly(true);
  output_->setTabChangesFocus(true);
  output_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  armour_label_->setAccessibleName(tr("Message lines"));
  encrypt_->setToolTip(tr("Encrypt the text into a message (Ctrl+E)"));
  decrypt_->setToolTip(tr("Decrypt the message back into its text (Ctrl+D)"));
  paste_->setToolTip(tr("Replace the text with the clipboard's"));
  copy_->setToolTip(tr("Copy the result to the clipboard"));
  copy_->setEnabled(false);

  auto* actions = new QHBoxLayout;
  actions->addWidget(encrypt_);
  actions->addWidget(decrypt_);
  actions->addStretch(1);
  actions->addWidget(paste_);
  auto* result_actions = new QHBoxLayout;
  result_actions->addStretch(1);
  result_actions->addWidget(copy_);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(input_, 1);
  layout->addWidget(armour_label_);
  layout->addLayout(actions);
  layout->addWidget(output_, 1);
  layout->addLayout(result_actions);

  connect(input_, &QPlainTextEdit::textChanged, this, &TextPane::classify);
  connect(encrypt_, &QPushButton::clicked, this, &TextPane::encryptRequested);
  connect(decrypt_, &QPushButton::clicked, this, &TextPane::decryptRequested);
  // setPlainText replaces the whole input and fires textChanged, so pasted text is classified too.
  connect(paste_, &QPushButton::clicked, this,
          [this] { input_->setPlainText(QApplication::clipboard()->text()); });
  // Copies result_ and not the editor's text, which would have lost the CR of each line end.
  connect(copy_, &QPushButton::clicked, this,
          [this] { QApplication::clipboard()->setText(QString::fromStdU16String(result_)); });
  setTabOrder(input_, encrypt_);
  setTabOrder(encrypt_, decrypt_);
  setTabOrder(decrypt_, paste_);
  setTabOrder(paste_, output_);
  setTabOrder(output_, copy_);
  // textChanged has not fired yet, so this call fills the label and armour_ for the empty input.
  // The callback must therefore be callable during construction.
  classify();
}

void TextPane::setResult(const String& result) {
  result_ = result;
  output_->setPlainText(QString::fromStdU16String(result));
  copy_->setEnabled(!result.empty());
}

String TextPane::message() const {
  // toPlainText separates lines with LF alone, so no CR is doubled here: "a", LF, "b" grows from
  // three characters to four.
  return input_->toPlainText().replace(u'\n', QLatin1String("\r\n")).toStdU16String();
}

void TextPane::classify() {
  const String text = input();
  armour_ = armour_of_(message());
  QString state = ArmourText(armour_);
  // Checks the text as typed, not its CR LF form. The warning only extends the label; neither
  // button is disabled.
  if (!AllInCodePage(text)) {
    state += tr(". Characters outside Windows-1252 will come back as \"?\"");
  }
  armour_label_->setText(state);
}

}  // namespace skarnel::desktop
