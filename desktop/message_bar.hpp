// The line under the window's panes that says how the last action ended, in plain words
// first: the library's plain sentence on what most likely happened, or a note of the
// window's own. The component's own status message waits behind a Details toggle. Its icon
// and colours come from the desktop's style; a long line wraps and never widens the window.
#pragma once

#include <QFrame>
#include <QLabel>
#include <QToolButton>

#include "skarnel/types.hpp"

namespace skarnel::desktop {

class MessageBar : public QFrame {
  Q_OBJECT

 public:
  enum class Kind { kInformation, kSuccess, kWarning, kError };

  explicit MessageBar(QWidget* parent = nullptr);

  // `message` is KesmoReturnString; status 0 shows `success` instead.
  void showStatus(Integer status, const String& message, const QString& success);
  // `details`, when there are any, show on demand.
  void showMessage(Kind kind, const QString& text, const QString& details = QString());

  Kind kind() const { return kind_; }
  QString text() const { return text_->text(); }
  QString details() const { return details_->text(); }
  QToolButton* detailsToggle() const { return toggle_; }
  bool detailsShown() const { return details_->isVisibleTo(this); }

 private:
  Kind kind_ = Kind::kInformation;
  QLabel* icon_;
  QLabel* text_;
  QLabel* details_;
  QToolButton* toggle_;
};

// What the window shows for a status of the component: the plain hint as the text and the
// status message as its details, or the message alone where it has no hint.
struct PlainWords {
  QString text;
  QString details;
};
PlainWords PlainWordsOf(const String& message, const std::string& hint);

}  // namespace skarnel::desktop
