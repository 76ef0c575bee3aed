#pragma once
// Icons by index from icon libraries, programs and .ico files, with the last
// few files kept open. A board takes most of its icons from one or two
// libraries and many buttons share an icon; opening a library and reading
// its directory once per button would be most of a rebuild's time. A file
// that has changed since it was read is read again.

#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QString>
#include <list>
#include <memory>

#include "platform/pe/IconFile.h"

namespace sono::pe {

class PeImage;

class IconCache {
 public:
  IconCache();
  ~IconCache();
  IconCache(const IconCache&) = delete;
  IconCache& operator=(const IconCache&) = delete;

  // The icon at `index` of `path`, `size` × `size`; a null image when
  // there is none (see extractIcon).
  QImage icon(const QString& path, int index, int size = kLargeIconSize);
  // Number of icons in the file (see iconCount).
  int count(const QString& path);

 private:
  struct Module;
  Module* find(const QString& path);

  static constexpr size_t kMaximum = 8;
  std::list<std::unique_ptr<Module>> modules_;
};

}  // namespace sono::pe
