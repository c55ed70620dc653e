#pragma once
// Interfaces around the browse shells: the shell's own (asked by the rights
// unit's places), the filter editor the shells open (FiltersEditor, installed
// by the filter editors) and the presentation views that listen to a shell
// (implemented by the list grid).

#include "platform/rtl/Interface.h"
#include "platform/rtl/Variant.h"

#include <QObject>
#include <QString>
#include <memory>

class TFilterConteners;

// A browse shell, as the rights unit's actor lists see it.
class IDataSetBrowseShell : public virtual IInterface {
public:
  KELMO_INTERFACE_ID("{561E46A5-1633-4EBD-9262-C212EB7A40A6}")
  // The value that stands for "no key"; only an actor answering Null is
  // offered requests.
  virtual void GetEmptyKeyValue(Variant &Value) = 0;
  // A request of the places (Event names it); may set Handled.
  virtual void RightsChanged(QObject *Sender, const QString &Event, const Variant &Param, bool &Handled) = 0;
};

// The dialog that edits a filter container's filters.
class IFiltersEditor : public virtual IInterface {
public:
  KELMO_INTERFACE_ID("{B7BB9140-390D-11D7-B676-00304F0902E2}")
  // True when the user accepted (or there was nothing to edit).
  virtual bool EditFilters(TFilterConteners *Container) = 0;
  virtual bool CanEdit() = 0;
  virtual bool CanChoose() = 0;
};

// The program-wide filter editor; nil until the filter editors install theirs.
extern std::shared_ptr<IFiltersEditor> FiltersEditor;

namespace JGUIPresentTypes {
Q_NAMESPACE
// Commands on presentation views. The misspelt vprNew is the stored name.
enum TGUIPresentType : uint8_t {
  vptPanelLeft,
  vptPanelBottom,
  vptPulpit,
  vptStatusBar,
  vprNew,
  vptEdit,
  vptDelete,
  vptCopy,
  vptLoad,
  vptSave,
  vptSaveAs,
  vptPrint,
  vptPreview,
  vptSendMail,
  vptSummary,
  vptOptions,
  vptTools,
  vptUndo,
  vptNone
};
Q_ENUM_NS(TGUIPresentType)
} // namespace JGUIPresentTypes
using JGUIPresentTypes::TGUIPresentType;
using enum JGUIPresentTypes::TGUIPresentType;

// A presentation view (the list grid): it runs and offers presentation
// commands and hears its shell's notices ("REFRESH" after a refresh).
class IGUIPresent : public virtual IInterface {
public:
  KELMO_INTERFACE_ID("{B1D6ED61-861B-11D6-B676-CFEFDE1DEA6A}")
  // Execute set: runs the command; clear: updates the action's state.
  virtual void ExecutePresent(QObject *Action, void *Extra, TGUIPresentType Type, bool Execute) = 0;
  virtual bool HandlesPresentType(TGUIPresentType Type) = 0;
  virtual void NotifyPresent(const QString &Text) = 0;
};
