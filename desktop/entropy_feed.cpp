#include "entropy_feed.hpp"

#include <QApplication>
#include <QMouseEvent>
#include <QRandomGenerator>
#include <array>
#include <cstring>

namespace skarnel::desktop {

namespace {
// As many points as the pool keeps.
constexpr int kPoolPoints = 251;
}  // namespace

EntropyFeed::EntropyFeed(clsDecryption& obj, QWidget& window, std::function<bool()> idle)
    : QObject(&window), obj_(obj), window_(window), idle_(std::move(idle)) {
  feedSystemRandom();
  // Moves reach a widget only while it tracks the mouse; the filter sees them all.
  window_.setMouseTracking(true);
  for (QWidget* child : window_.findChildren<QWidget*>()) child->setMouseTracking(true);
  qApp->installEventFilter(this);
}

void EntropyFeed::feedSystemRandom() {
  std::array<quint32, kPoolPoints> noise;
  QRandomGenerator::system()->fillRange(noise.data(), noise.size());
  for (quint32 n : noise) {
    obj_.RandomFeed(static_cast<Single>(n & 0xFFFF), static_cast<Single>(n >> 16));
  }
  explicit_bzero(noise.data(), sizeof noise);
}

bool EntropyFeed::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseMove && watched->isWidgetType() &&
      static_cast<QWidget*>(watched)->window() == &window_ && idle_()) {
    const QPointF at = window_.mapFromGlobal(static_cast<QMouseEvent*>(event)->globalPosition());
    obj_.RandomFeed(static_cast<Single>(at.x()), static_cast<Single>(at.y()));
    ++points_fed_;
  }
  return false;
}

}  // namespace skarnel::desktop
