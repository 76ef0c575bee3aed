#pragma once
// Reads an INI file the way Windows' profile functions do: sections and
// keys without regard to case, the first occurrence of a section or key
// wins, values trimmed and stripped of one pair of enclosing quotes, lines
// starting with ';' ignored. The file is Windows code page 1252 text, or
// UTF-8 when it opens with a byte-order mark (as Windows editors save it
// when asked for UTF-8; a UTF-16 mark is read too). Any bytes are accepted:
// a file that is not an INI file simply has no sections.

#include <QByteArray>
#include <QString>

#include <optional>

namespace sono::ini {

class IniFile {
 public:
  // Reads at most this much of a file; an INI file is a few hundred bytes.
  static constexpr qint64 kMaxSize = 1 << 20;

  IniFile() = default;
  explicit IniFile(QByteArray contents);
  // Loads the file; nullopt when it cannot be read.
  static std::optional<IniFile> load(const QString& path);

  bool hasSection(const QByteArray& section) const;
  // A value as stored: UTF-8 bytes when the file is UTF-8, else code page 1252.
  QByteArray value(const QByteArray& section, const QByteArray& key, const QByteArray& fallback = {}) const;
  // A value as text, decoded as the file is written.
  QString text(const QByteArray& section, const QByteArray& key) const;
  bool utf8() const { return utf8_; }

 private:
  QByteArray data_;
  bool utf8_ = false;
};

}  // namespace sono::ini
