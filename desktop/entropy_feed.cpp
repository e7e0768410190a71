/*
 * Feeds the component's random pool from the system once at construction, then from mouse moves
 * caught by an application-wide event filter.
 */
#include "entropy_feed.hpp"

#include <QApplication>
#include <QMouseEvent>

#include "skarnel/system_entropy.hpp"

namespace skarnel::desktop {

EntropyFeed::EntropyFeed(clsDecryption& obj, QWidget& window, std::function<bool()> idle)
    : QObject(&window), obj_(obj), window_(window), idle_(std::move(idle)) {
  FeedSystemEntropy(obj_);
  // Moves reach a widget only while it tracks the mouse; the filter sees them all.
  window_.setMouseTracking(true);
  // Reaches the children that exist now, so the window's widgets have to be made first.
  for (QWidget* child : window_.findChildren<QWidget*>()) child->setMouseTracking(true);
  qApp->installEventFilter(this);
}

bool EntropyFeed::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseMove && watched->isWidgetType() &&
      static_cast<QWidget*>(watched)->window() == &window_ && idle_()) {
    // Window coordinates give one scale, whichever child the mouse is over.
    const QPointF at = window_.mapFromGlobal(static_cast<QMouseEvent*>(event)->globalPosition());
    obj_.RandomFeed(static_cast<Single>(at.x()), static_cast<Single>(at.y()));
    ++points_fed_;
  }
  // False lets the event go on to its widget.
  return false;
}

}  // namespace skarnel::desktop
