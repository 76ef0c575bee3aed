#pragma once
// The toolkit's own texts in the current language: file dialogs, the
// standard buttons the built-in strings do not cover, the context menus of
// edits. They come from the toolkit's translation catalogs (the "qt"
// catalog of the language's locale, with the catalogs it names), installed
// while the language is current, beside the built-in strings, which keep
// the texts they cover.

#include <QString>

#include <memory>

class QTranslator;

namespace sono::i18n {

class TLcToolkitTexts {
 public:
  // Loads the catalogs of `langId`'s locale from `folder` (empty: the
  // toolkit's translations folder) and installs them on the application.
  // Without an application, or without catalogs for that locale, the
  // toolkit keeps its English texts. UI thread only.
  explicit TLcToolkitTexts(qint32 langId, const QString& folder = {});
  ~TLcToolkitTexts();  // uninstalls them: the toolkit's texts are English again
  TLcToolkitTexts(const TLcToolkitTexts&) = delete;
  TLcToolkitTexts& operator=(const TLcToolkitTexts&) = delete;

  bool installed() const { return bool(translator_); }

 private:
  std::unique_ptr<QTranslator> translator_;
};

}  // namespace sono::i18n
