/*
 * Lays out the three key fields with the meter and the match note, and turns what is typed into
 * the keys of a run. A change in any field judges the key again and compares the repeat. keysFor()
 * does not rely on what is displayed: it reads the fields anew when a run starts.
 */
#include "key_panel.hpp"

#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "key_rules.hpp"

namespace skarnel::desktop {

KeyPanel::KeyPanel(QWidget* parent)
    : QWidget(parent),
      key_(new KeyField(tr("Key"), this)),
      repeat_(new KeyField(tr("Key again"), this)),
      pcc_(new KeyField(tr("Second key"), this)),
      meter_(new KeyMeter(this)),
      match_(new QLabel(this)) {
  match_->setAccessibleName(tr("Keys match"));
  match_->setWordWrap(true);
  match_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  // The height of one text line is reserved from the start, so the fields below do not jump when
  // the note appears or clears.
  match_->setFixedHeight(match_->fontMetrics().height());
  repeat_->edit()->setPlaceholderText(tr("needed to encrypt"));
  pcc_->edit()->setPlaceholderText(tr("optional"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* form = new QFormLayout;
  layout->addLayout(form);
  layout->addWidget(meter_);
  // The buddy makes the label's Alt letter focus the field; KeyField hands that focus on to its
  // line edit.
  const auto row = [&](const QString& label, QWidget* field) {
    auto* text = new QLabel(label, this);
    text->setBuddy(field);
    form->addRow(text, field);
  };
  row(tr("&Key:"), key_);
  row(tr("Key &again:"), repeat_);
  form->addRow(QString(), match_);
  row(tr("Second key (P&CC):"), pcc_);

  for (KeyField* field : {key_, repeat_, pcc_}) {
    connect(field, &KeyField::changed, this, &KeyPanel::judge);
    connect(field, &KeyField::changed, this, &KeyPanel::compareRepeat);
    connect(field, &KeyField::returnPressed, this, &KeyPanel::returnPressed);
  }
  setTabOrder(key_->edit(), key_->showToggle());
  setTabOrder(key_->showToggle(), repeat_->edit());
  setTabOrder(repeat_->edit(), repeat_->showToggle());
  setTabOrder(repeat_->showToggle(), pcc_->edit());
  setTabOrder(pcc_->edit(), pcc_->showToggle());
}

void KeyPanel::judge() {
  const SecretText key = key_->secret();
  const SecretText pcc = pcc_->secret();
  meter_->judge(key.text(), pcc.text());
}

// Nothing while the second key is still a beginning of the first: it is being typed.
void KeyPanel::compareRepeat() {
  const SecretText key = key_->secret();
  const SecretText repeat = repeat_->secret();
  // With the key "abcd", a repeat of "ab" shows nothing, "abx" and "abcde" differ, and "abcd"
  // matches.
  if (repeat.text().empty() ||
      (repeat.text() != key.text() && key.text().starts_with(repeat.text()))) {
    match_->clear();
  } else if (repeat.text() == key.text()) {
    match_->setText(tr("The keys match."));
  } else {
    match_->setText(tr("The two keys differ."));
  }
}

// Checks in a fixed order: an empty key, then the code page, then the repeat. The first failure
// sets `why` and returns nothing; on success `why` is left as it was.
std::optional<Keys> KeyPanel::keysFor(KeyUse use, QString& why) const {
  Keys keys{key_->secret(), pcc_->secret()};
  if (keys.key.text().empty()) {
    why = tr("Type the key first.");
    return std::nullopt;
  }
  const KeyJudgement judgement = JudgeKey(keys.key.text(), keys.pcc.text());
  if (const auto refusal = CodePageRefusal(judgement)) {
    why = tr("The key cannot be used: %1.").arg(*refusal);
    return std::nullopt;
  }
  // A key the component refuses is not asked for again: the run says why it is refused.
  const bool acceptable = !KeyRefusalOf(judgement);
  // Decrypting skips this comparison, so the repeat may then be empty or different.
  if (use == KeyUse::kEncrypt && acceptable && repeat_->secret().text() != keys.key.text()) {
    why = repeat_->isEmpty() ? tr("Encrypting needs the key twice: type it again below it.")
                             : tr("The two keys differ: type the key again.");
    return std::nullopt;
  }
  return keys;
}

void KeyPanel::wipe() {
  for (KeyField* field : {key_, repeat_, pcc_}) field->wipe();
}

}  // namespace skarnel::desktop
