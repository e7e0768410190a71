// The texts: what to encrypt or the message to decrypt, with the state of its armour lines
// as it is typed, and the result, with paste and copy. The window runs the operations.
#pragma once

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QWidget>
#include <functional>

#include "skarnel/types.hpp"

namespace skarnel::desktop {

class TextPane : public QWidget {
  Q_OBJECT

 public:
  // `armour_of` classifies a text as CheckKesmoText does.
  explicit TextPane(std::function<Integer(const String&)> armour_of, QWidget* parent = nullptr);

  // The text as typed, with LF line ends.
  String input() const { return input_->toPlainText().toStdU16String(); }
  // The text as a message: the widget keeps LF alone of a pasted CR LF, and a message's
  // lines end in CR LF.
  String message() const;
  Integer armour() const { return armour_; }
  // The result exactly as given (a message keeps its CR LF line ends when copied).
  void setResult(const String& result);
  const String& result() const { return result_; }

  QPlainTextEdit* inputEdit() const { return input_; }
  QPlainTextEdit* resultEdit() const { return output_; }
  QPushButton* encryptButton() const { return encrypt_; }
  QPushButton* decryptButton() const { return decrypt_; }
  QPushButton* pasteButton() const { return paste_; }
  QPushButton* copyButton() const { return copy_; }
  QLabel* armourLabel() const { return armour_label_; }

 Q_SIGNALS:
  void encryptRequested();
  void decryptRequested();

 private:
  void classify();

  std::function<Integer(const String&)> armour_of_;
  Integer armour_ = 0;
  String result_;
  QPlainTextEdit* input_;
  QLabel* armour_label_;
  QPushButton* encrypt_;
  QPushButton* decrypt_;
  QPushButton* paste_;
  QPlainTextEdit* output_;
  QPushButton* copy_;
};

}  // namespace skarnel::desktop
