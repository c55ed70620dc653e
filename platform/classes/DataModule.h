#pragma once
// The data module: a non-visual container of components (data sets, queries,
// service objects) that a program creates once and finds by name. Nothing
// beyond the component; it exists so containers have their own class.

#include "platform/classes/Component.h"

class TDataModule : public TComponent {
  Q_OBJECT

public:
  Q_INVOKABLE explicit TDataModule(TComponent *AOwner = nullptr) : TComponent(AOwner) {}
};
