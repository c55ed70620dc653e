#pragma once
// Window messages posted to an object: a numeric id with two parameters,
// delivered later by the event loop as a TMessageEvent. Receivers keep the
// numbers (WM_USER, 0x8800, 0x8801) so the message protocols stay as they are.

#include <QEvent>
#include <QtGlobal>
#include <cstdint>

class QObject;

using TMsgId = uint32_t;
using TWParam = quintptr;
using TLParam = qintptr;

constexpr TMsgId WM_USER = 0x0400;

struct TMessage {
  TMsgId Msg = 0;
  TWParam WParam = 0;
  TLParam LParam = 0;
  TLParam Result = 0;
};

class TMessageEvent : public QEvent {
public:
  TMessageEvent(TMsgId Msg, TWParam WParam, TLParam LParam);

  // The one event type all posted messages share.
  static QEvent::Type EventType();

  TMessage &Message() { return FMessage; }

private:
  TMessage FMessage;
};

// Queues the message for Target; false when there is no target. The event is
// dropped with its target when the target is destroyed first.
bool PostMessage(QObject *Target, TMsgId Msg, TWParam WParam, TLParam LParam);
