/*
 * Wraps a numbered message in a Qt event and queues it for its target object.
 */
#include "platform/classes/Messages.h"

#include <QCoreApplication>

TMessageEvent::TMessageEvent(TMsgId Msg, TWParam WParam, TLParam LParam)
    : QEvent(EventType()), FMessage{Msg, WParam, LParam, 0} {}

// Registered on first use and kept, since registerEventType hands out a new number at every call.
QEvent::Type TMessageEvent::EventType() {
  static const QEvent::Type Type = static_cast<QEvent::Type>(QEvent::registerEventType());
  return Type;
}

bool PostMessage(QObject *Target, TMsgId Msg, TWParam WParam, TLParam LParam) {
  if (!Target)
    return false;
  QCoreApplication::postEvent(Target, new TMessageEvent(Msg, WParam, LParam));
  return true;
}
