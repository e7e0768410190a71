// The keys of a run: the key, the key again (encrypting asks twice, so that a typing error
// cannot lock the data away), the second key string (PCC) and the meter. Nothing here is
// ever written to settings; wipe() overwrites every field.
#pragma once

#include <QLabel>
#include <QString>
#include <QWidget>
#include <optional>

#include "key_field.hpp"
#include "key_meter.hpp"
#include "secret_text.hpp"
#include "skarnel/clsDecryption.hpp"

namespace skarnel::desktop {

struct Keys {
  SecretText key;
  SecretText pcc;
};

enum class KeyUse { kDecrypt, kEncrypt };

class KeyPanel : public QWidget {
  Q_OBJECT

 public:
  explicit KeyPanel(QWidget* parent = nullptr);

  // The keys for a run, or nothing and in `why` a sentence on what is wrong with them. The
  // component's own acceptance (IsValidKey) is left to the run, which reports it as status 3.
  std::optional<Keys> keysFor(KeyUse use, QString& why) const;
  void wipe();

  KeyField* keyField() const { return key_; }
  KeyField* repeatField() const { return repeat_; }
  KeyField* pccField() const { return pcc_; }
  KeyMeter* meter() const { return meter_; }
  // Under the second field as it is typed: whether it matches the key so far.
  QLabel* matchNote() const { return match_; }

 Q_SIGNALS:
  // Enter in any of the fields: run what the window would run.
  void returnPressed();

 private:
  void judge();
  void compareRepeat();

  KeyField* key_;
  KeyField* repeat_;
  KeyField* pcc_;
  KeyMeter* meter_;
  QLabel* match_;
};

}  // namespace skarnel::desktop
