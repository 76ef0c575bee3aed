#pragma once
// The installation of a saved package: extraction into the package folder,
// the mirror over the installation folder with backups of what it
// replaces, and the package's database script.
//
// The mirror is all or nothing: every file is first staged beside its
// target under a temporary name and flushed to the disk, then the targets
// are swapped in by renames that are written down as they are made; a
// failure at any file undoes every rename in reverse order, so the
// installation is as before and the script is not run.
//
// The long parts (reading the archive, staging and swapping tens of
// thousands of files) run on a pool thread while the caller's event loop
// goes on; only the operator's question about a file in use comes back to
// the UI thread.

#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

#include "update/PerguntasAtualizacao.h"
#include "update/TextosAtualizacao.h"

namespace sono::fb {
struct FbScriptError;
}

namespace sono::update {

// The operator cancelled at the question about a file in use; the
// cancellation has been told and every replaced file is back.
struct InstalacaoCancelada {};

// A step of the installation that could not be done; the installation is
// as before.
struct FalhaInstalacao : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The database did not answer within its bound; the script was stopped.
struct BancoNaoRespondeu {};

class TInstalacaoPacote {
 public:
  // `pastaPrograma`: the installation folder; `pastaPacote`: the package
  // folder, holding the saved package. Questions and messages go to
  // `perguntas` in `textos`.
  TInstalacaoPacote(const QString& pastaPrograma, const QString& pastaPacote, PerguntasAtualizacao& perguntas,
                    const TextosAtualizacao& textos);

  // How far the work off the UI thread has come (0 to 1), told on the UI
  // thread a few times a second while it runs.
  std::function<void(double)> progresso;

  // Ends the work in progress between two files (the run was closed).
  void parar();
  bool parada() const;

  // Extracts the saved package into its folder (every entry checked
  // first); false when it cannot be, the reason logged.
  bool descompactar();
  // Mirrors the extracted files over the installation. Raises
  // InstalacaoCancelada or FalhaInstalacao, the installation as before.
  void substituirArquivos();
  // Runs the package's database script, if it has one, with "[CAMINHO]"
  // replaced by the installation folder. Raises BancoNaoRespondeu,
  // FalhaInstalacao or FbError.
  void atualizarBancoDados();

  // Where a statement the database script skips is written (file, reason);
  // the application points it at the station's failure log.
  static inline std::function<void(const QString& arquivo, const QString& motivo)> RegistroFalhasScript;

 private:
  struct ArquivoPlano;
  void planejar(const QString& pasta, std::vector<ArquivoPlano>& plano) const;
  // Runs `trabalho` on a pool thread with the event loop going; `feito`
  // and `total` (atomics the work updates) drive `progresso`.
  template <class T>
  T foraDaInterface(std::function<T()> trabalho, const std::atomic<qint64>* feito, const std::atomic<qint64>* total);
  void erroScript(const fb::FbScriptError& erro, bool& ignorar);

  QString pasta_;
  QString pastaPacote_;
  PerguntasAtualizacao& perguntas_;
  TextosAtualizacao textos_;
  std::shared_ptr<std::atomic<bool>> parar_;
};

}  // namespace sono::update
