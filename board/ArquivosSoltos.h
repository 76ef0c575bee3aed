#pragma once
// Files dropped on the board, looked at off the UI thread: a file dragged
// from a network share that has stopped answering must not freeze the
// board. Local files answer within the drop's short wait, as before; what
// has not answered within kLimiteMs makes no button (as a missing file).
// A look-up left behind is abandoned to the kernel; its thread touches
// nothing but its own state.

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <memory>

namespace sono::board {

class TArquivosSoltos : public QObject {
  Q_OBJECT
 public:
  static constexpr int kLimiteMs = 2500;
  // How long a drop waits for the answer before it returns.
  static constexpr int kEsperaMs = 30;

  // Starts looking at `candidatos` (local paths) at once.
  explicit TArquivosSoltos(const QStringList& candidatos, QObject* parent = nullptr);
  // A look-up still under way is abandoned: its answer is discarded.
  ~TArquivosSoltos() override;

  // Waits on the calling (UI) thread up to `ms` for every answer. True when
  // they are there: then pronto() is not emitted.
  bool esperar(int ms);
  // The candidates that are files, in their order; those that had not
  // answered by the bound are left out.
  QStringList arquivos() const { return arquivos_; }

 signals:
  // Every answer has come, or the bound has passed; once, on the UI
  // thread, from the event loop.
  void pronto();

 private:
  struct Estado;
  // UI thread: takes what has been found; true when the look-up is over.
  bool receber(bool abandonar);
  void terminar();

  std::shared_ptr<Estado> estado_;
  QTimer limite_;
  bool concluido_ = false;
  QStringList arquivos_;
};

}  // namespace sono::board
