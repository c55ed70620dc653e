#pragma once
// The root of event senders and the shape of events.
//
// Everything that fires an event in this program is a QObject: persistent objects and
// components (this folder), widgets, data sets. TObject is therefore QObject itself, so
// a widget can be a Sender without a second root class beside QObject; a handler that
// needs the concrete sender uses qobject_cast. Plain value-like classes that never send
// events do not derive from anything.
//
// Events are std::function members named as their properties (OnChange, ...), taking
// the sender first and var parameters as references; an empty function means "not
// assigned", so callers test it before calling.

#include <QObject>
#include <functional>

using TObject = QObject;

using TNotifyEvent = std::function<void(TObject *Sender)>;
