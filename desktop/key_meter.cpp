/*
 * Shows a score bar and a line of words for the key being typed. judge() works both out afresh on
 * each call, with three outcomes: no key, a refused key with its reason, or an accepted key with
 * its score and guessing time.
 */
#include "key_meter.hpp"

#include <QVBoxLayout>

#include "key_rules.hpp"
#include "skarnel/key_strength.hpp"
#include "wording.hpp"

namespace skarnel::desktop {

KeyMeter::KeyMeter(QWidget* parent)
    : QWidget(parent), bar_(new QProgressBar(this)), verdict_(new QLabel(this)) {
  bar_->setRange(0, 100);
  bar_->setFormat(tr("Quality %v of 100"));
  bar_->setAccessibleName(tr("Key quality"));
  verdict_->setWordWrap(true);
  // The ignored width hint lets a long verdict wrap instead of widening the window.
  verdict_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  verdict_->setAccessibleName(tr("Key verdict"));
  verdict_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  layout->addWidget(bar_);
  layout->addWidget(verdict_);
  layout->addStretch(1);
  // Two empty strings give the starting state: the bar at 0 and "No key yet."
  judge({}, {});
}

void KeyMeter::judge(std::u16string_view key, std::u16string_view pcc) {
  int quality = 0;
  QString verdict;
  if (key.empty()) {
    verdict = tr("No key yet.");
  } else if (const KeyJudgement j = JudgeKey(key, pcc); const auto refusal = KeyRefusalOf(j)) {
    verdict = tr("Not accepted: %1.").arg(*refusal);
  } else {
    // j comes from the condition above and is still in scope here, so the key is judged once.
    quality = j.quality < 0 ? 100 : j.quality;  // too long to score: such keys score the most
    verdict = tr("%1 Guessing it: %2 on one processor.")
                  .arg(Sentence(DescribeVerdict(j.cost.verdict)),
                       QString::fromStdString(DescribeDuration(j.cost.seconds)));
  }
  bar_->setValue(quality);
  verdict_->setText(verdict);
}

}  // namespace skarnel::desktop
