/*
 * Builds a status bar from an icon, a text label and a details label behind a toggle. Component
 * results enter through showStatus, which picks a severity and has PlainWordsOf split them into
 * text and details. Both paths end in showMessage, which rewrites icon, text, details and toggle
 * together, so nothing of the previous message stays behind.
 */
#include "message_bar.hpp"

#include <QGridLayout>
#include <QStyle>

#include "skarnel/status.hpp"
#include "wording.hpp"

namespace skarnel::desktop {

PlainWords PlainWordsOf(const String& message, const std::string& hint) {
  const QString words = QString::fromStdU16String(message);
  if (hint.empty()) return {words, QString()};
  return {Sentence(hint), words};
}

MessageBar::MessageBar(QWidget* parent)
    : QFrame(parent),
      icon_(new QLabel(this)),
      text_(new QLabel(this)),
      details_(new QLabel(this)),
      toggle_(new QToolButton(this)) {
  setFrameShape(QFrame::StyledPanel);
  setAccessibleName(tr("Status"));
  for (QLabel* label : {text_, details_}) {
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Fixed as plain text, since a label otherwise guesses the format and could render a message
    // containing tags as markup.
    label->setTextFormat(Qt::PlainText);
    // A word longer than the line (a path, say) is cut, rather than widening the window.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // An explicit minimum overrides the one the label derives from its text; 0 would count as not
    // set.
    label->setMinimumWidth(1);
  }
  text_->setAccessibleName(tr("Status message"));
  details_->setAccessibleName(tr("Status details"));
  details_->setForegroundRole(QPalette::PlaceholderText);
  details_->hide();
  toggle_->setText(tr("Details"));
  toggle_->setCheckable(true);
  toggle_->setToolTip(tr("Show the program's own words for what happened"));
  connect(toggle_, &QToolButton::toggled, details_, &QLabel::setVisible);
  auto* layout = new QGridLayout(this);
  layout->setContentsMargins(6, 4, 6, 4);
  layout->addWidget(icon_, 0, 0, 2, 1, Qt::AlignTop);
  layout->addWidget(text_, 0, 1);
  layout->addWidget(toggle_, 0, 2, Qt::AlignTop);
  layout->addWidget(details_, 1, 1, 1, 2);
  layout->setColumnStretch(1, 1);
  showMessage(Kind::kInformation, tr("Type a key, then a text to encrypt or a message to decrypt, "
                                     "or drop files on the window."));
}

void MessageBar::showStatus(Integer status, const String& message, const QString& success) {
  if (status == status::kOk) return showMessage(Kind::kSuccess, success);
  const bool aborted = status == status::kEncodeAborted || status == status::kDecodeAborted;
  // A status without a hint yields an empty string here, which makes PlainWordsOf promote the
  // message to the text and leave the details empty.
  const auto words = PlainWordsOf(message, StatusHint(status, message).value_or(std::string()));
  showMessage(aborted ? Kind::kWarning : Kind::kError, words.text, words.details);
}

void MessageBar::showMessage(Kind kind, const QString& text, const QString& details) {
  kind_ = kind;
  // Indexed by Kind's numeric value, so the order must match the enum: kWarning is 2 and picks
  // SP_MessageBoxWarning.
  static constexpr QStyle::StandardPixmap kIcons[] = {
      QStyle::SP_MessageBoxInformation, QStyle::SP_DialogApplyButton, QStyle::SP_MessageBoxWarning,
      QStyle::SP_MessageBoxCritical};
  const int size = style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this);
  icon_->setPixmap(style()->standardIcon(kIcons[static_cast<int>(kind)]).pixmap(size, size));
  text_->setText(text);
  details_->setText(details);
  toggle_->setVisible(!details.isEmpty());
  // The toggle keeps its checked state while hidden, so once opened, details show at once for the
  // next message that has any.
  details_->setVisible(!details.isEmpty() && toggle_->isChecked());
}

}  // namespace skarnel::desktop
