#pragma once
// TDBTextEx: a data-aware label showing one field of the current record,
// optionally through a format, beside the field's display label and inside a
// sunken border.
//
// The caption follows every data change: the field's display text, with
// every "%s" of FormatCaption replaced by it when the format holds one (the
// rest of the format is shown as written, so "%d" or "%%" never fail);
// without a field it is empty (the component's name at design time). The
// label text is the field's display label. Painting: the colour unless
// transparent; the text rectangle is the client area, moved right by
// WidthLabel + 1 with DrawLabel (and WidthLabel above 1), 2 pixels narrower on
// both sides with DrawBorder, the text placed in it by the alignment and the
// layout; with DrawBorder a 1-pixel sunken frame (button shadow top and left,
// button highlight bottom and right) around the text rectangle widened back;
// with DrawLabel the label text in the area left of the text rectangle, up to
// 2 pixels before it.

#include "platform/data/FieldDataLink.h"
#include "platform/gui/Label.h"

class TDBTextEx : public TCustomLabel {
  Q_OBJECT
  Q_PROPERTY(TDataSource *DataSource READ DataSource WRITE SetDataSource)
  Q_PROPERTY(QString DataField READ DataField WRITE SetDataField)
  Q_PROPERTY(QString FormatCaption READ FormatCaption WRITE SetFormatCaption)
  Q_CLASSINFO("default:FormatCaption", "%s")
  Q_PROPERTY(int WidthLabel READ WidthLabel WRITE SetWidthLabel)
  Q_CLASSINFO("default:WidthLabel", "0")
  Q_PROPERTY(bool DrawBorder READ DrawBorder WRITE SetDrawBorder)
  Q_CLASSINFO("default:DrawBorder", "false")
  Q_PROPERTY(bool DrawLabel READ DrawLabel WRITE SetDrawLabel)
  Q_CLASSINFO("default:DrawLabel", "false")
  Q_CLASSINFO("default:AutoSize", "false")

public:
  explicit TDBTextEx(QWidget *AOwner = nullptr);
  ~TDBTextEx() override;

  TDataSource *DataSource() const { return FDataLink.DataSource(); }
  void SetDataSource(TDataSource *Value);
  QString DataField() const { return FDataLink.FieldName(); }
  void SetDataField(const QString &Value) { FDataLink.SetFieldName(Value); }
  TField *Field() const { return FDataLink.Field(); }
  QString FormatCaption() const { return FFormatCaption; }
  void SetFormatCaption(const QString &Value);
  int WidthLabel() const { return FWidthLabel; }
  void SetWidthLabel(int Value);
  bool DrawBorder() const { return FDrawBorder; }
  void SetDrawBorder(bool Value);
  bool DrawLabel() const { return FDrawLabel; }
  void SetDrawLabel(bool Value);
  QString LabelText() const { return FLabelText; }
  TFieldDataLink &DataLink() { return FDataLink; }

  // EDatabaseError "Operation not allowed in a DBCtrlGrid" for True while the
  // data link's data source is fixed.
  void SetAutoSize(bool Value) override;

protected:
  // The label text while the label area is painted, the field's text while a
  // copy is painted, else the caption.
  QString GetLabelText() const override;
  void Paint() override;
  void Notification(TComponent *AComponent, TOperation Operation) override;

private:
  QString FieldText() const;
  void DataChange();
  void Changed();

  TFieldDataLink FDataLink;
  QString FFormatCaption = QStringLiteral("%s");
  int FWidthLabel = 0;
  bool FDrawBorder = false;
  bool FDrawLabel = false;
  QString FLabelText;
  bool FDrawingLabel = false;
};
