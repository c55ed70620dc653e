#pragma once
// String lists: TStrings (an ordered list of texts, each with an optional object
// pointer) and TStringList with sorting and a duplicates policy. Texts are
// UTF-16; the "wide" and "ANSI" lists of the original are one class here.
// Name=Value lines, comma text and line text follow the platform's rules.

#include "platform/rtl/Duplicates.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class TStream;

class TStrings {
public:
  TStrings() = default;
  TStrings(const TStrings &) = delete;
  TStrings &operator=(const TStrings &) = delete;
  virtual ~TStrings();

  virtual int Count() const = 0;
  virtual QString Strings(int Index) const = 0;
  virtual void SetStrings(int Index, const QString &S) = 0;
  virtual void *Objects(int Index) const = 0;
  virtual void SetObjects(int Index, void *Obj) = 0;
  virtual int Add(const QString &S);
  virtual int AddObject(const QString &S, void *Obj);
  virtual void Insert(int Index, const QString &S) = 0;
  void InsertObject(int Index, const QString &S, void *Obj);
  virtual void Delete(int Index) = 0;
  virtual void Clear() = 0;
  virtual int IndexOf(const QString &S) const;
  virtual void Exchange(int Index1, int Index2);
  void Move(int CurIndex, int NewIndex);
  int IndexOfObject(void *Obj) const;
  void AddStrings(const TStrings &Source);
  void AddStrings(const QStringList &Source);
  virtual void Assign(const TStrings &Source);
  bool Equals(const TStrings &Other) const;
  QStringList ToStringList() const;

  void BeginUpdate();
  void EndUpdate();
  int UpdateCount() const { return FUpdateCount; }

  // Lines joined with CR LF after each; setting splits at CR, LF or CR LF.
  QString Text() const;
  virtual void SetText(const QString &Value);
  // Items separated by Delimiter; an item holding a blank, a control character,
  // the quote or the delimiter is quoted (quotes doubled).
  QString DelimitedText() const;
  void SetDelimitedText(const QString &Value);
  QString CommaText() const;
  void SetCommaText(const QString &Value);
  QChar Delimiter = QLatin1Char(',');
  QChar QuoteChar = QLatin1Char('"');
  QChar NameValueSeparator = QLatin1Char('=');

  QString Names(int Index) const;
  QString ValueFromIndex(int Index) const;
  void SetValueFromIndex(int Index, const QString &Value);
  int IndexOfName(const QString &Name) const;
  QString Values(const QString &Name) const;
  // An empty value deletes the line.
  void SetValues(const QString &Name, const QString &Value);

  bool CaseSensitive() const { return FCaseSensitive; }
  virtual void SetCaseSensitive(bool Value) { FCaseSensitive = Value; }
  // Locale-aware: AnsiCompareStr when case-sensitive, AnsiCompareText otherwise.
  int CompareStrings(const QString &A, const QString &B) const;

  std::function<void(TStrings *Sender)> OnChange;
  std::function<void(TStrings *Sender)> OnChanging;

protected:
  virtual void SetUpdateState(bool) {}
  void Changing();
  void Changed();
  void Error(const QString &Msg, int Data) const;

private:
  int FUpdateCount = 0;
  bool FCaseSensitive = false;
};

class TStringList : public TStrings {
public:
  TStringList() = default;
  explicit TStringList(const QStringList &Items);
  ~TStringList() override;

  int Count() const override { return int(FItems.size()); }
  QString Strings(int Index) const override;
  void SetStrings(int Index, const QString &S) override;
  void *Objects(int Index) const override;
  void SetObjects(int Index, void *Obj) override;
  int Add(const QString &S) override;
  int AddObject(const QString &S, void *Obj) override;
  void Insert(int Index, const QString &S) override;
  void Delete(int Index) override;
  void Clear() override;
  int IndexOf(const QString &S) const override;
  void Exchange(int Index1, int Index2) override;

  // Binary search of a sorted list: the first equal item, else the insertion point.
  bool Find(const QString &S, int &Index) const;
  virtual void Sort();
  void CustomSort(const std::function<int(TStringList *, int, int)> &Compare);

  bool Sorted() const { return FSorted; }
  void SetSorted(bool Value);
  TDuplicates Duplicates() const { return FDuplicates; }
  void SetDuplicates(TDuplicates Value) { FDuplicates = Value; }
  void SetCaseSensitive(bool Value) override;

  // Owned objects are deleted through this when items go (nil: not owned).
  std::function<void(void *)> ObjectDeleter;

private:
  struct TItem {
    QString S;
    void *Obj = nullptr;
  };
  void InsertItem(int Index, const QString &S, void *Obj);
  void CheckIndex(int Index) const;
  void QuickSort(int L, int R, const std::function<int(int, int)> &Compare);

  std::vector<TItem> FItems;
  bool FSorted = false;
  TDuplicates FDuplicates = dupIgnore;
};

using TWideStrings = TStrings;
using TWideStringList = TStringList;
