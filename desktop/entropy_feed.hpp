// The component's entropy pool, fed as the design of its hosts intends: first from the
// system's random source, as many points as the pool keeps, then with every point the
// mouse moves through over the window. Nothing is fed while an operation runs on the
// object, since a yield must not change what the operation works on.
#pragma once

#include <QObject>
#include <QWidget>
#include <functional>

#include "skarnel/clsDecryption.hpp"

namespace skarnel::desktop {

class EntropyFeed : public QObject {
  Q_OBJECT

 public:
  // Feeds `obj` with the moves over `window` and its children while `idle` holds.
  EntropyFeed(clsDecryption& obj, QWidget& window, std::function<bool()> idle);

  // How many mouse points were fed; a test's window onto the feed.
  int pointsFed() const { return points_fed_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  clsDecryption& obj_;
  QWidget& window_;
  std::function<bool()> idle_;
  int points_fed_ = 0;
};

}  // namespace skarnel::desktop
