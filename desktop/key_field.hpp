// A field for a key: what is typed is hidden until its Show toggle is on. Its text is
// overwritten, not only dropped, when the field is wiped.
#pragma once

#include <QLineEdit>
#include <QToolButton>
#include <QWidget>

#include "secret_text.hpp"

namespace skarnel::desktop {

class KeyField : public QWidget {
  Q_OBJECT

 public:
  // `name` is what a screen reader says for the field, "Key" for instance.
  KeyField(const QString& name, QWidget* parent = nullptr);

  QLineEdit* edit() const { return edit_; }
  QToolButton* showToggle() const { return show_; }
  SecretText secret() const { return SecretText(edit_->text()); }
  bool isEmpty() const { return edit_->text().isEmpty(); }
  void wipe();

 Q_SIGNALS:
  void changed();
  void returnPressed();

 private:
  QLineEdit* edit_;
  QToolButton* show_;
};

}  // namespace skarnel::desktop
