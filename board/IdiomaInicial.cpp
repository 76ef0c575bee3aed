/*
 * Sets up the main window's start-up language. The language file beside the executable is found,
 * its languages are listed into the combo box through a callback, and a default or saved entry is
 * selected. That language is then loaded and the window translated. IdiomaInicial reads the saved
 * name from the configuration row and passes everything to CarregarIdioma. Both functions catch
 * every exception and only log it, so a missing or unreadable file leaves the window with its
 * built-in texts.
 */
#include "board/IdiomaInicial.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <exception>

#include "board/U_Sonopaine.h"
#include "data/DM_Sonopaine.h"
#include "data/LinhaConfiguracao.h"
#include "i18n/LanguageNames.h"
#include "i18n/LcTranslate.h"
#include "i18n/LcUnit.h"
#include "platform/text/FileLookup.h"

namespace sono::board {
namespace {

constexpr qint32 kPortuguesBrasil = 1046;

// Adds each language of the file to the list; never stops the listing.
qint32 adicionarIdioma(qint32 idioma, void* contexto) {
  // The context is the combo box handed to LcSetLanguage at the first call; the cast holds only
  // for that caller.
  auto* lista = static_cast<QComboBox*>(contexto);
  lista->addItem(i18n::LcLanguageName(idioma), idioma);
  return 1;
}

}  // namespace

QString arquivoIdioma(const QString& pasta) {
  const QString programa = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
  return text::findCaseInsensitive(pasta, programa + QStringLiteral(".lcf"));
}

void CarregarIdioma(QComboBox* CBIdiomas, QWidget* janela, const QString& arquivo,
                    const QString& idiomaSalvo) noexcept {
  try {
    if (!CBIdiomas || !janela) return;
    // Called here for its callback, which fills the list; the language actually applied is set
    // again below, once the selection is settled.
    i18n::LcSetLanguage(arquivo, kPortuguesBrasil, &adicionarIdioma, CBIdiomas);
    // findData gives -1 when the default id is not in the file, leaving no selection, so nothing
    // is loaded unless a saved name matches.
    CBIdiomas->setCurrentIndex(CBIdiomas->findData(kPortuguesBrasil));
    if (!idiomaSalvo.isEmpty()) {
      // The saved name may come from a session in another interface
      // language; any of the language's names selects it.
      QList<qint32> idiomas;
      QStringList nomes;
      for (int i = 0; i < CBIdiomas->count(); ++i) {
        idiomas << CBIdiomas->itemData(i).toInt();
        nomes << CBIdiomas->itemText(i);
      }
      // A saved name that fits no entry leaves the list without a selection, so the early return
      // below skips loading even if the default was listed.
      CBIdiomas->setCurrentIndex(i18n::LcFindLanguageByName(idiomaSalvo, idiomas, nomes));
    }
    // No entry selected: nothing to load, the window stays as designed.
    if (CBIdiomas->currentIndex() < 0) return;
    i18n::LcSetLanguage(arquivo, CBIdiomas->currentData().toInt());
    i18n::LcTranslateComponent(janela);
  } catch (const std::exception& e) {
    qWarning("Language at start-up: %s", e.what());
  } catch (...) {
    qWarning("Language at start-up: unknown error");
  }
}

void IdiomaInicial(TFrmSonopaine& janela, TDM& dm) noexcept {
  try {
    QString idiomaSalvo;
    // The saved name is read only from an open, non-empty configuration table; otherwise the
    // default selection stands.
    if (dm.TB_Configuracao->active() && !dm.TB_Configuracao->isEmpty())
      idiomaSalvo = data::lerLinhaConfiguracao(*dm.TB_Configuracao).idioma;
    CarregarIdioma(janela.CBIdiomas, &janela, arquivoIdioma(janela.pastaPrograma()), idiomaSalvo);
  } catch (const std::exception& e) {
    qWarning("Language at start-up: %s", e.what());
  } catch (...) {
    qWarning("Language at start-up: unknown error");
  }
}

}  // namespace sono::board
