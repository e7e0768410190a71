// The line under the window's panes that says how the last action ended: a component
// status with its message in the component's words and the plain hint beside it, or a
// note of the window's own. Its icon and colours come from the desktop's style.
#pragma once

#include <QFrame>
#include <QLabel>

#include "skarnel/types.hpp"

namespace skarnel::desktop {

class MessageBar : public QFrame {
  Q_OBJECT

 public:
  enum class Kind { kInformation, kSuccess, kWarning, kError };

  explicit MessageBar(QWidget* parent = nullptr);

  // `message` is KesmoReturnString; status 0 shows `success` instead.
  void showStatus(Integer status, const String& message, const QString& success);
  void showMessage(Kind kind, const QString& text, const QString& hint = QString());

  Kind kind() const { return kind_; }
  QString text() const { return text_->text(); }
  QString hint() const { return hint_->text(); }

 private:
  Kind kind_ = Kind::kInformation;
  QLabel* icon_;
  QLabel* text_;
  QLabel* hint_;
};

}  // namespace skarnel::desktop
