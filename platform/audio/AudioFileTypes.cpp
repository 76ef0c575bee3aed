/*
 * Builds the open-file filter and the extension list from one table of kinds, each a label with
 * its lower-case extensions. The filter starts with one entry covering every extension, then one
 * per kind in table order, each extension written in three spellings.
 */
#include "platform/audio/AudioFileTypes.h"

namespace sono::audio {

namespace {

struct Kind {
  const char* label;
  QStringList extensions;
};

// Built once, on the first call; its order sets the order of the extensions and of the filter
// entries.
const QList<Kind>& kinds() {
  static const QList<Kind> k = {
      {"MP3", {"mp3"}},
      {"WAV", {"wav"}},
      {"MP2", {"mp2"}},
      {"FLAC", {"flac"}},
      {"Ogg Vorbis", {"ogg", "oga"}},
      {"Opus", {"opus"}},
      {"AAC", {"m4a", "mp4"}},
  };
  return k;
}

QString patterns(const QStringList& extensions) {
  QStringList out;
  for (const QString& e : extensions) {
    // For "flac" this yields *.flac, *.FLAC and *.Flac; a spelling already present in the list is
    // skipped.
    const QString capital = e.left(1).toUpper() + e.mid(1);
    for (const QString& spelling : {e, e.toUpper(), capital})
      if (!out.contains(QStringLiteral("*.") + spelling)) out << QStringLiteral("*.") + spelling;
  }
  return out.join(QLatin1Char(' '));
}

}  // namespace

QStringList audioFileExtensions() {
  QStringList all;
  for (const Kind& k : kinds()) all += k.extensions;
  return all;
}

QString audioFileFilter() {
  QStringList entries;
  // Entries are joined with ";;", the separator Qt's file dialogs split a filter on.
  entries << QStringLiteral("Áudio (%1)").arg(patterns(audioFileExtensions()));
  for (const Kind& k : kinds()) entries << QStringLiteral("%1 (%2)").arg(QLatin1String(k.label), patterns(k.extensions));
  return entries.join(QStringLiteral(";;"));
}

}  // namespace sono::audio
