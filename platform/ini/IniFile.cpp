/*
 * Holds a whole INI file as bytes and rescans them on every lookup. The constructor strips a UTF-8
 * mark, or converts UTF-16 to UTF-8, and records that in utf8_. value() walks the lines, tracking
 * whether it is before, inside or past the wanted section. text() decodes the result according to
 * utf8_.
 */
#include "platform/ini/IniFile.h"

#include <QFile>
#include <QStringDecoder>

#include "platform/text/CodePage.h"

namespace sono::ini {
namespace {

// Calls f(line) for every line; stops when f returns true.
template <class F>
void forEachLine(const QByteArray& data, F&& f) {
  qsizetype start = 0;
  const qsizetype n = data.size();
  while (start < n) {
    qsizetype end = start;
    while (end < n && data[end] != '\n' && data[end] != '\r') ++end;
    if (f(data.mid(start, end - start).trimmed())) return;
    start = end + 1;
  }
}

// "[]" counts, with an empty name; "]x[" does not.
bool isSectionLine(const QByteArray& line) { return line.startsWith('[') && line.indexOf(']') > 0; }

// "[ Main ] x" gives "Main".
QByteArray sectionName(const QByteArray& line) { return line.mid(1, line.indexOf(']') - 1).trimmed(); }

bool sameName(const QByteArray& a, const QByteArray& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

}  // namespace

IniFile::IniFile(QByteArray contents) : data_(std::move(contents)) {
  if (data_.startsWith("\xEF\xBB\xBF")) {
    data_.remove(0, 3);
    utf8_ = true;
  } else if (data_.startsWith("\xFF\xFE") || data_.startsWith("\xFE\xFF")) {
    // The decoder reads the mark itself and drops it.
    QStringDecoder utf16(data_.startsWith("\xFF\xFE") ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE);
    // From here on data_ is UTF-8, so lookups work on its bytes just as for a UTF-8 file.
    data_ = QString(utf16.decode(data_.mid(2))).toUtf8();
    utf8_ = true;
  }
}

QString IniFile::text(const QByteArray& section, const QByteArray& key) const {
  const QByteArray v = value(section, key);
  return utf8_ ? QString::fromUtf8(v) : sono::text::fromAnsi(v);
}

std::optional<IniFile> IniFile::load(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
  // A longer file is cut at kMaxSize without failing.
  return IniFile(f.read(kMaxSize));
}

bool IniFile::hasSection(const QByteArray& section) const {
  bool found = false;
  forEachLine(data_, [&](const QByteArray& line) {
    found = isSectionLine(line) && sameName(sectionName(line), section);
    return found;
  });
  return found;
}

QByteArray IniFile::value(const QByteArray& section, const QByteArray& key, const QByteArray& fallback) const {
  // Only the first section of that name is read, as Windows does.
  enum { Before, Inside, After } where = Before;
  std::optional<QByteArray> result;
  forEachLine(data_, [&](const QByteArray& line) {
    if (isSectionLine(line)) {
      if (where == Inside) where = After;
      if (where == Before && sameName(sectionName(line), section)) where = Inside;
      // The scan ends at the section after the first match, so a later section of the same name is
      // never read.
      return where == After;
    }
    if (where != Inside || line.isEmpty() || line.startsWith(';')) return false;
    const qsizetype eq = line.indexOf('=');
    // Lines with no '=' or an empty key are skipped; the first matching key wins.
    if (eq <= 0 || !sameName(line.left(eq).trimmed(), key)) return false;
    QByteArray v = line.mid(eq + 1).trimmed();
    // "\"x\"" gives x; mismatched quotes or a lone quote stay as written.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) v = v.mid(1, v.size() - 2);
    result = v;
    return true;
  });
  // A missing section or key gives the fallback; a present but empty value gives an empty result.
  return result.value_or(fallback);
}

}  // namespace sono::ini
