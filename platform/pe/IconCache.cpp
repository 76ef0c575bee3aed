/*
 * Keeps the last kMaximum files used, most recent first, each with its opened module and the icons
 * already taken from it. find() checks a file's size and modification time, moves a match to the
 * front and replaces a changed entry. icon() and count() both go through find(), so either call
 * refreshes a file's place.
 */
#include "platform/pe/IconCache.h"

#include <QFileInfo>

#include "platform/pe/PeImage.h"

namespace sono::pe {

struct IconCache::Module {
  QString path;
  qint64 size = 0;
  QDateTime modified;
  std::unique_ptr<PeImage> image;  // null: not a module (an .ico file, or no icon file)
  int count = -1;
  QHash<quint64, QImage> icons;  // null images too: no icon at that index
};

IconCache::IconCache() = default;
IconCache::~IconCache() = default;

IconCache::Module* IconCache::find(const QString& path) {
  const QFileInfo info(path);
  if (!info.isFile()) return nullptr;
  const qint64 size = info.size();
  const QDateTime modified = info.lastModified();
  for (auto it = modules_.begin(); it != modules_.end(); ++it) {
    if ((*it)->path != path) continue;
    if ((*it)->size == size && (*it)->modified == modified) {
      modules_.splice(modules_.begin(), modules_, it);
      return modules_.front().get();
    }
    modules_.erase(it);
    break;
  }
  auto m = std::make_unique<Module>();
  m->path = path;
  m->size = size;
  m->modified = modified;
  m->image = PeImage::open(path);
  modules_.push_front(std::move(m));
  // The least recently used file is dropped.
  if (modules_.size() > kMaximum) modules_.pop_back();
  return modules_.front().get();
}

QImage IconCache::icon(const QString& path, int index, int size) {
  if (index < 0) return {};
  Module* m = find(path);
  if (!m) return {};
  // The index goes in the high 32 bits and the size in the low 32: index 3 at size 32 gives
  // 0x0000000300000020.
  const quint64 key = (quint64(quint32(index)) << 32) | quint32(size);
  const auto it = m->icons.constFind(key);
  if (it != m->icons.constEnd()) return *it;
  // A file that PeImage could not open, such as an .ico file, is handed to extractIcon by path.
  const QImage img = m->image ? extractIcon(*m->image, index, size) : extractIcon(m->path, index, size);
  m->icons.insert(key, img);
  return img;
}

int IconCache::count(const QString& path) {
  Module* m = find(path);
  if (!m) return 0;
  if (m->count < 0) m->count = iconCount(path);
  return m->count;
}

}  // namespace sono::pe
