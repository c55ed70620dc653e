#pragma once
// Scope guards: the closing half of a bracket (EndUpdate, EnableControls, a
// flag put back) runs when the scope ends, whether it ends normally or by an
// exception, so the cleanup is written once.
//
// A cleanup that raises on a normal exit passes its exception on, as the code
// written out by hand did. While an exception is already on its way, the
// cleanup's own exception is dropped: the first one is what the caller must see,
// and a second one thrown from a destructor would end the program.

#include <exception>
#include <utility>

// Runs a cleanup at the end of a scope that began with Exceptions exceptions in
// flight: while another one unwinds, the cleanup's own exception is dropped.
template <class F> void RunScopeCleanup(F &&Cleanup, int Exceptions) {
  if (std::uncaught_exceptions() > Exceptions) {
    try {
      Cleanup();
    } catch (...) {
    }
  } else {
    Cleanup();
  }
}

template <class F> class TScopeExit {
public:
  explicit TScopeExit(F Cleanup) : FCleanup(std::move(Cleanup)), FExceptions(std::uncaught_exceptions()) {}
  TScopeExit(const TScopeExit &) = delete;
  TScopeExit &operator=(const TScopeExit &) = delete;
  ~TScopeExit() noexcept(false) {
    if (FArmed)
      RunScopeCleanup(FCleanup, FExceptions);
  }
  // The cleanup will not run.
  void Release() { FArmed = false; }

private:
  F FCleanup;
  int FExceptions;
  bool FArmed = true;
};

// Begin now, End at the end of the scope, on an object (a nil object is skipped):
//   using TControlsScope = TBracketScope<TDataSet, &TDataSet::DisableControls, &TDataSet::EnableControls>;
template <class T, void (T::*Begin)(), void (T::*End)()> class TBracketScope {
public:
  explicit TBracketScope(T *Object) : FObject(Object), FExceptions(std::uncaught_exceptions()) {
    if (FObject)
      (FObject->*Begin)();
  }
  explicit TBracketScope(T &Object) : TBracketScope(&Object) {}
  TBracketScope(const TBracketScope &) = delete;
  TBracketScope &operator=(const TBracketScope &) = delete;
  ~TBracketScope() noexcept(false) {
    if (FObject)
      RunScopeCleanup([this] { (FObject->*End)(); }, FExceptions);
  }

private:
  T *FObject;
  int FExceptions;
};

// BeginUpdate now, EndUpdate at the end of the scope.
template <class T> using TUpdateScope = TBracketScope<T, &T::BeginUpdate, &T::EndUpdate>;

// Gives Variable a value for the scope and puts the old one back at its end.
template <class T> class TValueScope {
public:
  TValueScope(T &Variable, T Value) : FVariable(Variable), FOld(std::move(Variable)) { FVariable = std::move(Value); }
  TValueScope(const TValueScope &) = delete;
  TValueScope &operator=(const TValueScope &) = delete;
  ~TValueScope() { FVariable = std::move(FOld); }

private:
  T &FVariable;
  T FOld;
};
