#include "key_field.hpp"

#include <QHBoxLayout>

namespace skarnel::desktop {

KeyField::KeyField(const QString& name, QWidget* parent)
    : QWidget(parent), edit_(new QLineEdit(this)), show_(new QToolButton(this)) {
  edit_->setEchoMode(QLineEdit::Password);
  edit_->setAccessibleName(name);
  edit_->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
  show_->setText(tr("Show"));
  show_->setCheckable(true);
  show_->setAccessibleName(tr("Show %1").arg(name.toLower()));
  show_->setToolTip(tr("Show or hide what is typed"));
  show_->setFocusPolicy(Qt::TabFocus);

  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(edit_, 1);
  layout->addWidget(show_);
  setFocusProxy(edit_);

  connect(show_, &QToolButton::toggled, this, [this](bool shown) {
    edit_->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password);
  });
  connect(edit_, &QLineEdit::textChanged, this, &KeyField::changed);
  connect(edit_, &QLineEdit::returnPressed, this, &KeyField::returnPressed);
}

// The field's own copy is shared with `text` here; replacing it leaves `text` the only
// holder, which is then overwritten. setText also drops the field's undo history.
void KeyField::wipe() {
  QString text = edit_->text();
  edit_->setText(QString());
  WipeQString(text);
  show_->setChecked(false);
}

}  // namespace skarnel::desktop
