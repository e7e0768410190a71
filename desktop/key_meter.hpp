// The judgement of a key as it is typed: whether the component accepts it (IsValidKey and
// the code-page rule), its quality score (KeyQuality) and how long guessing every key of
// its form would take.
#pragma once

#include <QLabel>
#include <QProgressBar>
#include <QWidget>

#include <string_view>

#include "skarnel/types.hpp"

namespace skarnel::desktop {

class KeyMeter : public QWidget {
  Q_OBJECT

 public:
  explicit KeyMeter(QWidget* parent = nullptr);

  // Judges `key` with `pcc`, the second key string, which adds its own guesses.
  void judge(std::u16string_view key, std::u16string_view pcc);

  int quality() const { return bar_->value(); }
  QString verdict() const { return verdict_->text(); }

 private:
  QProgressBar* bar_;
  QLabel* verdict_;
};

}  // namespace skarnel::desktop
