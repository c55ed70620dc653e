#pragma once
// A component publishing a pivot collection and a view-dimension collection,
// standing in for the statement that owns them in object text.

#include "framework/data/JCube.h"
#include "platform/classes/Component.h"

class TCubeHost : public TComponent {
  Q_OBJECT
  Q_PROPERTY(TPivotCollection *PivotItems READ PivotItems WRITE SetPivotItems)
  Q_PROPERTY(TViewDimCollection *ViewDims READ ViewDims WRITE SetViewDims)

public:
  explicit TCubeHost(TComponent *AOwner = nullptr)
      : TComponent(AOwner), FPivot(new TPivotCollection(this)), FViewDims(new TViewDimCollection(this)) {}
  ~TCubeHost() override {
    delete FPivot;
    delete FViewDims;
  }
  TPivotCollection *PivotItems() const { return FPivot; }
  void SetPivotItems(TPivotCollection *Value) { FPivot->Assign(Value); }
  TViewDimCollection *ViewDims() const { return FViewDims; }
  void SetViewDims(TViewDimCollection *Value) { FViewDims->Assign(Value); }

private:
  TPivotCollection *FPivot;
  TViewDimCollection *FViewDims;
};
