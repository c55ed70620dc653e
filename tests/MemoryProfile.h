/*
 * A text passes through two stages: SetProfileText puts it in Pending, and SaveProfile copies it
 * to Text and raises Saves. The members that report the text or whether there is one look at Text
 * alone, so a change that was set but not saved stays unseen.
 */
#pragma once
// A profile store that keeps one text in memory and counts its saves: what the
// stored components' tests need of a store. The store's own operations (rows
// in the database, dialogs) do nothing here.

#include "framework/core/JIntf.h"

class TMemoryProfile : public IProfile {
public:
  // A test can fill Text directly to start with a stored profile. Pending is then still empty, so
  // a SaveProfile without a SetProfileText before it would clear Text.
  QString Text, Pending;
  int Saves = 0;
  bool IsProfileEmpty() override { return Text.isEmpty(); }
  QString GetProfileText() override { return Text; }
  void SetProfileText(const QString &Value) override { Pending = Value; }
  void SaveProfile() override {
    Text = Pending;
    // Counts each call, also one that saves the same text again.
    ++Saves;
  }

  bool GetFound() override { return !Text.isEmpty(); }
  void OpenProfile(int, const QString &, const QString &) override {}
  bool SelectByIdn(const QString &) override { return false; }
  void SelectByKind(int, const QString &) override {}
  // Leaves Saves as it is; only SaveProfile counts.
  void SaveValue() override {}
  void SaveAsName(const QString &) override {}
  void ReadStored(IProfileStored *) override {}
  void WriteStored(IProfileStored *) override {}
  void GetSectionText(QString &Value) override { Value = Text; }
  // Out parameters are cleared, so a caller's earlier value does not pass for an answer.
  void GetIdn(QString &Value) override { Value.clear(); }
  void AppendSection(const QString &) override {}
  QString GetUserIdn() override { return {}; }
  void SetUserIdn(const QString &) override {}
  QString GetOwnerGUID() override { return {}; }
  void SetOwnerGUID(const QString &) override {}
  void GetName(QString &Value) override { Value.clear(); }
  bool IsEmptyValue() override { return Text.isEmpty(); }
  int ApplyChanges() override { return 0; }
  void OpenForStored(IProfileStored *) override {}
  void LoadForStored(IProfileStored *) override {}
  void SaveForStored(IProfileStored *) override {}
  void SaveAsForStored(IProfileStored *, const QString &) override {}
  void RenameForStored(IProfileStored *, const QString &) override {}
  void SaveAsDialog(IProfileStored *) override {}
  void ChooseDialog(IProfileStored *) override {}
  void RenameDialog(IProfileStored *) override {}
  int EditProfile(IProfileStored *) override { return 0; }
  void ListNames(int, const QString &, QString &Value, const QString &) override { Value.clear(); }
  void SaveCopyForStored(IProfileStored *, const QString &) override {}
  bool ChooseTemplate(IProfileStored *) override { return false; }
  void SaveAsTemplate(IProfileStored *) override {}
  bool ManageTemplates(IProfileStored *) override { return false; }
};
