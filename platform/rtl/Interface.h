#pragma once
// Interfaces: abstract classes deriving from IInterface. Reference-counted
// objects behind them are held in std::shared_ptr (the count is the
// shared_ptr's); an object that lives by its owner is handed out as a plain
// pointer. "Supports" asks the object with dynamic_cast. An interface whose
// identifier is stored or shown declares it with KELMO_INTERFACE_ID.

#include <QUuid>
#include <memory>

class IInterface {
public:
  virtual ~IInterface() = default;

protected:
  IInterface() = default;
  IInterface(const IInterface &) = default;
  IInterface &operator=(const IInterface &) = default;
};

// Declares the identifier of an interface: I::IID().
#define KELMO_INTERFACE_ID(Text)                                                                                     \
  static QUuid IID() {                                                                                               \
    static const QUuid Id(QStringLiteral(Text));                                                                     \
    return Id;                                                                                                       \
  }

// The identifier of an interface declared with KELMO_INTERFACE_ID.
template <class I> QUuid InterfaceID() { return I::IID(); }

// True when Obj implements I; Intf then shares Obj's ownership.
template <class I, class T> bool Supports(const std::shared_ptr<T> &Obj, std::shared_ptr<I> &Intf) {
  Intf = std::dynamic_pointer_cast<I>(Obj);
  return Intf != nullptr;
}
template <class I, class T> bool Supports(const std::shared_ptr<T> &Obj) {
  return Obj && dynamic_cast<I *>(Obj.get()) != nullptr;
}
// For objects that live by their owner: the interface as a plain pointer.
template <class I, class T> bool Supports(T *Obj, I *&Intf) {
  Intf = dynamic_cast<I *>(Obj);
  return Intf != nullptr;
}
