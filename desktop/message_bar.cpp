/*
 * Shows one outcome at a time as an icon, a text and an optional hint. showStatus turns a status
 * number into a kind and a hint, then hands over to showMessage, which stores the kind and
 * rewrites the three labels. The constructor ends with the same call, so the bar starts with a
 * prompt.
 */
#include "message_bar.hpp"

#include <QGridLayout>
#include <QStyle>

#include "skarnel/status.hpp"
#include "wording.hpp"

namespace skarnel::desktop {

MessageBar::MessageBar(QWidget* parent)
    : QFrame(parent), icon_(new QLabel(this)), text_(new QLabel(this)), hint_(new QLabel(this)) {
  setFrameShape(QFrame::StyledPanel);
  setAccessibleName(tr("Status"));
  for (QLabel* label : {text_, hint_}) {
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Plain format stops Qt from guessing rich text, so a message with angle brackets appears as
    // written.
    label->setTextFormat(Qt::PlainText);
  }
  text_->setAccessibleName(tr("Status message"));
  hint_->setAccessibleName(tr("Status hint"));
  hint_->setForegroundRole(QPalette::PlaceholderText);
  auto* layout = new QGridLayout(this);
  layout->setContentsMargins(6, 4, 6, 4);
  layout->addWidget(icon_, 0, 0, 2, 1, Qt::AlignTop);
  layout->addWidget(text_, 0, 1);
  layout->addWidget(hint_, 1, 1);
  layout->setColumnStretch(1, 1);
  showMessage(Kind::kInformation, tr("Type a key, then a text to encrypt or a message to decrypt, "
                                     "or drop files on the window."));
}

void MessageBar::showStatus(Integer status, const String& message, const QString& success) {
  if (status == status::kOk) return showMessage(Kind::kSuccess, success);
  const auto hint = StatusHint(status);
  // The two aborted statuses show as a warning; every other nonzero status is an error.
  const bool aborted = status == status::kEncodeAborted || status == status::kDecodeAborted;
  showMessage(aborted ? Kind::kWarning : Kind::kError, QString::fromStdU16String(message),
              hint ? Sentence(*hint) : QString());
}

void MessageBar::showMessage(Kind kind, const QString& text, const QString& hint) {
  kind_ = kind;
  // Indexed by the value of Kind, so the order must match the enumerators: kWarning is 2 and picks
  // SP_MessageBoxWarning.
  static constexpr QStyle::StandardPixmap kIcons[] = {
      QStyle::SP_MessageBoxInformation, QStyle::SP_DialogApplyButton, QStyle::SP_MessageBoxWarning,
      QStyle::SP_MessageBoxCritical};
  const int size = style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this);
  icon_->setPixmap(style()->standardIcon(kIcons[static_cast<int>(kind)]).pixmap(size, size));
  text_->setText(text);
  hint_->setText(hint);
  hint_->setVisible(!hint.isEmpty());
}

}  // namespace skarnel::desktop
