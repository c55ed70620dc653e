/*
 * Paints a dataset field's text as a label, optionally with the field's display label in a column
 * to its left. The data link's change event and the property setters all lead to DataChange, which
 * stores both texts and repaints. Paint then draws up to twice, with FDrawingLabel telling
 * GetLabelText which text to answer.
 */
#include "framework/core/JDBControls.h"

#include "platform/data/DataSet.h"

TDBTextEx::TDBTextEx(QWidget *AOwner) : TCustomLabel(AOwner) {
  TCustomLabel::SetAutoSize(false);
  FDataLink.OnDataChange = [this] { DataChange(); };
}

// The handler captures this, so it is detached before the members are destroyed.
TDBTextEx::~TDBTextEx() { FDataLink.OnDataChange = nullptr; }

void TDBTextEx::SetDataSource(TDataSource *Value) {
  if (Value == DataSource())
    return;
  // Must precede the link's change, while DataSource() still answers the old source.
  if (DataSource())
    RemoveFreeNotification(DataSource());
  FDataLink.SetDataSource(Value);
  if (Value)
    FreeNotification(Value);
  DataChange();
}

void TDBTextEx::Notification(TComponent *AComponent, TOperation Operation) {
  TCustomLabel::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent && AComponent == DataSource())
    SetDataSource(nullptr);
}

void TDBTextEx::SetAutoSize(bool Value) {
  if (Value && FDataLink.DataSourceFixed())
    DatabaseError(QString::fromLatin1(DBText::NotAllowedInDBCtrlGrid), Component());
  TCustomLabel::SetAutoSize(Value);
}

QString TDBTextEx::FieldText() const {
  if (TField *F = Field()) {
    const QString Text = F->DisplayText();
    // Every "%s" is replaced: "No. %s" with "15" gives "No. 15". A format without "%s" is ignored.
    if (FFormatCaption.contains(QLatin1String("%s")))
      return QString(FFormatCaption).replace(QLatin1String("%s"), Text);
    return Text;
  }
  return (ComponentState() & csDesigning) ? objectName() : QString();
}

void TDBTextEx::DataChange() {
  FLabelText = Field() ? Field()->DisplayLabel() : QString();
  SetCaption(FieldText());
  Invalidate();
}

void TDBTextEx::Changed() {
  DataChange();
  Invalidate();
}

void TDBTextEx::SetFormatCaption(const QString &Value) {
  FFormatCaption = Value;
  Changed();
}

void TDBTextEx::SetWidthLabel(int Value) {
  FWidthLabel = Value;
  Changed();
}

void TDBTextEx::SetDrawBorder(bool Value) {
  FDrawBorder = Value;
  Changed();
}

void TDBTextEx::SetDrawLabel(bool Value) {
  FDrawLabel = Value;
  Changed();
}

QString TDBTextEx::GetLabelText() const {
  if (FDrawingLabel)
    return FLabelText;
  if (PaintingCopy())
    return FieldText();
  return Caption();
}

void TDBTextEx::Paint() {
  TCanvas &C = Canvas();
  const TRect Client = ClientRect();
  if (!Transparent()) {
    C.Brush = {Color(), bsSolid};
    C.FillRect(Client);
  }
  C.Brush.Style = bsClear;
  const bool WithLabel = FDrawLabel && FWidthLabel > 1;
  TRect Text = Client;
  if (WithLabel)
    Text.Left += FWidthLabel + 1;
  if (FDrawBorder)
    Text = Text.Inflated(-2, 0);
  // Taken before the vertical shift, so the border keeps the full height. With a client 0..200
  // wide and FWidthLabel 60, Text spans 63..198 and Frame 61..200.
  const TRect Frame = Text.Inflated(2, 0);
  if (Layout() != tlTop) {
    TRect Calc = Text;
    DoDrawText(Calc, TextFlags() | dtCalcRect);
    const int Rest = Text.Height() - Calc.Height();
    // Height 40 and text 16 leave 24: bottom layout shifts by 24, centre by 12.
    Text = Text.Offset(0, Layout() == tlBottom ? Rest : Rest / 2);
  }
  DoDrawText(Text, TextFlags());
  if (FDrawBorder)
    C.Frame3D(Frame, clBtnShadow, clBtnHighlight);
  if (WithLabel) {
    TRect Area{Client.Left, Text.Top, Text.Left - 2, Text.Bottom};
    FDrawingLabel = true;
    // Resets the flag even when drawing raises; otherwise GetLabelText would keep answering the
    // label.
    struct TEnd {
      bool &Flag;
      ~TEnd() { Flag = false; }
    } End{FDrawingLabel};
    DoDrawText(Area, TextFlags());
  }
}
