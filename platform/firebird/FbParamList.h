#pragma once
// Named values of a statement's parameters, names compared without regard
// to case and kept in upper case, in the order they were first set.

#include <QList>
#include <QPair>
#include <QString>

#include "platform/firebird/FbValue.h"

namespace sono::fb {

class FbParamList {
 public:
  using Entry = QPair<QString, FbValue>;

  // Sets the value of `name`, adding the name when it is new.
  void set(const QString& name, const FbValue& value) {
    if (Entry* e = find(name))
      e->second = value;
    else
      entries_.append({name.toUpper(), value});
  }
  bool contains(const QString& name) const { return find(name) != nullptr; }
  // The value of `name`; null when it was never set.
  FbValue value(const QString& name) const {
    const Entry* e = find(name);
    return e ? e->second : FbValue();
  }

  QList<Entry>::iterator begin() { return entries_.begin(); }
  QList<Entry>::iterator end() { return entries_.end(); }
  QList<Entry>::const_iterator begin() const { return entries_.cbegin(); }
  QList<Entry>::const_iterator end() const { return entries_.cend(); }

 private:
  const Entry* find(const QString& name) const {
    for (const Entry& e : entries_)
      if (e.first.compare(name, Qt::CaseInsensitive) == 0) return &e;
    return nullptr;
  }
  Entry* find(const QString& name) { return const_cast<Entry*>(std::as_const(*this).find(name)); }

  QList<Entry> entries_;
};

}  // namespace sono::fb
